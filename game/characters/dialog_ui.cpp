/*
 * Shows, places and hides a character's speech label. OnCreate records the label's resting place
 * and switches it off; ShowDialog sets the text, switches it on and starts the grow. From then on
 * OnLateUpdate counts the time until the automatic close and places the label anew, until the
 * shrink begun by Hide ends and switches it off. Each placement starts from _rest and not from the
 * current position, so shifts never add up.
 */
#include "game/characters/dialog_ui.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/render_service.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/tween/tween_service.h"

#include <algorithm>
#include <cmath>

namespace hk {

void DialogUI::RegisterType(TypeRegistry& r) {
    r.Component<DialogUI>("DialogUI")
        .Field("_dialogIndicator", &DialogUI::_dialogIndicator)
        .Field("_text", &DialogUI::_text)
        .Field("_showTime", &DialogUI::_showTime)
        .Field("_timePerChar", &DialogUI::_timePerChar)
        .Field("_talkSfxVolume", &DialogUI::_talkSfxVolume)
        .Field("_talkSfx", &DialogUI::_talkSfx)
        .Field("_hudBand", &DialogUI::_hudBand)
        .Field("_edgeMargin", &DialogUI::_edgeMargin)
        .Field("_closeAfter", &DialogUI::_closeAfter)
        .Field("_closeAfterPerChar", &DialogUI::_closeAfterPerChar)
        .Operation("ShowDialog", &DialogUI::ShowDialog)
        .Operation("Hide", &DialogUI::Hide);
}

void DialogUI::OnCreate() {
    if (TextLabel* label = _text.get()) {
        _rest = label->transform().localPosition();
        label->gameObject().SetActive(false);
    }
}

Vec3 DialogUI::PlaceInView(const TextLabel& label) const {
    const Camera* camera = Camera::Main();
    if (!camera) return _rest;
    // The bubble's half size at full size (it grows in from small), in the level's units.
    Vec2 half = label.rectSize() * 0.5f;
    if (const SpriteRenderer* bubble = label.gameObject().GetComponentInChildren<SpriteRenderer>()) {
        const Vec3 s = bubble->transform().localScale();
        half = glm::max(half, bubble->size() * Vec2(std::fabs(s.x), std::fabs(s.y)) * 0.5f);
    }
    const Vec3 lossy = transform().lossyScale();
    // The floor keeps the divisions below finite when the object is scaled to nothing on an axis.
    const Vec2 scale{std::max(1e-4f, std::fabs(lossy.x)), std::max(1e-4f, std::fabs(lossy.y))};
    const Vec3 eye = camera->transform().position();
    const float halfWidth = camera->size() * RenderService::kViewAspect;
    const Vec3 at = transform().position() + Vec3(_rest.x * scale.x, _rest.y * scale.y, 0);
    const float top = at.y + half.y * scale.y;
    // The view is twice camera->size() high, hence the factor 2: at size 5 and a band of 0.12 the
    // limit lies 3.8 above the camera's centre.
    const float limit = eye.y + camera->size() * (1 - 2 * _hudBand);
    Vec3 place = _rest;
    // Only ever lowers the label. The overshoot is in world units and the place in local ones: 0.6
    // too high at scale 2 lowers it by 0.3.
    place.y -= std::max(0.0f, top - limit) / scale.y;
    const float left = at.x - half.x * scale.x, right = at.x + half.x * scale.x;
    const float minX = eye.x - halfWidth + _edgeMargin, maxX = eye.x + halfWidth - _edgeMargin;
    // A bubble wider than the view less its margins cannot meet both sides, so it keeps its
    // resting x.
    if (right - left <= maxX - minX) {
        if (left < minX) place.x += (minX - left) / scale.x;
        else if (right > maxX) place.x -= (right - maxX) / scale.x;
    }
    return place;
}

void DialogUI::OnLateUpdate() {
    TextLabel* label = _text.get();
    if (!label || !label->gameObject().activeSelf()) return;
    // Also skipped during the shrink: the label is still active then, but Hide has zeroed
    // _closeAt, so the shrink is not restarted on each frame.
    if (_closeAt > 0) {
        _shownFor += Time::DeltaTime();
        if (_shownFor >= _closeAt) {
            _closeAt = 0;
            Hide();
        }
    }
    const Vec3 place = PlaceInView(*label);
    if (label->transform().localPosition() != place) label->transform().SetLocalPosition(place);
}

void DialogUI::ShowDialog(const std::string& dialog) {
    if (dialog.empty()) return;
    TextLabel* label = _text.get();
    if (!label) return;
    _dialog = dialog;
    label->SetText(dialog);
    _shownFor = 0;
    // With _closeAfter 2 and _closeAfterPerChar 0.05, a line of 40 bytes closes after 4 seconds. A
    // _closeAfter of 0 turns the close off whatever the line's length.
    _closeAt = _closeAfter > 0 ? _closeAfter + _closeAfterPerChar * static_cast<float>(dialog.size()) : 0;
    GameObject& go = label->gameObject();
    go.SetActive(true);
    go.transform().SetLocalScale(Vec3(HIDDEN_SCALE));
    TweenService& tweens = Tweens();
    tweens.Cancel(go, false);
    tweens.Scale(go, Vec3(1), _showTime).SetEase(Ease::OutBack);
}

void DialogUI::Hide() {
    _closeAt = 0;
    TextLabel* label = _text.get();
    if (!label) return;
    GameObject& go = label->gameObject();
    TweenService& tweens = Tweens();
    tweens.Cancel(go, false);
    // The completion runs later, when the label may already be destroyed, so it holds a Ref and
    // checks it.
    Ref<GameObject> target(&go);
    tweens.Scale(go, Vec3(HIDDEN_SCALE), _showTime).SetEase(Ease::InBack).OnComplete([target] {
        if (GameObject* g = target.get()) g->SetActive(false);
    });
}

}  // namespace hk
