#pragma once
// A character's speech label in the world: it grows in with a short scale animation when a
// line is shown and shrinks away on Hide. The label's object carries the bubble behind it.
//
// Rules chosen here:
// - The label shows its whole line at once; nothing reads _timePerChar, _talkSfx or
//   _talkSfxVolume, and _dialogIndicator is not switched.
// - While shown, the bubble keeps its top below the top _hudBand of the main camera's view
//   (where the HUD's clock is) and its sides `_edgeMargin` inside the view's: the label moves
//   from where the level put it as far as it must, and back when the view allows.
// - A line closes by itself after `_closeAfter` seconds of game time plus `_closeAfterPerChar`
//   for each of its bytes (0 keeps it up until Hide), so a bubble never stays for ever over a
//   knight that stands still.
// - A new ShowDialog or Hide cancels the running grow or shrink without its completion, so a
//   Hide followed by ShowDialog never leaves the label off.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

#include <string>
#include <vector>

namespace hk {

class TextLabel;
class TypeRegistry;

class DialogUI : public Behaviour {
public:
    static constexpr float HIDDEN_SCALE = 0.1f;

    Ref<GameObject> _dialogIndicator;
    Ref<TextLabel> _text;
    float _showTime = 0.33f;
    float _timePerChar = 0.1f;
    float _talkSfxVolume = 0.5f;
    std::vector<SoundClip> _talkSfx;
    float _hudBand = 0.12f;  // of the view's height
    float _edgeMargin = 0.2f;  // world units
    float _closeAfter = 0;
    float _closeAfterPerChar = 0;

    /// Nothing for an empty line.
    void ShowDialog(const std::string& dialog);
    void Hide();
    /// The line shown last.
    const std::string& dialog() const { return _dialog; }

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnLateUpdate() override;

    std::string _dialog;

private:
    /// Where the label must sit so that its bubble stays inside the view, in its local units.
    Vec3 PlaceInView(const TextLabel& label) const;

    Vec3 _rest{0, 0, 0};    // the label's local position as the level placed it
    float _shownFor = 0;    // game time since the line was shown
    float _closeAt = 0;     // 0: the line stays
};

}  // namespace hk
