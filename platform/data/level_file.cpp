/*
 * Turns level file text into a flat list of object declarations, checks it, and builds live
 * objects from it. Parse reads the structure and leaves component fields as pointers into the kept
 * JSON; it must succeed before Validate or Instantiate, which use the registry it stores. Those
 * two share ApplyComponent and Binder: Validate passes no component, so values are only checked,
 * while Instantiate passes the live ones. Inside, errors travel as DataError; Parse and Validate
 * turn them into `error`, and Instantiate logs them.
 */
#include "platform/data/level_file.h"

#include "platform/core/engine.h"
#include "platform/data/asset_library_state.h"
#include "platform/log/log.h"
#include "platform/data/field_codec.h"
#include "platform/data/json_text.h"
#include "platform/data/template.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <climits>

namespace hk {

using nlohmann::json;

// Owns the parsed document. Each ComponentDecl::node points into it, so `doc` must stay unchanged
// and alive for as long as the declarations are used.
struct LevelFile::Json {
    json doc;
};

namespace {

// Undoes the type erasure of ComponentDecl::node, which StructureReader::Component sets to a json
// inside the kept document.
const json& Node(const void* p) { return *static_cast<const json*>(p); }

// 12 and "12" name the same object, so hand-written files may use either.
std::string IdKey(const json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

// An empty JSON pointer means the whole document and is shown as "/", so the message never has a
// blank place in it.
[[noreturn]] void FailAt(const std::string& file, const std::string& pointer, const std::string& what) {
    throw DataError(fmt::format("{}: {}: {}", file, pointer.empty() ? "/" : pointer, what));
}

// Needs exactly three numbers that fit a float: [1, 2] and [1, 2, 1e39] both fail with the same
// message.
Vec3 ReadVec3(const json& v, const std::string& file, const std::string& ptr) {
    Vec3 out;
    if (!v.is_array() || v.size() != 3 || !JsonToFloat(v[0], out.x) || !JsonToFloat(v[1], out.y) ||
        !JsonToFloat(v[2], out.z))
        FailAt(file, ptr, fmt::format("expected [x, y, z], got {}", Describe(v)));
    return out;
}

// References while checking: against the objects and component types the file declares.
class DeclaredScope final : public ReferenceScope {
public:
    DeclaredScope(const LevelFile& file, const TypeRegistry& registry) : _file(file), _registry(registry) {}
    // No objects exist yet, so the output parameter is left untouched and only the answer counts.
    bool Resolve(const json& id, const FieldType& type, Object*&, std::string& why) const override {
        const int index = _file.Find(IdKey(id));
        if (index < 0) {
            why = fmt::format("no object with id {} in this file", Describe(id));
            return false;
        }
        if (type.kind == FieldKind::ObjectRef) return true;
        // Asks the registry's probe instance of each declared type, so a component of a derived
        // class also satisfies a reference to its base. Types without a probe are passed over.
        for (const auto& c : _file.objects()[static_cast<size_t>(index)].components)
            if (const Component* probe = _registry.Probe(*c.type); probe && type.refAccepts(*probe)) return true;
        why = fmt::format("object {} has no {} component", Describe(id), ClassName(_registry, type.type));
        return false;
    }

private:
    const LevelFile& _file;
    const TypeRegistry& _registry;
};

// References while instantiating: into this instance's own objects.
class LiveScope final : public ReferenceScope {
public:
    LiveScope(const LevelFile& file, const std::vector<GameObject*>& live) : _file(file), _live(live) {}
    bool Resolve(const json& id, const FieldType& type, Object*& out, std::string& why) const override {
        const int index = _file.Find(IdKey(id));
        if (index < 0) {
            why = "dangling reference";
            return false;
        }
        // `live` is parallel to objects(), so an index from Find serves for both.
        GameObject* go = _live[static_cast<size_t>(index)];
        if (type.kind == FieldKind::ObjectRef) {
            out = go;
            return true;
        }
        // The first match in component order wins: with two components of the class on one object,
        // the reference names the earlier one.
        for (const auto& c : go->components())
            if (type.refAccepts(*c)) {
                out = c.get();
                return true;
            }
        why = "no component of the referenced type";
        return false;
    }

private:
    const LevelFile& _file;
    const std::vector<GameObject*>& _live;
};

const char* ArgName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "nothing";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::Bool: return "a bool";
        case ArgKind::String: return "a string";
    }
    return "?";
}

// Reads a binding's "arg" as the kind the operation takes. `expected` ends in Fail, which throws,
// so no failed test goes on to the conversion or falls into the next case.
OperationArg ReadConstant(ArgKind kind, const json& v, const ReadContext& ctx, const std::string& ptr) {
    auto expected = [&](const char* what) {
        Fail(ctx, ptr, fmt::format("expected {}, got {}", what, Describe(v)));
    };
    switch (kind) {
        case ArgKind::None: Fail(ctx, ptr, "the operation takes no argument");
        case ArgKind::Int: {
            if (!v.is_number_integer()) expected("int");
            // The unsigned form is compared as uint64_t because 18446744073709551615 read as
            // int64_t would become -1 and pass. 3000000000 fails too, being above INT_MAX.
            const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                                     : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
            if (!fits) expected("an int");
            return v.get<int>();
        }
        case ArgKind::Float: {
            float f = 0;
            if (!JsonToFloat(v, f)) expected("float");
            return f;
        }
        case ArgKind::Bool:
            if (!v.is_boolean()) expected("bool");
            return v.get<bool>();
        case ArgKind::String:
            if (!v.is_string()) expected("string");
            return v.get<std::string>();
    }
    return {};
}

}  // namespace

LevelFile::LevelFile(std::string path, std::string displayName)
    : _path(std::move(path)), _display(std::move(displayName)), _json(std::make_unique<Json>()) {}

// Defined here because destroying the unique_ptr needs the full definition of Json.
LevelFile::~LevelFile() = default;

size_t LevelFile::rootCount() const {
    size_t n = 0;
    for (const auto& o : _objects) n += (o.parent < 0);
    return n;
}

// Expects the id in IdKey form, as Parse stores it; -1 means no object has it.
int LevelFile::Find(const std::string& id) const {
    auto it = _ids.find(id);
    return it == _ids.end() ? -1 : it->second;
}

// Collects the chain from the object up to its root, then writes it backwards. An object at place
// 2 under the first root gives the chain {object, root} and the text "/objects/0/children/2".
std::string LevelFile::PointerOf(int index) const {
    std::vector<int> chain;
    for (int i = index; i >= 0; i = _objects[static_cast<size_t>(i)].parent) chain.push_back(i);
    std::string out;
    for (size_t k = chain.size(); k-- > 0;) {
        out += k + 1 == chain.size() ? "/objects/" : "/children/";
        out += std::to_string(_objects[static_cast<size_t>(chain[k])].place);
    }
    return out;
}

namespace {

// The steps of reading one file's structure; each fails with the file and the JSON pointer.
struct StructureReader {
    // The file still being filled by Parse: lookups through it see just the objects read so far.
    const LevelFile& level;
    const std::string& file;
    const TypeRegistry& registry;

    [[noreturn]] void Fail(const std::string& at, const std::string& what) const { FailAt(file, at, what); }
    void Expect(bool ok, const std::string& at, const char* what, const json& v) const {
        if (!ok) Fail(at, fmt::format("expected {}, got {}", what, Describe(v)));
    }

    // {"objects": [...]} and nothing else.
    const json& ObjectList(const json& doc) const {
        // Unknown keys are refused before "objects" is looked for, so a misspelt "object" is
        // reported as the unknown key rather than as a missing list.
        if (!doc.is_object()) Fail("", "expected an object with \"objects\"");
        for (const auto& [key, value] : doc.items())
            if (key != "objects") Fail(PointerAppend("", key), "unknown key");
        const auto list = doc.find("objects");
        if (list == doc.end()) Fail("", "missing \"objects\"");
        Expect(list->is_array(), "/objects", "a list", *list);
        return *list;
    }

    // Parse records each id before it reads the next object, so the second use is the one that
    // fails, with the place of the first. 12 and "12" collide, as both become the key 12. The
    // empty string is refused because an empty ObjectDecl::id stands for an object without one.
    std::string Id(const json& v, const std::string& at) const {
        Expect(v.is_number_integer() || v.is_string(), at, "an int or string id", v);
        std::string id = IdKey(v);
        if (id.empty()) Fail(at, "an id may not be empty");
        if (const int other = level.Find(id); other >= 0)
            Fail(at, fmt::format("duplicate id {} (also at {})", Describe(v), level.PointerOf(other)));
        return id;
    }

    // Keys left out keep the values ObjectDecl starts with.
    void Transform(const json& v, const std::string& at, LevelFile::ObjectDecl& d) const {
        Expect(v.is_object(), at, "an object", v);
        for (const auto& [key, value] : v.items()) {
            const std::string vat = PointerAppend(at, key);
            if (key == "position") d.position = ReadVec3(value, file, vat);
            else if (key == "rotation") d.rotation = ReadVec3(value, file, vat);
            else if (key == "scale") d.scale = ReadVec3(value, file, vat);
            else Fail(vat, "unknown key");
        }
    }

    // {"type": a placeable component's name, "enabled": bool, fields...}; the fields are read later.
    LevelFile::ComponentDecl Component(const json& c, const std::string& at) const {
        LevelFile::ComponentDecl cd;
        // Kept for ApplyComponent, which reads the fields later, once every id in the file is
        // known and references can be resolved.
        cd.node = &c;
        Expect(c.is_object(), at, "an object", c);
        const std::string typeAt = PointerAppend(at, "type");
        const auto type = c.find("type");
        if (type == c.end() || !type->is_string()) Fail(typeAt, "expected the component's type name");
        cd.type = registry.FindByName(type->get<std::string>());
        if (!cd.type || cd.type->role != TypeInfo::Role::Component)
            Fail(typeAt, fmt::format("unknown component type {}", Describe(*type)));
        // Instantiate calls `add` without testing it, so a type lacking it has to be stopped here.
        if (!cd.type->add) Fail(typeAt, fmt::format("{} cannot be placed on an object", cd.type->name));
        if (const auto en = c.find("enabled"); en != c.end()) {
            Expect(en->is_boolean(), PointerAppend(at, "enabled"), "bool", *en);
            cd.enabled = en->get<bool>();
        }
        return cd;
    }

    // One object's own keys; its children, if any, are returned to be read after it.
    const json* Object(const json& node, const std::string& pointer, LevelFile::ObjectDecl& d) const {
        // Reads everything but the children, which Parse puts on its own stack. The result points
        // into the document, or is null when there is no "children" key.
        Expect(node.is_object(), pointer, "an object", node);
        const json* children = nullptr;
        for (const auto& [key, v] : node.items()) {
            const std::string at = PointerAppend(pointer, key);
            if (key == "id") {
                d.id = Id(v, at);
            } else if (key == "name") {
                Expect(v.is_string(), at, "string", v);
                d.name = v.get<std::string>();
            } else if (key == "active") {
                Expect(v.is_boolean(), at, "bool", v);
                d.active = v.get<bool>();
            } else if (key == "layer") {
                // The type test must come first: get on a non-number throws json's own exception,
                // which Parse does not catch. An unsigned value too big for int64_t turns negative
                // and fails the lower bound.
                Expect(v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31, at, "a layer 0..31", v);
                d.layer = v.get<int>();
            } else if (key == "transform") {
                Transform(v, at, d);
            } else if (key == "components") {
                Expect(v.is_array(), at, "a list", v);
                for (size_t k = 0; k < v.size(); ++k) d.components.push_back(Component(v[k], PointerAppend(at, std::to_string(k))));
            } else if (key == "children") {
                Expect(v.is_array(), at, "a list", v);
                children = &v;
            } else {
                Fail(at, "unknown key");
            }
        }
        return children;
    }
};

}  // namespace

// Call it once on a fresh LevelFile: objects and ids are appended, not cleared, and after a
// failure those read so far remain.
bool LevelFile::Parse(const std::string& text, const TypeRegistry& registry, std::string& error) {
    // Only the address is kept, so the registry must outlive this LevelFile.
    _registry = &registry;
    if (!ParseJsonText(text, _display, _json->doc, error)) return false;
    const StructureReader read{*this, _display, registry};

    // Depth first, so parents come before their children and creation follows the file.
    struct Pending {
        // `parent` is an index into _objects, or -1 for a root; `place` is the position in the
        // JSON list the node came from, which error pointers need.
        const json* node;
        int parent;
        size_t place;
    };
    try {
        const json& list = read.ObjectList(_json->doc);
        std::vector<Pending> stack;
        // Pushed backwards so that the first item is popped first. For roots A (children B, C) and
        // D, the stack starts as D, A; popping A pushes C, B on top, and the objects end up in the
        // order A, B, C, D.
        for (size_t i = list.size(); i-- > 0;) stack.push_back({&list[i], -1, i});
        while (!stack.empty()) {
            const Pending p = stack.back();
            stack.pop_back();
            // The parent is already in _objects when its child is popped, so PointerOf can walk
            // the chain.
            const std::string pointer = (p.parent < 0 ? std::string("/objects") : PointerOf(p.parent) + "/children") +
                                        "/" + std::to_string(p.place);
            ObjectDecl d;
            d.parent = p.parent;
            d.place = p.place;
            const json* children = read.Object(*p.node, pointer, d);
            // Taken before the push, so it is the slot this object is about to get; its id and its
            // children's `parent` both use it.
            const int index = static_cast<int>(_objects.size());
            if (!d.id.empty()) _ids[d.id] = index;
            _objects.push_back(std::move(d));
            // `children` points into the document, not into `d`, so it is still valid after the
            // move above.
            if (children)
                for (size_t i = children->size(); i-- > 0;) stack.push_back({&(*children)[i], index, i});
        }
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    return true;
}

namespace {

// Checks the event bindings of a component and, when there are live objects, connects them. Both
// passes run the same tests, so a binding is judged alike at check time and at creation.
struct Binder {
    const LevelFile& file;
    const TypeRegistry& registry;
    const ReadContext& ctx;
    const std::vector<GameObject*>* live;  // null while checking

    void Bind(const EventInfo& ev, const json& v, Component* widget, const std::string& ptr) const {
        if (!v.is_array()) Fail(ctx, ptr, fmt::format("expected a list of bindings, got {}", Describe(v)));
        for (size_t i = 0; i < v.size(); ++i) BindOne(ev, v[i], widget, PointerAppend(ptr, std::to_string(i)));
    }

    // One binding names a class, one of its operations, a target object unless the operation is
    // class-wide, and perhaps a constant argument. Every test comes before the null `widget`
    // return, so checking alone finds each error that connecting would.
    void BindOne(const EventInfo& ev, const json& b, Component* widget, const std::string& ptr) const {
        if (!b.is_object())
            Fail(ctx, ptr, fmt::format("expected a binding {{\"target\", \"component\", \"operation\", \"arg\"}}, got {}",
                                       Describe(b)));
        for (const auto& [key, value] : b.items())
            if (key != "target" && key != "component" && key != "operation" && key != "arg")
                Fail(ctx, PointerAppend(ptr, key), "unknown key");
        const auto cls = b.find("component");
        if (cls == b.end() || !cls->is_string()) Fail(ctx, PointerAppend(ptr, "component"), "expected a class name");
        const TypeInfo* type = registry.FindByName(cls->get<std::string>());
        // Records share the registry's names with classes but are refused as receivers.
        if (!type || type->role == TypeInfo::Role::Record)
            Fail(ctx, PointerAppend(ptr, "component"), fmt::format("unknown class {}", Describe(*cls)));
        const auto opName = b.find("operation");
        if (opName == b.end() || !opName->is_string())
            Fail(ctx, PointerAppend(ptr, "operation"), "expected an operation name");
        const OperationInfo* op = registry.FindOperation(*type, opName->get<std::string>());
        if (!op)
            Fail(ctx, PointerAppend(ptr, "operation"),
                 fmt::format("{} has no operation {}", type->name, Describe(*opName)));

        // Stays -1 for a class-wide operation, which skips the search for a receiver below.
        int target = -1;
        const auto t = b.find("target");
        if (op->classWide) {
            if (t != b.end())
                Fail(ctx, PointerAppend(ptr, "target"),
                     fmt::format("{}.{} is class-wide and takes no target", type->name, op->name));
        } else {
            if (t == b.end() || (!t->is_number_integer() && !t->is_string()))
                Fail(ctx, PointerAppend(ptr, "target"),
                     fmt::format("{}.{} needs a target object id", type->name, op->name));
            target = file.Find(IdKey(*t));
            if (target < 0) Fail(ctx, PointerAppend(ptr, "target"), fmt::format("no object with id {} in this file", Describe(*t)));
            bool found = false;
            // Tested on the declared types, so it works before any object exists. A class without
            // `isInstance` never matches here, which is why the live search below can call it
            // without a null test.
            for (const auto& c : file.objects()[static_cast<size_t>(target)].components)
                if (const Component* probe = registry.Probe(*c.type); probe && type->isInstance && type->isInstance(*probe))
                    found = true;
            if (!found)
                Fail(ctx, PointerAppend(ptr, "target"), fmt::format("object {} has no {} component", Describe(*t), type->name));
        }

        // A given "arg" is fixed now and wins over the event's value. Without one, an operation
        // that takes an argument gets what the event passes, and the kinds must be equal: an
        // operation taking a float cannot rely on an event that passes an int. An operation that
        // takes nothing gets the empty constant.
        OperationArg constant;
        bool fromEvent = false;
        if (const auto a = b.find("arg"); a != b.end()) {
            constant = ReadConstant(op->arg, *a, ctx, PointerAppend(ptr, "arg"));
        } else if (op->arg != ArgKind::None) {
            if (ev.arg != op->arg)
                Fail(ctx, ptr,
                     fmt::format("{}.{} takes {}: give \"arg\" or bind it to an event that passes one", type->name,
                                 op->name, ArgName(op->arg)));
            fromEvent = true;
        }
        // Checking ends here; `live` is null in that pass, so nothing that reads it may move above
        // this line.
        if (!widget) return;

        Ref<Component> receiver;
        // The first component that is an instance of the class receives the call, even if the
        // object has several.
        if (target >= 0)
            for (const auto& c : (*live)[static_cast<size_t>(target)]->components())
                if (type->isInstance(*c)) {
                    receiver = Ref<Component>(c.get());
                    break;
                }
        const bool classWide = op->classWide;
        // Captures copies and a weak Ref, never the binder, the JSON or the context, because the
        // handler runs long after those locals of Instantiate are gone.
        ev.connect(*widget, [receiver, classWide, call = op->call, constant = std::move(constant),
                             fromEvent](const OperationArg& value) {
            const OperationArg& arg = fromEvent ? value : constant;
            if (classWide) {
                call(nullptr, arg);
                return;
            }
            // A destroyed receiver is skipped, as with any weak reference.
            if (Component* c = receiver.get()) call(static_cast<void*>(c), arg);
        });
    }
};

// Applies one component's JSON to `c`, or only checks it when `c` is null. Each key is tried as a
// field first, then as an event, and anything else is an error. `object` is the index of the
// owner, needed for the own-object rule.
void ApplyComponent(const LevelFile::ComponentDecl& decl, int object, const std::string& pointer, Component* c,
                    const ReadContext& ctx, const Binder& binder) {
    const TypeRegistry& registry = ctx.registry;
    for (const auto& [key, value] : Node(decl.node).items()) {
        if (key == "type" || key == "enabled") continue;
        const std::string at = PointerAppend(pointer, key);
        if (const FieldInfo* f = registry.FindField(*decl.type, key)) {
            // A null destination makes ReadValue check without writing, so `access` is not called
            // when there is no component.
            ReadValue(*f->type, value, c ? f->access(static_cast<void*>(c)) : nullptr, ctx, at);
            // Must follow ReadValue, since the limits are checked on a value it has already
            // accepted.
            CheckFieldLimits(*f, value, ctx, at);
            // Compares object indexes rather than raw ids, so 12 and "12" are both caught on
            // object 12. Values that are neither integers nor strings name no object and are left
            // alone.
            if (f->notOwnObject && (value.is_number_integer() || value.is_string()) &&
                binder.file.Find(IdKey(value)) == object)
                Fail(ctx, at, fmt::format("{} may not name its own object", key));
        } else if (const EventInfo* ev = registry.FindEvent(*decl.type, key)) {
            binder.Bind(*ev, value, c, at);
        } else {
            Fail(ctx, at, fmt::format("{} has no field {}", decl.type->name, key));
        }
    }
}

}  // namespace

// A dry run over every component that creates nothing: DeclaredScope answers references from the
// declarations, and the null `live` and component keep Binder and ReadValue from writing.
bool LevelFile::Validate(AssetLibrary::State& assets, std::string& error) const {
    DeclaredScope scope(*this, *_registry);
    const ReadContext ctx{assets, *_registry, _display, &scope};
    const Binder binder{*this, *_registry, ctx, nullptr};
    try {
        for (size_t i = 0; i < _objects.size(); ++i) {
            const auto& comps = _objects[i].components;
            // Saves building the pointer text, which walks up to the root, for objects with
            // nothing to apply.
            if (comps.empty()) continue;
            const std::string at = PointerOf(static_cast<int>(i)) + "/components/";
            for (size_t k = 0; k < comps.size(); ++k) ApplyComponent(comps[k], static_cast<int>(i), at + std::to_string(k), nullptr, ctx, binder);
        }
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    return true;
}

// Works in two passes: all objects and components are created first, then fields and bindings are
// applied. Returns just the roots, in file order. `scene` is set on roots only, and only when no
// `parent` is given.
std::vector<GameObject*> LevelFile::Instantiate(AssetLibrary::State& assets, Engine& engine, std::optional<int> scene,
                                                Transform* parent, const std::pair<Vec3, Quat>* pose) const {
    std::vector<GameObject*> live(_objects.size(), nullptr);
    std::vector<GameObject*> roots;
    engine.BeginCreationBatch();
    // Nothing is read from component JSON in this pass, so a reference or binding may later name
    // an object further down the file. Parents come first in _objects, so live[d.parent] is
    // already set when a child needs it.
    for (size_t i = 0; i < _objects.size(); ++i) {
        const ObjectDecl& d = _objects[i];
        Transform* under = d.parent >= 0 ? &live[static_cast<size_t>(d.parent)]->transform() : parent;
        GameObject* go = engine.CreateObject(d.name, under);
        live[i] = go;
        if (d.parent < 0) {
            roots.push_back(go);
            if (!parent && scene) go->SetScene(*scene);
        }
        go->SetLayer(d.layer);
        Transform& t = go->transform();
        t.SetLocalPosition(d.position);
        t.SetLocalEulerAngles(d.rotation);
        t.SetLocalScale(d.scale);
        for (const ComponentDecl& c : d.components) {
            // The second pass pairs components()[k] with the k-th declaration, so each `add` has
            // to append exactly one component, in file order.
            Component* added = c.type->add(*go);
            if (!c.enabled) added->SetEnabled(false);
        }
    }

    LiveScope scope(*this, live);
    const ReadContext ctx{assets, *_registry, _display, &scope};
    const Binder binder{*this, *_registry, ctx, &live};
    // The first error ends the pass: later fields and bindings stay unapplied, but the objects
    // exist and are still returned. Catching it here also makes sure the batch gets closed.
    try {
        for (size_t i = 0; i < _objects.size(); ++i) {
            const auto& comps = _objects[i].components;
            if (comps.empty()) continue;
            const std::string at = PointerOf(static_cast<int>(i)) + "/components/";
            for (size_t k = 0; k < comps.size(); ++k)
                ApplyComponent(comps[k], static_cast<int>(i), at + std::to_string(k), live[i]->components()[k].get(), ctx,
                               binder);
        }
    } catch (const DataError& e) {
        // Checked at load; only an asset changed on disk since then gets here.
        Log::Error("{}", e.what());
    }
    // Overrides the file's position and rotation for the first root alone; its scale and any other
    // roots stay as the file sets them.
    if (pose && !roots.empty()) {
        roots.front()->transform().SetPosition(pose->first);
        roots.front()->transform().SetRotation(pose->second);
    }
    // Left until components, fields and pose are in place for the whole file, yet still inside the
    // creation batch.
    for (size_t i = 0; i < _objects.size(); ++i)
        if (!_objects[i].active) live[i]->SetActive(false);
    engine.EndCreationBatch();
    return roots;
}

}  // namespace hk
