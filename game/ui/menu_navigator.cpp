/*
 * Gives one widget at a time a tinted focus and turns key, controller and pointer input into focus
 * moves and presses. Each update finds the page in use, has Collect rebuild the list of usable
 * widgets, repairs the focus if its widget has left that list, and then acts on at most one key.
 * Focus is the one place where the focused widget changes; it saves and restores the image
 * colours. Without a screen, UpdateInPlay runs a shorter version of the same steps on this
 * object's own widgets.
 */
#include "game/ui/menu_navigator.h"

#include "game/ui/pause_button_ui.h"
#include "game/ui/pause_screen_ui.h"
#include "game/player/player_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/type_registry.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace hk {

namespace {

bool AnyDown(std::initializer_list<KeyCode> keys) {
    return std::any_of(keys.begin(), keys.end(), [](KeyCode k) { return Input::GetKeyDown(k); });
}

bool Held(KeyCode a, KeyCode b) { return Input::GetKey(a) || Input::GetKey(b); }

}  // namespace

void MenuNavigator::RegisterType(TypeRegistry& r) {
    r.Component<MenuNavigator>("MenuNavigator")
        .Field("_screen", &MenuNavigator::_screen)
        .Field("_focusColor", &MenuNavigator::_focusColor)
        .Field("_sliderStep", &MenuNavigator::_sliderStep);
}

void MenuNavigator::Focus(Selectable* item) {
    if (item == _focused.get()) return;
    // The old colours go back before new ones are saved, so an image shared by both widgets is
    // saved in its own colour and not in the focus tint.
    if (Image* old = _tinted.get()) old->SetColor(_tintedColor);
    if (Image* old = _tintedHandle.get()) old->SetColor(_tintedHandleColor);
    _tinted.reset();
    _tintedHandle.reset();
    _focused = Ref<Selectable>(item);
    if (!item) return;
    if (Image* image = item->gameObject().GetComponent<Image>()) {
        _tinted = Ref<Image>(image);
        _tintedColor = image->color();
        image->SetColor(_focusColor);
    }
    // A slider has two tinted images, its own and its handle's, each with its own saved colour.
    if (const auto* slider = dynamic_cast<const Slider*>(item); slider && slider->handleRect)
        if (Image* handle = slider->handleRect->gameObject().GetComponent<Image>()) {
            _tintedHandle = Ref<Image>(handle);
            _tintedHandleColor = handle->color();
            handle->SetColor(_focusColor);
        }
}

void MenuNavigator::Collect(GameObject& page) {
    std::vector<Selectable*> all;
    page.GetComponentsInChildren(all, false);
    // Rebuilt on each call because widgets can be switched off or destroyed between frames; the
    // raw pointers are meant for this frame only.
    _items.clear();
    for (Selectable* s : all)
        if (s->interactable() && s->isActiveAndEnabled()) _items.push_back(s);
}

void MenuNavigator::Step(int by) {
    if (_items.empty()) return;
    const auto it = std::find(_items.begin(), _items.end(), _focused.get());
    const int n = static_cast<int>(_items.size());
    // A focus outside the list starts just before the end it moves in from: forward from -1 lands
    // on 0, back from 0 lands on the last. Adding n before the second % keeps the index positive:
    // with 4 widgets, (0 - 1) % 4 is -1, then 3.
    const int at = it == _items.end() ? (by > 0 ? -1 : 0) : static_cast<int>(it - _items.begin());
    Focus(_items[static_cast<size_t>(((at + by) % n + n) % n)]);
}

// The nearest widget whose centre lies in the direction (dx, dy) (window pixels, y down),
// sideways distance counting double; none there wraps to the far end in page order.
void MenuNavigator::MoveSpatial(float dx, float dy) {
    const UiEventSystem* ui = gameObject().engine().GetService<UiEventSystem>();
    Selectable* from = _focused.get();
    // Without a place to measure from, the move falls back to page order; right and down have a
    // positive sum and go forward.
    if (!ui || !from) return Step(dx + dy > 0 ? 1 : -1);
    const Rect a = ui->WindowRect(from->gameObject());
    const float ax = a.x + a.w * 0.5f, ay = a.y + a.h * 0.5f;
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : _items) {
        if (s == from) continue;
        const Rect b = ui->WindowRect(s->gameObject());
        const float ox = b.x + b.w * 0.5f - ax, oy = b.y + b.h * 0.5f - ay;
        // The dot product gives the distance ahead and the cross product in the score gives the
        // distance sideways. Moving right, a widget offset by (100, 10) scores 100 + 20 = 120 and
        // beats a nearer one at (60, 40), which scores 60 + 80 = 140.
        const float along = ox * dx + oy * dy;
        // Widgets behind, level with or less than a pixel ahead of the focus do not count as lying
        // in that direction.
        if (along < 1) continue;
        const float score = along + 2 * std::fabs(ox * dy - oy * dx);
        if (!best || score < bestScore) {
            best = s;
            bestScore = score;
        }
    }
    if (best) Focus(best);
    else if (!_items.empty()) Focus(dx + dy > 0 ? _items.front() : _items.back());
}

void MenuNavigator::Submit() {
    Selectable* item = _focused.get();
    if (!item) return;
    // A button fires its click and a toggle flips through the setter; other widgets, such as
    // sliders, ignore the press.
    if (auto* button = dynamic_cast<Button*>(item)) button->onClick.Invoke();
    else if (auto* toggle = dynamic_cast<Toggle*>(item)) toggle->SetIsOn(!toggle->isOn());
}

bool MenuNavigator::BoundToPlay(KeyCode key) {
    const PlayerController* pc = PlayerController::Instance.get();
    // With no player there are no bindings to clash with, so the key is free for the panel.
    if (!pc) return false;
    const PadBindings& pad = pc->_pad;
    for (KeyCode bound : {pc->_moveLeftKey, pc->_moveRightKey, pc->_swordLeftKey, pc->_swordRightKey, pc->_checkPointKey,
                          pc->_fullResetKey, pad._moveLeft, pad._moveRight, pad._swordLeft, pad._swordRight,
                          pad._checkpoint, pad._fullReset, pad._pause})
        if (bound == key) return true;
    return false;
}

void MenuNavigator::UpdateInPlay() {
    const bool paused = PauseButtonUI::Instance && PauseButtonUI::Instance->_isPaused;
    if (paused) {
        Focus(nullptr);
        return;
    }
    Collect(gameObject());
    if (std::find(_items.begin(), _items.end(), _focused.get()) == _items.end())
        Focus(_items.empty() ? nullptr : _items.front());
    if (_items.empty()) return;
    // A key that also drives the knight is ignored here, so one press does not do two things. Tab
    // is filtered in the same way.
    const auto pressed = [](KeyCode k) { return Input::GetKeyDown(k) && !BoundToPlay(k); };
    if (pressed(KeyCode::Tab)) Step(Held(KeyCode::LeftShift, KeyCode::RightShift) ? -1 : 1);
    else if ((pressed(KeyCode::Return) && !Held(KeyCode::LeftAlt, KeyCode::RightAlt)) || pressed(KeyCode::KeypadEnter) ||
             pressed(KeyCode::Space) || pressed(KeyCode::JoystickButton0))
        Submit();
}

void MenuNavigator::OnUpdate() {
    PauseScreenUI* screen = _screen.get();
    if (!screen) {
        UpdateInPlay();
        return;
    }
    const bool paused = PauseButtonUI::Instance && PauseButtonUI::Instance->_isPaused;
    GameObject* page = screen && paused ? screen->ActivePage() : nullptr;
    if (!page || !page->activeInHierarchy()) {
        Focus(nullptr);
        _page.reset();
        // Forgotten on closing, so the next opening starts at the main page's first widget and not
        // at the button used last time.
        _mainPageFocus.reset();
        return;
    }
    Collect(*page);
    const bool onMain = screen->_mainMenu && page == &screen->_mainMenu->gameObject();
    const auto listed = [this](Selectable* s) { return s && std::find(_items.begin(), _items.end(), s) != _items.end(); };
    if (page != _page.get()) {
        if (!onMain && _page && _page.get() == &screen->_mainMenu->gameObject()) _mainPageFocus = _focused;
        _page = Ref<GameObject>(page);
        // The remembered button gets the focus only if it is still in this frame's list; otherwise
        // the first widget does, or nothing on an empty page.
        Selectable* back = onMain ? _mainPageFocus.get() : nullptr;
        Focus(listed(back) ? back : _items.empty() ? nullptr : _items.front());
    } else if (!listed(_focused.get())) {
        Focus(_items.empty() ? nullptr : _items.front());
    }
    // While a capture waits its label shows in the capture's colour on the plate's own.
    const bool capturing = screen->isCapturing();
    // Set on each update, not just when a capture starts, so the focus tint returns by itself once
    // the capture ends.
    if (Image* tinted = _tinted.get()) tinted->SetColor(capturing ? _tintedColor : _focusColor);
    if (Image* handle = _tintedHandle.get()) handle->SetColor(capturing ? _tintedHandleColor : _focusColor);
    if (_items.empty() || capturing) return;

    // The pointer moving onto a widget takes the focus there.
    const Vec2 pointer = Input::MousePosition();
    // Only movement counts: a pointer resting on a widget would otherwise take the focus back
    // after each key press.
    if (pointer.x != _lastPointerX || pointer.y != _lastPointerY) {
        _lastPointerX = pointer.x;
        _lastPointerY = pointer.y;
        if (const UiEventSystem* ui = gameObject().engine().GetService<UiEventSystem>())
            if (Selectable* under = ui->SelectableAt(pointer);
                under && std::find(_items.begin(), _items.end(), under) != _items.end())
                Focus(under);
    }

    // Read after the pointer step, which may just have changed the focus.
    auto* slider = dynamic_cast<Slider*>(_focused.get());
    const bool left = AnyDown({KeyCode::LeftArrow, KeyCode::JoystickButton13, KeyCode::JoystickStickLeft});
    const bool right = AnyDown({KeyCode::RightArrow, KeyCode::JoystickButton14, KeyCode::JoystickStickRight});
    // One chain, so a frame performs one action at most. The slider test stands before the plain
    // left and right moves, so a focused slider takes those keys for itself.
    if (AnyDown({KeyCode::UpArrow, KeyCode::JoystickButton11, KeyCode::JoystickStickUp})) MoveSpatial(0, -1);
    else if (AnyDown({KeyCode::DownArrow, KeyCode::JoystickButton12, KeyCode::JoystickStickDown})) MoveSpatial(0, 1);
    else if (Input::GetKeyDown(KeyCode::Tab)) Step(Held(KeyCode::LeftShift, KeyCode::RightShift) ? -1 : 1);
    else if ((left || right) && slider) {
        slider->SetValue(slider->value() + (right ? _sliderStep : -_sliderStep));
        slider->onDragEnd.Invoke();
    } else if (left) MoveSpatial(-1, 0);
    else if (right) MoveSpatial(1, 0);
    else if ((Input::GetKeyDown(KeyCode::Return) && !Held(KeyCode::LeftAlt, KeyCode::RightAlt)) ||
             AnyDown({KeyCode::KeypadEnter, KeyCode::Space, KeyCode::JoystickButton0}))
        Submit();
    else if (Input::GetKeyDown(KeyCode::JoystickButton1)) {
        const PlayerController* pc = PlayerController::Instance.get();
        // B bound as the pause button already went through the pause key this frame.
        if (pc && pc->_pad._pause == KeyCode::JoystickButton1) return;
        // HandleBackKey returns false when no sub-page is open, and the press then resumes the
        // game.
        if (!screen->HandleBackKey())
            if (PauseButtonUI* pause = PauseButtonUI::Instance.get()) pause->Toggle();
    }
}

}  // namespace hk
