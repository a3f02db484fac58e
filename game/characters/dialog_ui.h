#pragma once
// A character's speech label in the world: it grows in with a short scale animation when a
// line is shown and shrinks away on Hide. The label's object carries the bubble behind it.
//
// Rules chosen here:
// - The label shows its whole line at once; nothing reads _timePerChar, _talkSfx or
//   _talkSfxVolume, and _dialogIndicator is not switched.
// - While shown, the bubble keeps its top below the top _hudBand of the main camera's view
//   (where the HUD's clock is): the label moves down from where the level put it as far as it
//   must, and back up when the view allows.
// - A new ShowDialog or Hide cancels the running grow or shrink without its completion, so a
//   Hide followed by ShowDialog never leaves the label off.

#include "game/audio/audio_manager.h"
#include "platform/core/behaviour.h"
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
    float _restY = 0;  // the label's local height as the level placed it
};

}  // namespace hk
