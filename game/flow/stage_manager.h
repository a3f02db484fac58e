#pragma once
// The row of stages along x: which stage is active, which are open, and where the
// dragon's room waits.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <optional>
#include <vector>

namespace hk {

class TypeRegistry;

class StageManager : public Behaviour {
public:
    static inline Ref<StageManager> Instance;
    /// Stage at which the next game begins; outlives restarts.
    static inline int s_resetStage = 0;
    /// A run that begins anywhere but the first stage is practice.
    static bool s_isPractice() { return s_resetStage != 0; }
    /// The stage reached when the player left this level for another area in the same run; the
    /// level's next StageManager resumes there instead of at s_resetStage. A restart forgets it.
    static inline std::optional<int> s_areaStage;

    Ref<GameObject> _dragonRoom;
    std::vector<Ref<GameObject>> _stages;
    float _stageSpacing = 30;  // world units
    int _activeStage = 0;
    bool _stageComplete = false;

    bool isLastStage() const { return static_cast<int>(_stages.size()) == _activeStage + 1; }

    /// Clamps to the stages there are, opens every stage up to it, moves the dragon's room beyond it.
    void SetStage(int stageNum);
    void TransitionToNextStage() { SetStage(_activeStage + 1); }
    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace hk
