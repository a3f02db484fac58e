#pragma once
// Typed multicast callbacks. A callback is a method bound to its target object; two
// callbacks are equal when they name the same object and the same method, so a callback
// made afresh for unregistering removes the one made for registering.
//
// Register and Unregister replace the list as a whole: a dispatch under way walks the list
// as it stood when it began. The list keeps no listener alive; a listener that is an engine
// object and was destroyed without unregistering is skipped rather than called.

#include "platform/core/object.h"

#include <array>
#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace hk {

template <class... Args>
class Callback {
public:
    template <class T>
    Callback(T* target, void (T::*method)(Args...)) : _target(target), _type(&typeid(T)), _call(&Thunk<T>) {
        static_assert(sizeof(method) <= sizeof(_method));
        std::memcpy(_method.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<Object, T>) {
            if (target) _life = target->lifeline();
        }
    }
    /// A plain function, for listeners that are not objects.
    explicit Callback(void (*function)(Args...)) : _type(&typeid(void)), _call(&FunctionThunk) {
        std::memcpy(_method.data(), &function, sizeof(function));
    }

    void operator()(Args... args) const {
        if (_life && !_life->alive) return;
        _call(_target, _method.data(), args...);
    }

    friend bool operator==(const Callback& a, const Callback& b) {
        return a._target == b._target && *a._type == *b._type && a._method == b._method;
    }

private:
    template <class T>
    static void Thunk(void* target, const unsigned char* bytes, Args... args) {
        void (T::*method)(Args...);
        std::memcpy(&method, bytes, sizeof(method));
        (static_cast<T*>(target)->*method)(args...);
    }
    static void FunctionThunk(void*, const unsigned char* bytes, Args... args) {
        void (*function)(Args...);
        std::memcpy(&function, bytes, sizeof(function));
        function(args...);
    }

    void* _target = nullptr;
    const std::type_info* _type;
    std::array<unsigned char, 2 * sizeof(void*)> _method{};
    void (*_call)(void*, const unsigned char*, Args...);
    std::shared_ptr<Lifeline> _life;
};

template <class... Args>
class EventCallback {
public:
    /// Adds at the end; duplicates are kept and called once per entry.
    void Register(const Callback<Args...>& callback) {
        auto next = std::make_shared<List>(*_callbacks);
        next->push_back(callback);
        _callbacks = std::move(next);
    }
    template <class T>
    void Register(T* target, void (T::*method)(Args...)) {
        Register(Callback<Args...>(target, method));
    }

    /// Removes the last entry equal to `callback`, if any.
    void Unregister(const Callback<Args...>& callback) {
        for (size_t i = _callbacks->size(); i-- > 0;)
            if ((*_callbacks)[i] == callback) {
                auto next = std::make_shared<List>(*_callbacks);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                _callbacks = std::move(next);
                return;
            }
    }
    template <class T>
    void Unregister(T* target, void (T::*method)(Args...)) {
        Unregister(Callback<Args...>(target, method));
    }

    void Dispatch(Args... args) const {
        const std::shared_ptr<const List> snapshot = _callbacks;
        for (const auto& cb : *snapshot) cb(args...);
    }

    size_t count() const { return _callbacks->size(); }

protected:
    using List = std::vector<Callback<Args...>>;
    std::shared_ptr<const List> _callbacks = std::make_shared<const List>();
};

}  // namespace hk
