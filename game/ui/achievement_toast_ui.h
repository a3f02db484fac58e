#pragma once
// A small panel that slides in to announce a new achievement with its icon, title and
// description, stays a moment and slides out; several unlocks queue up and show one by one.
// It runs on real time, so it comes and goes while the game is paused too.
//
// Once the run has ended (Main ending or complete) a toast that starts shows in its end place
// instead: its parent's rectangle moves to `_endAnchor` and `_endPosition`, a slot the completion
// screen leaves free, so the fast-run unlocks that come together cover none of its words.

#include "game/flow/achievement_manager.h"
#include "game/ui/base_screen_ui.h"
#include "game/audio/audio_manager.h"
#include "platform/core/math.h"
#include "platform/ui/image.h"

#include <deque>

namespace hk {

class TextUI;
class TypeRegistry;

class AchievementToastUI : public BaseScreenUI {
public:
    Ref<Image> _icon;
    Ref<TextUI> _titleText;        // template with one placeholder, the title
    Ref<TextUI> _descriptionText;  // template with one placeholder, the description
    float _showTime = 3;           // seconds in view between the slides
    SoundClip _sfx;                // played as each toast slides in; may be empty
    float _sfxVolume = 0.5f;
    bool _moveAtEnd = false;
    Vec2 _endAnchor{0.5f, 0.5f};
    Vec3 _endPosition{0, 0, 0};

    /// Queues `info`; it shows at once when no other toast is in view.
    void Announce(const AchievementInfo& info);
    /// A toast is in view or waiting.
    bool busy() const { return _busy; }
    size_t waiting() const { return _queue.size(); }

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;

private:
    void ShowNext();
    void MoveToEndPlace();

    std::deque<AchievementInfo> _queue;
    bool _busy = false;
};

}  // namespace hk
