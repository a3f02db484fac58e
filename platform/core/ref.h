#pragma once
// Weak reference: reads as empty once its target has been destroyed.

#include "platform/core/object.h"

#include <memory>
#include <type_traits>

namespace hk {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// `p` must be an Object, or an interface implemented by one.
    Ref(T* p) : _ptr(p) {
        if (!p) return;
        if constexpr (std::is_base_of_v<Object, T>) {
            _life = p->lifeline();
        } else {
            if (auto* o = dynamic_cast<const Object*>(p)) _life = o->lifeline();
            else _ptr = nullptr;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : _ptr(other.get()), _life(other.get() ? other.lifeline() : nullptr) {}

    /// The target, or null once it has been destroyed.
    T* get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() {
        _ptr = nullptr;
        _life.reset();
    }

    const std::shared_ptr<Lifeline>& lifeline() const { return _life; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<Lifeline> _life;
};

/// Ref<T> from a pointer of a related type, checked with dynamic_cast.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace hk
