#pragma once
// A character's lines and the rule that picks the next one: a data asset, shared by every
// actor that names it, so a sequence position is shared too.

#include "game/audio/audio_manager.h"

#include <string>
#include <vector>

namespace hk {

class TypeRegistry;

enum class DialogScheme {
    Random = 0,
    /// The next line; after the last comes the first again.
    SequenceRepeat = 1,
    /// The next line; after the last, the last again.
    SequenceOnce = 2,
    /// The line of the active stage, clamped to the list.
    StageIndex = 3,
};

class DialogData {
public:
    DialogScheme _dialogScheme = DialogScheme::Random;
    std::vector<std::string> _dialog;
    float _dialogSfxVolume = 0.15f;
    /// Sound number i goes with line i; lines past the list use its last sound.
    std::vector<SoundClip> _dialogSfx;
    /// The line a sequence scheme gave last; -1 before the first.
    int _sequenceIndex = -1;

    /// The next line (empty when there are none), playing its sound. Without a stage manager
    /// StageIndex reads stage 0.
    std::string GetDialog();
    void Init() { _sequenceIndex = -1; }

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
