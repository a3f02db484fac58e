#include "game/characters/dialog_data.h"

#include "game/flow/stage_manager.h"
#include "platform/core/random.h"
#include "platform/data/type_registry.h"

#include <algorithm>

namespace hk {

void DialogData::RegisterType(TypeRegistry& r) {
    r.Enum<DialogScheme>("DialogScheme")
        .Value("Random", DialogScheme::Random)
        .Value("SequenceRepeat", DialogScheme::SequenceRepeat)
        .Value("SequenceOnce", DialogScheme::SequenceOnce)
        .Value("StageIndex", DialogScheme::StageIndex);
    r.Record<DialogData>("DialogData")
        .Field("_dialogScheme", &DialogData::_dialogScheme)
        .Field("_dialog", &DialogData::_dialog)
        .Field("_dialogSfxVolume", &DialogData::_dialogSfxVolume)
        .Field("_dialogSfx", &DialogData::_dialogSfx);
}

std::string DialogData::GetDialog() {
    const int n = static_cast<int>(_dialog.size());
    // Leaving early also protects the modulo and the clamps below, which need at least one line.
    if (n == 0) return {};
    int i = 0;
    switch (_dialogScheme) {
        case DialogScheme::Random: i = Random::Range(0, n); break;
        // With three lines the index runs 0, 1, 2, 0.
        case DialogScheme::SequenceRepeat: i = _sequenceIndex = (_sequenceIndex + 1) % n; break;
        case DialogScheme::SequenceOnce: i = _sequenceIndex = std::min(n - 1, _sequenceIndex + 1); break;
        case DialogScheme::StageIndex: {
            const int stage = StageManager::Instance ? StageManager::Instance->_activeStage : 0;
            // Stage 5 with three lines gives index 2.
            i = std::clamp(stage, 0, n - 1);
            break;
        }
    }
    if (!_dialogSfx.empty())
        if (AudioManager* audio = AudioManager::Instance.get())
            audio->PlayOneShot(_dialogSfx[static_cast<size_t>(std::min(i, static_cast<int>(_dialogSfx.size()) - 1))],
                               _dialogSfxVolume);
    return _dialog[static_cast<size_t>(i)];
}

}  // namespace hk
