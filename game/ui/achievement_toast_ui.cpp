/*
 * Shows queued achievements one at a time in a single panel. Announce adds an entry and calls
 * ShowNext if the panel is idle; ShowNext fills the panel, slides it in and schedules two delayed
 * calls, one to slide it out and one to run ShowNext again. The chain ends when ShowNext finds the
 * queue empty and clears _busy, so a later Announce starts it anew.
 */
#include "game/ui/achievement_toast_ui.h"

#include "game/flow/main.h"
#include "game/ui/text_ui.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/core/transform.h"
#include "platform/tween/tween_service.h"
#include "platform/ui/rect_transform.h"

namespace hk {

void AchievementToastUI::RegisterType(TypeRegistry& r) {
    r.Component<AchievementToastUI>("AchievementToastUI")
        .Base<BaseScreenUI>()
        .Field("_icon", &AchievementToastUI::_icon)
        .Field("_titleText", &AchievementToastUI::_titleText)
        .Field("_descriptionText", &AchievementToastUI::_descriptionText)
        .Field("_showTime", &AchievementToastUI::_showTime)
        .Field("_sfx", &AchievementToastUI::_sfx)
        .Field("_sfxVolume", &AchievementToastUI::_sfxVolume)
        .Field("_moveAtEnd", &AchievementToastUI::_moveAtEnd)
        .Field("_endAnchor", &AchievementToastUI::_endAnchor)
        .Field("_endPosition", &AchievementToastUI::_endPosition);
}

void AchievementToastUI::OnCreate() {
    BaseScreenUI::OnCreate();
    Hide(true);
}

void AchievementToastUI::Announce(const AchievementInfo& info) {
    _queue.push_back(info);
    if (!_busy) ShowNext();
}

void AchievementToastUI::ShowNext() {
    if (_queue.empty()) {
        _busy = false;
        return;
    }
    _busy = true;
    // Placed before Show, so a toast starts its slide in the right spot; one already in view stays
    // put when the run ends.
    MoveToEndPlace();
    const AchievementInfo info = std::move(_queue.front());
    _queue.pop_front();
    if (Image* icon = _icon.get(); icon && info._icon) icon->SetSprite(info._icon);
    if (TextUI* title = _titleText.get()) title->SetText(info._title);
    if (TextUI* description = _descriptionText.get()) description->SetText(info._description);
    Show(false);
    if (AudioManager* audio = AudioManager::Instance.get(); audio && _sfx) audio->PlayOneShot(_sfx, _sfxVolume);
    // Not tied to the panel: its own slides cancel the panel's tweens.
    Ref<AchievementToastUI> self(this);
    const float inView = _transitionInDelay + _transitionInTime + _showTime;
    Tweens().DelayedCall(nullptr, inView, [self] {
        if (self) self->Hide(false);
    }).SetUnscaled();
    // Runs after the last toast too, since that call is what clears _busy. With the default times
    // Hide comes at 0.66 + 3 = 3.66 s and this at 3.66 + 0.66 + 0.05 = 4.37 s, the margin letting
    // the slide out finish first.
    Tweens().DelayedCall(nullptr, inView + _transitionOutDelay + _transitionOutTime + 0.05f, [self] {
        if (self) self->ShowNext();
    }).SetUnscaled();
}

// Moves the parent because the slides animate the panel's own position.
void AchievementToastUI::MoveToEndPlace() {
    const Main* main = Main::Instance.get();
    if (!_moveAtEnd || !main) return;
    if (main->_state != Main::GameState::Ending && main->_state != Main::GameState::Complete) return;
    Transform* parent = transform().parent();
    RectTransform* place = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
    if (!place) return;
    place->anchorMin = place->anchorMax = _endAnchor;
    parent->SetLocalPosition(_endPosition);
}

}  // namespace hk
