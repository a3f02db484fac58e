/*
 * Keeps the descriptions of C++ types and enums that the builders fill in, and answers lookups by
 * data name or C++ type. Put stores an entry before its builder adds fields, operations and
 * events, so an entry can be found while still incomplete. Bases and field types are held as type
 * indexes and resolved at lookup, so a subclass may be registered before its base; Verify reports
 * what does not resolve. A replaced entry stays owned but leaves the indexes.
 */
#include "platform/data/type_registry.h"

#include <fmt/format.h>

#include <algorithm>

namespace hk {

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

ClassType TypeRegistry::Class(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->role = TypeInfo::Role::Class;
    return ClassType(Put(std::move(info)));
}

// Takes ownership. The TypeInfo sits on the heap, so the returned reference survives growth of
// `_types`.
TypeInfo& TypeRegistry::Put(std::unique_ptr<TypeInfo> info) {
    TypeInfo* raw = info.get();
    if (auto it = _byName.find(raw->name); it != _byName.end()) {
        TypeInfo* old = it->second;
        // The type may since belong to another name: register A for X, then B for X, then A for Y.
        // X now leads to B and must stay when the old A goes.
        if (auto t = _byType.find(old->type); t != _byType.end() && t->second == old) _byType.erase(t);
        _probes.erase(old);
        // Kept alive: builders and other registrations may still point at it.
    }
    _types.push_back(std::move(info));
    _byName[raw->name] = raw;
    // Class entries share typeid(void), so indexing them by type would make them overwrite one
    // another.
    if (raw->role != TypeInfo::Role::Class) _byType[raw->type] = raw;
    return *raw;
}

EnumInfo& TypeRegistry::PutEnum(std::unique_ptr<EnumInfo> info) {
    EnumInfo* raw = info.get();
    _enums.push_back(std::move(info));
    // Indexed by type alone: registering the same enum again redirects lookups to the new entry,
    // while the older one stays owned for its builder.
    _enumByType[raw->type] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::FindByName(std::string_view name) const {
    auto it = _byName.find(std::string(name));
    return it == _byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::types() const {
    std::vector<const TypeInfo*> out;
    // `_types` also holds replaced entries; one is current if its name still leads to that same
    // pointer.
    for (const auto& t : _types)
        if (const auto it = _byName.find(t->name); it != _byName.end() && it->second == t.get()) out.push_back(t.get());
    return out;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = _enumByType.find(type);
    return it == _enumByType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindFor(const hk::Component& component) const {
    // typeid of a polymorphic reference gives the object's dynamic class, so an unregistered
    // subclass of a registered component yields null, not its base.
    const TypeInfo* t = Find(typeid(component));
    return t && t->role == TypeInfo::Role::Component ? t : nullptr;
}

namespace {

// Walks a type and its bases, stopping at an unregistered base or a cycle.
template <class F>
void ForEachInChain(const TypeRegistry& r, const TypeInfo& type, F&& f) {
    // Collected from derived to base, then visited backwards: Sword with base BaseEntity gives
    // [Sword, BaseEntity], and `f` sees BaseEntity first.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t && std::find(chain.begin(), chain.end(), t) == chain.end();
         t = t->base ? r.Find(*t->base) : nullptr)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) f(**it);
}

}  // namespace

std::vector<const FieldInfo*> TypeRegistry::FieldsOf(const TypeInfo& type) const {
    // The pointers lead into the types' own `fields` vectors, so adding a field through a builder
    // can invalidate them. A name registered in both base and subclass appears twice.
    std::vector<const FieldInfo*> out;
    ForEachInChain(*this, type, [&](const TypeInfo& t) {
        for (const FieldInfo& f : t.fields) out.push_back(&f);
    });
    return out;
}

namespace {

// The last of `list` named `name` in the most derived type that has one, walking up from
// `type` without building the chain (a clone looks up every field it sets). A chain that loops
// is walked a bounded number of steps.
template <class Info, class List>
const Info* FindUpChain(const TypeRegistry& r, const TypeInfo& type, std::string_view name, List TypeInfo::*list) {
    int steps = 64;
    for (const TypeInfo* t = &type; t && steps-- > 0; t = t->base ? r.Find(*t->base) : nullptr) {
        const Info* found = nullptr;
        for (const Info& i : t->*list)
            if (i.name == name) found = &i;  // the later registration wins
        // Stopping here lets a subclass hide its base's entry of the same name.
        if (found) return found;
    }
    return nullptr;
}

}  // namespace

const FieldInfo* TypeRegistry::FindField(const TypeInfo& type, std::string_view name) const {
    return FindUpChain<FieldInfo>(*this, type, name, &TypeInfo::fields);
}

const OperationInfo* TypeRegistry::FindOperation(const TypeInfo& type, std::string_view name) const {
    return FindUpChain<OperationInfo>(*this, type, name, &TypeInfo::operations);
}

const EventInfo* TypeRegistry::FindEvent(const TypeInfo& type, std::string_view name) const {
    return FindUpChain<EventInfo>(*this, type, name, &TypeInfo::events);
}

const hk::Component* TypeRegistry::Probe(const TypeInfo& type) const {
    // `make` is empty for records, classes and components that are abstract or not
    // default-constructible.
    if (!type.make) return nullptr;
    auto& slot = _probes[&type];
    if (!slot) slot = type.make();
    return slot.get();
}

namespace {

bool VerifyFieldType(const TypeRegistry& r, const FieldType& t, std::string& missing) {
    switch (t.kind) {
        case FieldKind::List:
            // Recurses down to the innermost element, so a list of lists of an enum is checked by
            // that enum.
            return VerifyFieldType(r, *t.element, missing);
        case FieldKind::Enum:
            if (r.FindEnum(t.type)) return true;
            missing = fmt::format("enum {} is not registered", t.type.name());
            return false;
        case FieldKind::Record:
            // A type registered as a component does not count as a record, so the role is checked
            // too.
            if (const TypeInfo* info = r.Find(t.type); info && info->role == TypeInfo::Role::Record) return true;
            missing = fmt::format("record {} is not registered", t.type.name());
            return false;
        default:
            return true;
    }
}

}  // namespace

bool TypeRegistry::Verify(std::string& error) const {
    // The map is unordered, so with several problems it is not fixed which one gets reported.
    // Replaced registrations are not in it and go unchecked.
    for (const auto& [name, info] : _byName) {
        if (info->base && !Find(*info->base)) {
            error = fmt::format("{}: its base class is not registered", name);
            return false;
        }
        for (const FieldInfo& f : info->fields) {
            std::string missing;
            if (!VerifyFieldType(*this, *f.type, missing)) {
                error = fmt::format("{}.{}: {}", name, f.name, missing);
                return false;
            }
        }
    }
    return true;
}

}  // namespace hk
