#pragma once
// A move-only callable kept in room of its own, so storing one never allocates: callbacks made
// by the hundred a second (tweens of pick-ups and floating texts) must not touch the heap.
// A callable larger than the room does not compile; capture a weak reference and a few values,
// not containers. An empty std::function or null function pointer makes an empty one.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace hk {

template <class Signature, size_t Capacity = 64>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    static constexpr size_t capacity = Capacity;

    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f) {  // NOLINT: converts like std::function
        static_assert(sizeof(D) <= Capacity, "the callable does not fit: capture less");
        static_assert(alignof(D) <= alignof(std::max_align_t), "the callable is over-aligned");
        static_assert(std::is_nothrow_move_constructible_v<D>, "the callable must move without throwing");
        if constexpr (std::is_pointer_v<D> || IsStdFunction<D>::value) {
            if (!f) return;
        }
        ::new (static_cast<void*>(_room)) D(std::forward<F>(f));
        _ops = &kOps<D>;
    }

    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    void reset() noexcept {
        if (_ops) _ops->destroy(_room);
        _ops = nullptr;
    }
    explicit operator bool() const noexcept { return _ops != nullptr; }

    /// Calls the target, which must be set; like std::function, a const call may change it.
    R operator()(Args... args) const { return _ops->call(_room, std::forward<Args>(args)...); }

private:
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    struct Ops {
        R (*call)(void*, Args&&...);
        void (*relocate)(void* to, void* from) noexcept;  // move-constructs, then destroys `from`
        void (*destroy)(void*) noexcept;
    };
    template <class D>
    static constexpr Ops kOps{
        [](void* p, Args&&... args) -> R { return std::invoke(*static_cast<D*>(p), std::forward<Args>(args)...); },
        [](void* to, void* from) noexcept {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* p) noexcept { static_cast<D*>(p)->~D(); },
    };

    void TakeFrom(InlineFunction& other) noexcept {
        if (!other._ops) return;
        other._ops->relocate(_room, other._room);
        _ops = other._ops;
        other._ops = nullptr;
    }

    alignas(std::max_align_t) mutable unsigned char _room[Capacity];
    const Ops* _ops = nullptr;
};

}  // namespace hk
