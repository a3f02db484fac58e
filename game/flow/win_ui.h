#pragma once
// The completion screen, shown when a run ends: the congratulation fades away, a header and a
// footer slide in, the run's time and (outside practice) the best time as it stood are shown,
// a new record is saved and celebrated, and after a pause the restart prompt appears, from
// which on a press restarts the game.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <vector>

namespace hk {

class BaseScreenUI;
class ConfettiBurst;
class ImageUI;
class TextUI;
class TypeRegistry;

class WinUI : public Behaviour {
public:
    static inline const std::string NEW_BEST_TIME_TEXT = "New Best Time!";
    static inline const std::string ASSISTED_TEXT = "Assisted run ({0} % speed): no record kept";

    float _congratsFadeDelay = 3;
    float _congrataFadeTime = 2;
    Ref<ImageUI> _congratsImage;
    std::vector<Ref<TextUI>> _congratsTexts;
    Ref<BaseScreenUI> _headerScreen;
    Ref<BaseScreenUI> _footerScreen;
    Ref<TextUI> _completionText;
    Ref<TextUI> _playtimeText;
    Ref<TextUI> _bestTimeText;
    Ref<TextUI> _restartText;
    float _restartTextDelay = 10;
    /// A beaten record also gets a confetti burst and a fanfare; both optional.
    Ref<ConfettiBurst> _confetti;
    SoundClip _recordSfx;
    float _recordSfxVolume = 0.6f;
    float _recordSfxDelay = 0;  // real seconds, so it can wait for the screen to uncover

    /// This run beat an earlier record (set before the first frame).
    bool newRecord() const { return _newRecord; }

    static void RegisterType(TypeRegistry& r);

protected:
    void OnEnable() override;
    void OnStart() override;

private:
    void Celebrate();

    bool _newRecord = false;
};

}  // namespace hk
