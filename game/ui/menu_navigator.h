#pragma once
// Keyboard and controller use of the pause screen: a visible focus on one widget of the page
// the player is on, moved with the arrow keys, Tab (Shift+Tab back), the d-pad or the left
// stick, and pressed with Enter, Space or the controller's A; B steps back a page (or resumes
// from the main page). Escape reaches the screen through the pause key. The mouse keeps
// working beside it: the focus follows the pointer onto a widget.
//
// Rules:
// - The focus is drawn by tinting the focused widget's image with `_focusColor` (a slider's
//   handle too, so its thin frame is not all there is to see); the images' own colours come
//   back when the focus leaves, and while a key capture waits.
// - A page opening focuses its first widget; stepping back to the main page focuses the button
//   that left it. Arrows pick the nearest widget in that
//   direction on screen, wrapping to the other end of the page when there is none.
// - Left and right on a slider move it by `_sliderStep` and count as a drag's end.
// - Nothing is read while a key capture runs: that press is the capture's.
// - Alt+Enter belongs to the window (fullscreen), never to the focused widget.
// - Without a `_screen` it serves a panel shown during play (the shop's "Buy"): its own object's
//   widgets, while the game is not paused. The arrows and the d-pad drive the knight there, so
//   only Tab moves the focus; Enter, Space or A press the focused widget, unless the player has
//   bound that key or button to one of the knight's actions.

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/input/key_code.h"

#include <vector>

namespace hk {

class GameObject;
class Image;
class PauseScreenUI;
class Selectable;
class TypeRegistry;

class MenuNavigator : public Behaviour {
public:
    Ref<PauseScreenUI> _screen;
    Color _focusColor{0.93f, 0.68f, 0.26f, 1};
    float _sliderStep = 0.1f;

    /// The focused widget, or null while nothing is focused.
    Selectable* focused() const { return _focused.get(); }
    void Focus(Selectable* item);

    static void RegisterType(TypeRegistry& r);

protected:
    void OnUpdate() override;
    void OnDisable() override { Focus(nullptr); }

private:
    void Collect(GameObject& page);
    void MoveSpatial(float dx, float dy);
    void Step(int by);
    void Submit();
    /// The panel of play: its widgets, the focus, Tab and the press keys.
    void UpdateInPlay();
    /// `key` is one of the player's action bindings (keyboard or controller).
    static bool BoundToPlay(KeyCode key);

    std::vector<Selectable*> _items;  // this frame's focusable widgets, in page order
    Ref<Selectable> _focused;
    Ref<GameObject> _page;
    Ref<Selectable> _mainPageFocus;  // the main page's focus while a sub-page is open
    Ref<Image> _tinted;
    Color _tintedColor{1, 1, 1, 1};
    Ref<Image> _tintedHandle;  // the focused slider's handle
    Color _tintedHandleColor{1, 1, 1, 1};
    float _lastPointerX = -1, _lastPointerY = -1;
};

}  // namespace hk
