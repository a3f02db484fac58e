#pragma once
// The names by which level data reaches C++: component types and their fields, events
// and operations; records; enums; classes with class-wide operations.
//
// Classes register themselves in a public static member, which can name private fields:
//
//   class Sword : public hk::Behaviour {
//   public:
//       static void RegisterType(hk::TypeRegistry& r) {
//           r.Component<Sword>("Sword")
//               .Field("_swordTorque", &Sword::_swordTorque)
//               .Operation("SetMotorSpeed", &Sword::SetMotorSpeed);
//       }
//   private:
//       float _swordTorque = 5;  // the default: absent from the file, it stays
//   };
//
// Subclasses name their registered base with .Base<BaseEntity>() to inherit its fields,
// operations and events. Registering a name again replaces the earlier registration.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/signal.h"
#include "platform/data/field_type.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace hk {

/// The argument a bound operation receives: a constant from the data or the widget's value.
using OperationArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind : uint8_t { None, Int, Float, Bool, String };

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    /// From the owner (a Component* for component types, the record itself otherwise) to the member.
    std::function<void*(void*)> access;
    /// The least value a float field (each component of a vector field) may hold, where a
    /// library underneath aborts below it.
    std::optional<float> atLeast;
    /// The largest magnitude a float field (each number of a vector or list field) may hold.
    std::optional<float> within;
    /// The most a number field (each number of a vector or list field) may hold: counts, rates
    /// and prices that would otherwise take memory or time without end.
    std::optional<float> atMost;
    /// Anything else the value must be (a list whose weights add up to more than 0): why it is
    /// not, or empty. Reported with the file and the field's JSON path.
    std::function<std::string(const nlohmann::json& value)> check;
    /// A reference field that may not name the object its component sits on.
    bool notOwnObject = false;
    /// A template field whose template must carry, on its root object, a component of this
    /// type (or a subclass); `templateRootAccepts` tells whether a component is one.
    std::optional<std::type_index> templateRoot;
    std::function<bool(const hk::Component&)> templateRootAccepts;
};

/// A field with no limits yet: the builders add them.
inline FieldInfo MakeField(std::string name, const FieldType& type, std::function<void*(void*)> access) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = &type;
    f.access = std::move(access);
    return f;
}

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool classWide = false;
    /// `self` is a Component* (null for class-wide operations); `arg` holds the kind `arg` names.
    std::function<void(void* self, const OperationArg& arg)> call;
};

struct EventInfo {
    std::string name;
    ArgKind arg = ArgKind::None;  // what the event passes to its handlers
    std::function<void(Component&, std::function<void(const OperationArg&)>)> connect;
};

/// A component type, record type or operations-only class.
struct TypeInfo {
    enum class Role : uint8_t { Component, Record, Class };
    std::string name;
    std::type_index type = typeid(void);
    Role role = Role::Component;
    std::optional<std::type_index> base;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<EventInfo> events;
    std::function<Component*(GameObject&)> add;         // components; null for abstract ones
    std::function<std::unique_ptr<Component>()> make;  // a detached instance, to test what it is
    std::function<bool(const Component&)> isInstance;   // the component is one of these
    std::function<std::shared_ptr<void>()> makeRecord;  // records: a default-valued instance
    std::function<void(void*)> afterLoad;               // records: runs once its fields are read
};

struct EnumInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<std::pair<std::string, int64_t>> members;
};

class TypeRegistry;

template <class T>
class ComponentType;
template <class T>
class RecordType;
template <class E>
class EnumType;
class ClassType;

namespace detail {

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
    else static_assert(sizeof(A) == 0, "bound operations take nothing, an int, a float, a bool or a string");
}

template <class... A>
constexpr ArgKind ArgKindOfPack() {
    static_assert(sizeof...(A) <= 1, "bound operations take at most one argument");
    if constexpr (sizeof...(A) == 0) return ArgKind::None;
    else return ArgKindOf<A...>();
}

template <class... A>
struct FirstArg {
    using Type = void;
};
template <class A>
struct FirstArg<A> {
    using Type = std::remove_cvref_t<A>;
};

template <class... A, class F>
void CallWith(F&& f, const OperationArg& arg) {
    if constexpr (sizeof...(A) == 0) {
        (void)arg;
        f();
    } else {
        f(std::get<typename FirstArg<A...>::Type>(arg));
    }
}

template <class... A>
OperationArg PackArg(A... a) {
    if constexpr (sizeof...(A) == 0) return OperationArg{};
    else return OperationArg{a...};
}

}  // namespace detail

class TypeRegistry {
public:
    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    /// The registry the game registers into and the loader reads by default.
    static TypeRegistry& Global();

    /// A component type placed on objects by `name` (its own fields and those of a registered Base).
    template <class T>
    ComponentType<T> Component(std::string name);
    /// A plain struct read from nested objects; in a file of its own, a data asset.
    template <class T>
    RecordType<T> Record(std::string name);
    /// An enum read by member name; values may have gaps and be negative.
    template <class E>
    EnumType<E> Enum(std::string name);
    /// A class that is never placed on an object but has class-wide operations to bind.
    ClassType Class(std::string name);

    /// Registrations by the name level data uses, or null.
    const TypeInfo* FindByName(std::string_view name) const;
    /// Every current registration (not those replaced since), in registration order.
    std::vector<const TypeInfo*> types() const;
    /// Registrations by C++ type, or null.
    const TypeInfo* Find(std::type_index type) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    /// The registration of the component's exact class, or null.
    const TypeInfo* FindFor(const hk::Component& component) const;

    /// Fields of the type and its registered bases, bases first.
    std::vector<const FieldInfo*> FieldsOf(const TypeInfo& type) const;
    const FieldInfo* FindField(const TypeInfo& type, std::string_view name) const;
    const OperationInfo* FindOperation(const TypeInfo& type, std::string_view name) const;
    const EventInfo* FindEvent(const TypeInfo& type, std::string_view name) const;
    /// A detached instance of a component type, made once, to ask what it can be cast to.
    const hk::Component* Probe(const TypeInfo& type) const;

    /// Every field's enum and record types are registered and every base is known; else false and why.
    bool Verify(std::string& error) const;

    /// For the builders.
    TypeInfo& Put(std::unique_ptr<TypeInfo> info);
    EnumInfo& PutEnum(std::unique_ptr<EnumInfo> info);

private:
    std::vector<std::unique_ptr<TypeInfo>> _types;
    std::unordered_map<std::string, TypeInfo*> _byName;
    std::unordered_map<std::type_index, TypeInfo*> _byType;
    std::vector<std::unique_ptr<EnumInfo>> _enums;
    std::unordered_map<std::type_index, EnumInfo*> _enumByType;
    mutable std::unordered_map<const TypeInfo*, std::unique_ptr<hk::Component>> _probes;
};

/// Builder returned by TypeRegistry::Component.
template <class T>
class ComponentType {
    static_assert(std::is_base_of_v<hk::Component, T>);

public:
    explicit ComponentType(TypeInfo& info) : _info(&info) {}

    /// A member of T or of one of its bases; its kind follows from its C++ type.
    template <class C, class M>
    ComponentType& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        _info->fields.push_back(MakeField(std::move(name), TypeOf<M>(), [member](void* self) -> void* {
            return &(static_cast<T*>(static_cast<hk::Component*>(self))->*member);
        }));
        return *this;
    }
    /// A member of a struct member, read as a field of T's own: a hinge's `_motor.motorSpeed` as "_motorSpeed".
    template <class C, class S, class M>
    ComponentType& Field(std::string name, S C::*member, M S::*inner) {
        static_assert(std::is_base_of_v<C, T>);
        _info->fields.push_back(MakeField(std::move(name), TypeOf<M>(), [member, inner](void* self) -> void* {
            return &((static_cast<T*>(static_cast<hk::Component*>(self))->*member).*inner);
        }));
        return *this;
    }
    /// The field registered last may not hold less than `least` (each vector component).
    ComponentType& AtLeast(float least) {
        _info->fields.back().atLeast = least;
        return *this;
    }
    /// The field registered last may not hold numbers beyond ±`limit`.
    ComponentType& Within(float limit) {
        _info->fields.back().within = limit;
        return *this;
    }
    /// The field registered last may not hold more than `most` (each number of it).
    ComponentType& AtMost(float most) {
        _info->fields.back().atMost = most;
        return *this;
    }
    /// The field registered last must pass `check`, which says why a value does not.
    ComponentType& Check(std::function<std::string(const nlohmann::json&)> check) {
        _info->fields.back().check = std::move(check);
        return *this;
    }
    /// The reference field registered last may not name its own object.
    ComponentType& NotOwnObject() {
        _info->fields.back().notOwnObject = true;
        return *this;
    }
    /// The template field registered last must name a template with a U on its root object.
    template <class U>
    ComponentType& TemplateOf() {
        _info->fields.back().templateRoot = std::type_index(typeid(U));
        _info->fields.back().templateRootAccepts = [](const hk::Component& c) { return dynamic_cast<const U*>(&c) != nullptr; };
        return *this;
    }
    /// Inherit the fields, operations and events registered for B.
    template <class B>
    ComponentType& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        _info->base = typeid(B);
        return *this;
    }
    /// A member function with no argument or one int, float, bool or string; any result is ignored.
    template <class C, class R, class... A>
    ComponentType& Operation(std::string name, R (C::*fn)(A...)) {
        return AddMember<C, A...>(std::move(name), fn);
    }
    template <class C, class R, class... A>
    ComponentType& Operation(std::string name, R (C::*fn)(A...) const) {
        return AddMember<C, A...>(std::move(name), fn);
    }
    /// A class-wide function, bound without a target object.
    template <class R, class... A>
    ComponentType& Operation(std::string name, R (*fn)(A...)) {
        _info->operations.push_back({std::move(name), detail::ArgKindOfPack<A...>(), true,
                                     [fn](void*, const OperationArg& a) { detail::CallWith<A...>(fn, a); }});
        return *this;
    }
    /// A Signal<>, Signal<float>, Signal<bool>, Signal<int> or Signal<std::string> member that data can bind to.
    template <class C, class... A>
    ComponentType& Event(std::string name, Signal<A...> C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        _info->events.push_back(
            {std::move(name), detail::ArgKindOfPack<A...>(),
             [member](hk::Component& c, std::function<void(const OperationArg&)> handler) {
                 (static_cast<T&>(c).*member).Add([handler = std::move(handler)](A... a) {
                     handler(detail::PackArg<A...>(a...));
                 });
             }});
        return *this;
    }

private:
    template <class C, class... A, class F>
    ComponentType& AddMember(std::string name, F fn) {
        static_assert(std::is_base_of_v<C, T>);
        _info->operations.push_back({std::move(name), detail::ArgKindOfPack<A...>(), false,
                                     [fn](void* self, const OperationArg& a) {
                                         T* t = static_cast<T*>(static_cast<hk::Component*>(self));
                                         detail::CallWith<A...>([&](auto&&... v) { (t->*fn)(v...); }, a);
                                     }});
        return *this;
    }
    TypeInfo* _info;
};

/// Builder returned by TypeRegistry::Record; also describes data assets (records in their own file).
template <class T>
class RecordType {
public:
    explicit RecordType(TypeInfo& info) : _info(&info) {}

    /// A member of T; its kind follows from its C++ type.
    template <class C, class M>
    RecordType& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        _info->fields.push_back(
            MakeField(std::move(name), TypeOf<M>(), [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); }));
        return *this;
    }
    /// The field registered last may not hold less than `least` (each vector component).
    RecordType& AtLeast(float least) {
        _info->fields.back().atLeast = least;
        return *this;
    }
    /// The field registered last may not hold more than `most` (each number of it).
    RecordType& AtMost(float most) {
        _info->fields.back().atMost = most;
        return *this;
    }
    /// The template field registered last must name a template with a U on its root object.
    template <class U>
    RecordType& TemplateOf() {
        _info->fields.back().templateRoot = std::type_index(typeid(U));
        _info->fields.back().templateRootAccepts = [](const hk::Component& c) { return dynamic_cast<const U*>(&c) != nullptr; };
        return *this;
    }
    /// The field registered last must pass `check`, which says why a value does not.
    RecordType& Check(std::function<std::string(const nlohmann::json&)> check) {
        _info->fields.back().check = std::move(check);
        return *this;
    }
    /// Runs on each loaded instance once its fields are read, e.g. to store a hash of a name.
    template <class C>
    RecordType& AfterLoad(void (C::*fn)()) {
        _info->afterLoad = [fn](void* self) { (static_cast<T*>(self)->*fn)(); };
        return *this;
    }

private:
    TypeInfo* _info;
};

/// Builder returned by TypeRegistry::Enum.
template <class E>
class EnumType {
public:
    explicit EnumType(EnumInfo& info) : _info(&info) {}
    /// One member: the name the data writes and its value.
    EnumType& Value(std::string name, E value) {
        _info->members.emplace_back(std::move(name), static_cast<int64_t>(value));
        return *this;
    }

private:
    EnumInfo* _info;
};

/// Builder returned by TypeRegistry::Class.
class ClassType {
public:
    explicit ClassType(TypeInfo& info) : _info(&info) {}
    /// A static function with no argument or one int, float, bool or string.
    template <class R, class... A>
    ClassType& Operation(std::string name, R (*fn)(A...)) {
        _info->operations.push_back({std::move(name), detail::ArgKindOfPack<A...>(), true,
                                     [fn](void*, const OperationArg& a) { detail::CallWith<A...>(fn, a); }});
        return *this;
    }

private:
    TypeInfo* _info;
};

template <class T>
ComponentType<T> TypeRegistry::Component(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->role = TypeInfo::Role::Component;
    info->isInstance = [](const hk::Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info->add = [](GameObject& go) -> hk::Component* { return go.AddComponent<T>(); };
        info->make = [] { return std::unique_ptr<hk::Component>(std::make_unique<T>()); };
    }
    return ComponentType<T>(Put(std::move(info)));
}

template <class T>
RecordType<T> TypeRegistry::Record(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->role = TypeInfo::Role::Record;
    info->makeRecord = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    return RecordType<T>(Put(std::move(info)));
}

template <class E>
EnumType<E> TypeRegistry::Enum(std::string name) {
    static_assert(std::is_enum_v<E>);
    auto info = std::make_unique<EnumInfo>();
    info->name = std::move(name);
    info->type = typeid(E);
    return EnumType<E>(PutEnum(std::move(info)));
}

}  // namespace hk
