/*
 * Forwards static input queries to the input service of the current engine, which is looked up
 * again on each call, so the only thing stored here is one empty touch list. With no engine or no
 * service the answers fall back to false, 0, None, the origin or that empty list. Mouse button
 * queries become key codes and take the same path as keys.
 */
#include "platform/input/input.h"

#include "platform/core/engine.h"
#include "platform/input/input_service.h"

namespace hk {

namespace {

const InputService* Service() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->GetService<InputService>() : nullptr;
}

// The check keeps an out-of-range number from landing on an unrelated key: 2 gives Mouse0 + 2,
// while -1 and 7 give None.
KeyCode PointerKey(int button) {
    if (button < 0 || button >= kPointerButtonCount) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace

bool Input::GetKeyDown(KeyCode code) {
    const InputService* s = Service();
    return s && s->GetKeyDown(code);
}

bool Input::GetKey(KeyCode code) {
    const InputService* s = Service();
    return s && s->GetKey(code);
}

bool Input::GetKeyUp(KeyCode code) {
    const InputService* s = Service();
    return s && s->GetKeyUp(code);
}

uint8_t Input::GetKeyDownModifiers(KeyCode code) {
    const InputService* s = Service();
    return s ? s->GetKeyDownModifiers(code) : 0;
}

bool Input::AnyKeyDown() {
    const InputService* s = Service();
    return s && s->AnyKeyDown();
}

KeyCode Input::FirstKeyDown() {
    const InputService* s = Service();
    return s ? s->FirstKeyDown() : KeyCode::None;
}

bool Input::GetMouseButtonDown(int button) { return GetKeyDown(PointerKey(button)); }
bool Input::GetMouseButton(int button) { return GetKey(PointerKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(PointerKey(button)); }

Vec2 Input::MousePosition() {
    const InputService* s = Service();
    return s ? s->MousePosition() : Vec2{0, 0};
}

const std::vector<Touch>& Input::Touches() {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<Touch> kNone;
    const InputService* s = Service();
    return s ? s->Touches() : kNone;
}

}  // namespace hk
