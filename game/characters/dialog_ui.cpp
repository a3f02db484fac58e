/*
 * Shows and hides a speech label by scaling its object, which is inactive while hidden. OnCreate
 * stores the label's resting height, and late updates derive the displayed height from it and the
 * camera's view. ShowDialog and Hide each cancel the running tween before starting their own, so
 * the last call decides how the label ends up.
 */
#include "game/characters/dialog_ui.h"

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/render/camera.h"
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
        .Operation("ShowDialog", &DialogUI::ShowDialog)
        .Operation("Hide", &DialogUI::Hide);
}

void DialogUI::OnCreate() {
    if (TextLabel* label = _text.get()) {
        // Taken before a late update can lower the label; reading it afterwards would make the
        // drop permanent.
        _restY = label->transform().localPosition().y;
        label->gameObject().SetActive(false);
    }
}

void DialogUI::OnLateUpdate() {
    TextLabel* label = _text.get();
    const Camera* camera = Camera::Main();
    if (!label || !camera || !label->gameObject().activeSelf()) return;
    // The bubble's half height at full size (it grows in from small), in the level's units.
    float half = label->rectSize().y * 0.5f;
    if (const SpriteRenderer* bubble = label->gameObject().GetComponentInChildren<SpriteRenderer>())
        half = std::max(half, bubble->size().y * std::fabs(bubble->transform().localScale().y) * 0.5f);
    // The floor keeps the division below finite when the object is scaled to zero.
    const float scale = std::max(1e-4f, std::fabs(transform().lossyScale().y));
    // The camera's size is half the view's height. At camera height 0, size 5 and a band of 0.12,
    // the limit is 5 * 0.76 = 3.8.
    const float limit = camera->transform().position().y + camera->size() * (1 - 2 * _hudBand);
    const float top = transform().position().y + (_restY + half) * scale;
    // The excess is in world units and the label moves in local ones: a top at 4.6 over a limit of
    // 3.8 at scale 2 drops it by 0.4.
    const float drop = std::max(0.0f, top - limit) / scale;
    Vec3 at = label->transform().localPosition();
    if (at.y == _restY - drop) return;
    at.y = _restY - drop;
    label->transform().SetLocalPosition(at);
}

void DialogUI::ShowDialog(const std::string& dialog) {
    if (dialog.empty()) return;
    TextLabel* label = _text.get();
    if (!label) return;
    _dialog = dialog;
    label->SetText(dialog);
    GameObject& go = label->gameObject();
    go.SetActive(true);
    // Restarts from small even if a line is already showing, so a replacement line grows in too.
    go.transform().SetLocalScale(Vec3(HIDDEN_SCALE));
    TweenService& tweens = Tweens();
    tweens.Cancel(go, false);
    tweens.Scale(go, Vec3(1), _showTime).SetEase(Ease::OutBack);
}

void DialogUI::Hide() {
    TextLabel* label = _text.get();
    if (!label) return;
    GameObject& go = label->gameObject();
    TweenService& tweens = Tweens();
    tweens.Cancel(go, false);
    // The completion runs after the shrink, when the label may be gone, so it holds a reference it
    // can test instead of a raw pointer.
    Ref<GameObject> target(&go);
    tweens.Scale(go, Vec3(HIDDEN_SCALE), _showTime).SetEase(Ease::InBack).OnComplete([target] {
        if (GameObject* g = target.get()) g->SetActive(false);
    });
}

}  // namespace hk
