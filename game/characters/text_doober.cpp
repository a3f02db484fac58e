/*
 * Takes a floating text through its timed steps: Display starts the fade-in and schedules Freeze,
 * which stops the body and schedules FadeAway, which starts the fade-out and kills the entity.
 */
#include "game/characters/text_doober.h"

#include "game/ui/text_ui.h"
#include "platform/data/type_registry.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween_service.h"

namespace hk {

void TextDoober::RegisterType(TypeRegistry& r) {
    r.Component<TextDoober>("TextDoober")
        .Base<BaseEntity>()
        .Field("_text", &TextDoober::_text)
        .Field("_transitionTime", &TextDoober::_transitionTime).AtLeast(0);
}

void TextDoober::Display(std::string_view txt, Color c, float stayTime) {
    // A reused doober was left Static by its last Freeze and could not fly again without this.
    if (RigidBody* body = _rigidBody.get()) body->SetBodyType(BodyType::Dynamic);
    if (TextUI* text = _text.get()) {
        text->SetTextColor(c, false);
        text->SetTextString(txt);
        text->FadeIn(_transitionTime, 0, nullptr);
    }
    // Kept for Freeze, which runs later: with a _transitionTime of 0.33 and a stay of 0.5, the
    // fade-out starts after 0.83 seconds.
    _stayTime = stayTime;
    // Tied to this object: a doober destroyed with its scene gets no late calls.
    Tweens().DelayedCall(&gameObject(), _transitionTime, [this] { Freeze(); });
}

void TextDoober::Freeze() {
    if (RigidBody* body = _rigidBody.get()) body->SetBodyType(BodyType::Static);
    Tweens().DelayedCall(&gameObject(), _stayTime, [this] { FadeAway(); });
}

void TextDoober::FadeAway() {
    if (TextUI* text = _text.get()) text->FadeOut(_transitionTime, 0, nullptr);
    TriggerKill();
}

}  // namespace hk
