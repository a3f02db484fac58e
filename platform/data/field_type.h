#pragma once
// How one C++ value type maps to level data. TypeOf<T>() builds the description once
// per type from the member's declared type, so registering a field needs no kind tag.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/core/color.h"
#include "platform/data/template_ref.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace hk {

enum class FieldKind : uint8_t {
    Int,
    Float,
    Bool,
    String,
    Vec2,
    Vec3,
    Color,
    Enum,          // by member name; the enum is registered with TypeRegistry::Enum
    List,          // std::vector of any kind but bool
    ObjectRef,     // Ref<GameObject>, by object id
    ComponentRef,  // Ref<C>, by object id: the first component on it that is a C
    TemplateRef,   // by template path
    AssetRef,      // AssetRef<A>, by asset path
    Record,        // a plain struct registered with TypeRegistry::Record
};

/// Type-erased access to a value of one C++ type. The function pointers a kind does not use are null.
struct FieldType {
    FieldKind kind = FieldKind::Int;
    std::type_index type = typeid(void);  // the enum, record, referenced class or asset class
    const FieldType* element = nullptr;   // List only

    size_t (*listSize)(const void*) = nullptr;
    void (*listResize)(void*, size_t) = nullptr;
    void* (*listAt)(void*, size_t) = nullptr;

    int64_t (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, int64_t) = nullptr;

    Object* (*refGet)(const void*) = nullptr;
    bool (*refAccepts)(const Object&) = nullptr;  // the target is of the referenced class
    void (*refSet)(void*, Object*) = nullptr;

    const std::string& (*assetPath)(const void*) = nullptr;
    void (*assetSet)(void*, std::string, std::shared_ptr<void>) = nullptr;
};

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type { using Asset = T; };

template <class T>
FieldType BuildFieldType();

}  // namespace detail

/// The description of T, built on first use and kept for the program's life.
template <class T>
const FieldType& TypeOf() {
    static const FieldType type = detail::BuildFieldType<T>();
    return type;
}

namespace detail {

template <class T>
FieldType BuildFieldType() {
    FieldType t;
    t.type = typeid(T);
    if constexpr (std::is_same_v<T, int>) {
        t.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<T, float>) {
        t.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, bool>) {
        t.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<T, std::string>) {
        t.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        t.kind = FieldKind::Vec2;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        t.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<T, Color>) {
        t.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
        t.kind = FieldKind::TemplateRef;
    } else if constexpr (std::is_enum_v<T>) {
        t.kind = FieldKind::Enum;
        t.enumGet = [](const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); };
        t.enumSet = [](void* p, int64_t v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        static_assert(!std::is_same_v<E, bool>, "std::vector<bool> has no element addresses; use std::vector<int>");
        t.kind = FieldKind::List;
        t.element = &TypeOf<E>();
        t.listSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
        t.listResize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        t.listAt = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
    } else if constexpr (IsRef<T>::value) {
        using C = typename IsRef<T>::Target;
        t.kind = std::is_same_v<C, GameObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
        t.type = typeid(C);
        t.refGet = [](const void* p) -> Object* {
            C* c = static_cast<const T*>(p)->get();
            if constexpr (std::is_base_of_v<Object, C>) return c;
            else return dynamic_cast<Object*>(c);
        };
        t.refAccepts = [](const Object& o) { return dynamic_cast<const C*>(&o) != nullptr; };
        t.refSet = [](void* p, Object* o) { *static_cast<T*>(p) = T(o ? dynamic_cast<C*>(o) : nullptr); };
    } else if constexpr (IsAssetRef<T>::value) {
        using A = typename IsAssetRef<T>::Asset;
        t.kind = FieldKind::AssetRef;
        t.type = typeid(A);
        t.assetPath = [](const void* p) -> const std::string& { return static_cast<const T*>(p)->path(); };
        t.assetSet = [](void* p, std::string path, std::shared_ptr<void> asset) {
            *static_cast<T*>(p) = T(std::move(path), std::static_pointer_cast<A>(std::move(asset)));
        };
    } else {
        static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                      "level data fields are int, float, bool, std::string, Vec2, Vec3, Color, enums, "
                      "std::vector, Ref, TemplateRef, AssetRef or registered records");
        t.kind = FieldKind::Record;
    }
    return t;
}

}  // namespace detail
}  // namespace hk
