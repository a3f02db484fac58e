/*
 * Drives a text label and an optional backdrop: fills the label's template, fades both together
 * and flickers them. The label's own first text serves as the template, and Init must capture it
 * before a filled text replaces it. The setters that fill it therefore call Init themselves, in
 * case they run before OnCreate.
 */
#include "game/ui/text_ui.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "game/ui/widget_fades.h"
#include "platform/tween/tween_service.h"

namespace hk {

// Looks the label up on first use and keeps it. Returns null if there is none, logging that only
// once.
TextLabel* TextUI::label() {
    if (!_text) _text = gameObject().GetComponent<TextLabel>();
    if (!_text && !_reportedNoLabel) {
        _reportedNoLabel = true;
        Log::Error("TextUI on '{}' has no label to show", gameObject().name());
    }
    return _text.get();
}

void TextUI::OnCreate() {
    // Read before the SetAlpha below, which scales the plate by this value.
    if (const SpriteRenderer* plate = _backdrop.get()) _backdropAlpha = plate->color().a;
    TextLabel* text = label();
    gameObject().SetActive(_visibleOnAwake);
    if (text) SetAlpha(_visibleOnAwake ? 1.0f : 0.0f);
    Init();
}

void TextUI::Init() {
    if (_initialized) return;
    _initialized = true;
    if (TextLabel* text = label()) _formatting = text->text();
}

void TextUI::SetTextOverride(std::string txt) {
    if (TextLabel* text = label()) text->SetText(std::move(txt));
}

void TextUI::SetTextArgs(const std::vector<FormatArg>& args) {
    Init();
    TextLabel* text = label();
    if (!text) return;
    std::string error;
    // After the first bad template the error pointer is null, so a text refreshed often does not
    // flood the log.
    if (!FormatCompositeInto(_formatting, args, _filled, _reportedBadTemplate ? nullptr : &error) &&
        !_reportedBadTemplate) {
        _reportedBadTemplate = true;
        Log::Error("TextUI on '{}': label template \"{}\" is not a valid format ({})", gameObject().name(),
                   _formatting, error);
    }
    text->AssignText(_filled);
}

void TextUI::SetTextString(std::string_view value) {
    Init();
    // A bare "{0}" filled with a string is that string, so formatting is skipped.
    if (_formatting != "{0}") {
        SetText(value);
        return;
    }
    if (TextLabel* text = label()) text->AssignText(value);
}

void TextUI::FadeOut(float time, float delay, std::function<void()> onComplete) {
    FadeWidgetOut(*this, "TextUI", time, delay, std::move(onComplete));
}

void TextUI::FadeIn(float time, float delay, std::function<void()> onComplete) {
    FadeWidgetIn(*this, "TextUI", time, delay, std::move(onComplete));
}

void TextUI::SetAlpha(float t) {
    if (TextLabel* text = label()) text->SetAlpha(t);
    // A plate authored at alpha 0.6 gets 0.3 at t = 0.5, so it never exceeds its own opacity while
    // t stays within 0 to 1.
    if (SpriteRenderer* plate = _backdrop.get()) plate->SetAlpha(t * _backdropAlpha);
}

void TextUI::SetTextColor(Color c, bool replaceAlpha) {
    TextLabel* text = label();
    if (!text) return;
    // Keeps the label's current alpha, so recolouring during a fade does not make it jump.
    if (!replaceAlpha) c.a = text->alpha();
    text->SetColor(c);
}

void TextUI::Flicker(float duration, std::function<void()> onComplete) {
    // Routines cannot run on an inactive object; finishing at once keeps the caller's chain going.
    if (!gameObject().activeInHierarchy()) {
        SetAlpha(1);
        if (onComplete) onComplete();
        return;
    }
    StartRoutine(HandleFlickering(duration, std::move(onComplete)));
}

Routine TextUI::HandleFlickering(float duration, std::function<void()> onComplete) {
    float t = 0;
    while (t < duration) {
        t += Time::DeltaTime();
        SetAlpha(Random::Value() > 0.5f ? 1.0f : 0.0f);
        co_await WaitForEndOfFrame();
    }
    SetAlpha(1);
    if (onComplete) onComplete();
}

}  // namespace hk
