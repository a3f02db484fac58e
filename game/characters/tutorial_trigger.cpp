/*
 * Drives a label through two one-way flags, _shown and _completed, set from the game start event,
 * the trigger callbacks or direct calls. Show fills in the key names and starts the fade;
 * OnLateUpdate then keeps names and drawing up to date while the label's object is active.
 * Completions are also noted by object name in a static set tied to the current Main, which
 * OnCreate reads.
 */
#include "game/characters/tutorial_trigger.h"

#include "game/characters/tutorial_prompts.h"
#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/player/prompt_keys.h"
#include "game/ui/text_ui.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/render/renderer.h"

#include <vector>

namespace hk {

void TutorialTrigger::RegisterType(TypeRegistry& r) {
    r.Component<TutorialTrigger>("TutorialTrigger")
        .Field("_text", &TutorialTrigger::_text)
        .Field("_showDelay", &TutorialTrigger::_showDelay)
        .Field("_showOnGameState", &TutorialTrigger::_showOnGameState)
        .Field("_showOnEntry", &TutorialTrigger::_showOnEntry)
        .Field("_completeOnExit", &TutorialTrigger::_completeOnExit)
        .Field("_shown", &TutorialTrigger::_shown)
        .Field("_completed", &TutorialTrigger::_completed)
        .Operation("Show", &TutorialTrigger::Show)
        .Operation("Complete", &TutorialTrigger::Complete);
}

void TutorialTrigger::OnCreate() {
    EventManager::onGameStarted.Register(this, &TutorialTrigger::OnGameStart);
    Main* main = Main::Instance.get();
    if (!main) return;
    // A different Main means a new run: the first prompt created under it empties the shared set,
    // and later ones find s_run equal and keep it.
    if (s_run.get() != main) {
        s_run = main;
        s_completedInRun.clear();
    }
    // With both flags set, Show and Complete return at once, so the label never fades in.
    if (s_completedInRun.contains(gameObject().name())) _shown = _completed = true;
}

void TutorialTrigger::OnDestroy() { EventManager::onGameStarted.Unregister(this, &TutorialTrigger::OnGameStart); }

void TutorialTrigger::OnGameStart() {
    if (_showOnGameState) Show();
}

void TutorialTrigger::Show() {
    if (_shown) return;
    _shown = true;
    if (TextUI* text = _text.get()) {
        FillKeys();
        // Applied before the fade starts, so with the option off the renderers are already off.
        ApplyOption(TutorialPrompts::Enabled());
        text->FadeIn(FADE_IN_TIME, _showDelay, nullptr);
    }
}

void TutorialTrigger::Complete() {
    if (_completed || !_shown) return;
    _completed = true;
    if (Main::Instance && s_run.get() == Main::Instance.get()) s_completedInRun.insert(gameObject().name());
    if (TextUI* text = _text.get()) text->FadeOut(FADE_OUT_TIME, 0, nullptr);
}

void TutorialTrigger::OnTriggerEnter(Collider&) {
    if (_showOnEntry) Show();
}

void TutorialTrigger::OnTriggerExit(Collider&) {
    if (_completeOnExit) Complete();
}

void TutorialTrigger::OnLateUpdate() {
    PromptKeys::Observe();
    TextUI* text = _text.get();
    if (!text || !text->gameObject().activeSelf()) return;
    ApplyOption(TutorialPrompts::Enabled());
    if (PromptKeys::Signature() != _filledFor) FillKeys();
}

void TutorialTrigger::FillKeys() {
    _filledFor = PromptKeys::Signature();
    if (TextUI* text = _text.get()) text->SetTextArgs(PromptKeys::Names());
}

void TutorialTrigger::ApplyOption(bool on) {
    // OnLateUpdate calls this each frame; leaving early on an unchanged value avoids walking the
    // label's children every time.
    if (on == _drawn) return;
    _drawn = on;
    TextUI* text = _text.get();
    if (!text) return;
    std::vector<Renderer*> renderers;
    text->gameObject().GetComponentsInChildren(renderers);
    for (Renderer* r : renderers) r->SetEnabled(on);
}

}  // namespace hk
