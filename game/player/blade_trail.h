#pragma once
// The ember trail: a glowing trail behind the blade's tip, the trial cave's reward. Taking the
// ember at the cave's end unlocks it (and switches it on); the settings page switches it on and
// off after that. Both are kept in the settings store, each write flushed. It only draws: the
// blade's physics are the same with it or without it, so a run plays alike either way.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <string>

namespace hk {

class TrailRenderer;
class TypeRegistry;

class BladeTrail : public Behaviour {
public:
    static inline const std::string KEY = "BladeTrail";
    static inline const std::string UNLOCKED_KEY = "BladeTrailUnlocked";

    Ref<TrailRenderer> _trail;

    /// Earned in this profile.
    static bool Unlocked();
    /// Chosen on the settings page (on once unlocked, until switched off).
    static bool Enabled();
    static void SetEnabled(bool on);
    /// Earns the trail and switches it on.
    static void Unlock();
    /// Whether a trail is drawn now.
    static bool Shown() { return Unlocked() && Enabled(); }

    static void RegisterType(TypeRegistry& r);

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    static inline int s_changes = 0;  // counts writes, so a trail looks at the store only after one
    int _seen = -1;
};

}  // namespace hk
