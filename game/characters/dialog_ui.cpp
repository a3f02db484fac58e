#include "game/characters/dialog_ui.h"

#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/render/text_label.h"
#include "platform/tween/tween_service.h"

namespace hk {

void DialogUI::RegisterType(TypeRegistry& r) {
    r.Component<DialogUI>("DialogUI")
        .Field("_dialogIndicator", &DialogUI::_dialogIndicator)
        .Field("_text", &DialogUI::_text)
        .Field("_showTime", &DialogUI::_showTime)
        .Field("_timePerChar", &DialogUI::_timePerChar)
        .Field("_talkSfxVolume", &DialogUI::_talkSfxVolume)
        .Field("_talkSfx", &DialogUI::_talkSfx)
        .Operation("ShowDialog", &DialogUI::ShowDialog)
        .Operation("Hide", &DialogUI::Hide);
}

void DialogUI::OnCreate() {
    if (TextLabel* label = _text.get()) label->gameObject().SetActive(false);
}

void DialogUI::ShowDialog(const std::string& dialog) {
    if (dialog.empty()) return;
    TextLabel* label = _text.get();
    if (!label) return;
    _dialog = dialog;
    label->SetText(dialog);
    GameObject& go = label->gameObject();
    go.SetActive(true);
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
    Ref<GameObject> target(&go);
    tweens.Scale(go, Vec3(HIDDEN_SCALE), _showTime).SetEase(Ease::InBack).OnComplete([target] {
        if (GameObject* g = target.get()) g->SetActive(false);
    });
}

}  // namespace hk
