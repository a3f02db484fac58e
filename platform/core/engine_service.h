#pragma once
// A service plugged into the frame loop (input, physics, tweens, rendering, scene loading).

namespace hk {

class EngineService {
public:
    virtual ~EngineService() = default;
    /// Start of the frame, before any step: input is sampled here.
    virtual void BeginFrame() {}
    /// One fixed simulation step, right after every behaviour's physics step.
    virtual void PhysicsStep(float /*step*/) {}
    /// After the per-frame steps, routines and timed calls, before the after-frame steps: tweens
    /// animate here.
    virtual void AfterUpdate() {}
    /// After all after-frame steps.
    virtual void Render() {}
    /// After the frame's deferred destruction; loads in place happen here.
    virtual void EndFrame() {}
    /// Everything but the survivors of loads is gone and a new game begins: what is left of
    /// the old one's simulation goes, so the new one plays as if the program had just started.
    virtual void StartAfresh() {}
};

}  // namespace hk
