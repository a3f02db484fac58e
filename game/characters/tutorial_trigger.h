#pragma once
// A prompt placed in the level: its label fades in when the game starts, when something enters
// the trigger area or when told to, and fades out for good when something leaves the area or
// when told the player has done what it asks. Each prompt goes hidden, shown, completed once per
// life of its object; one never shown cannot be completed (a later Show still works).
//
// Rules chosen here:
// - Which colliders reach the area is the physics layers' business; any collider counts.
// - The label's text is a template of key names (PromptKeys' order): it is filled when the
//   prompt shows and again whenever a binding or the device in use changes.
// - With the "Tutorial prompts" option off the label is not drawn; the states move on all the same.
// - A level scene loaded again in the same run (back from the side cave) makes new prompts; one
//   of the same name completed earlier in the run starts completed, so it does not come back.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/physics/trigger_listener.h"

#include <cstdint>
#include <set>
#include <string>

namespace hk {

class Main;
class TextUI;
class TypeRegistry;

class TutorialTrigger : public Behaviour, public ITriggerListener {
public:
    static constexpr float FADE_IN_TIME = 1;
    static constexpr float FADE_OUT_TIME = 1;

    Ref<TextUI> _text;
    float _showDelay = 0;
    bool _showOnGameState = false;
    bool _showOnEntry = true;
    bool _completeOnExit = true;
    bool _shown = false;
    bool _completed = false;

    /// Handler of onGameStarted.
    void OnGameStart();
    /// Shows once.
    void Show();
    /// Hides for good, once, and only after the prompt was shown.
    void Complete();

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

private:
    void FillKeys();
    void ApplyOption(bool on);

    // The names of the prompts completed in the run of s_run (a restart makes a new Main).
    static inline std::set<std::string> s_completedInRun;
    static inline Ref<Main> s_run;

    uint64_t _filledFor = 0;
    bool _drawn = true;  // the label's renderers are switched on
};

}  // namespace hk
