/*
 * Converts between JSON values and C++ fields whose types are known only at run time through
 * FieldType. Reading and writing are mirrored switches on the field kind that recurse through
 * lists and nested records, with ReadValue and ReadRecord calling each other, as do WriteValue and
 * WriteRecord. A null destination turns a read into a pure check: the same tests and asset loads
 * run, but nothing is stored. Errors leave as a DataError carrying the file and a JSON pointer
 * that grows by one token per level. Nothing is kept between calls; registry, asset caches and
 * object ids come from the context.
 */
#include "platform/data/field_codec.h"

#include "platform/data/level_file.h"
#include "platform/data/template.h"

#include "platform/data/asset_library_state.h"
#include "platform/data/json_text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace hk {

using nlohmann::json;

// Applies JSON Pointer escaping in one pass, so the '~' that an escaped '/' brings in is not
// escaped again: the token "a/b~c" is appended as "/a~1b~0c".
std::string PointerAppend(const std::string& pointer, std::string_view token) {
    std::string out = pointer;
    out += '/';
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Compact one-line text for error messages. The replace handler matters because dump would
// otherwise throw on invalid UTF-8 and hide the error being reported. Text over 40 bytes is cut
// there and gets "...".
std::string Describe(const json& value) {
    std::string s = value.dump(-1, ' ', false, json::error_handler_t::replace);
    constexpr size_t kMax = 40;
    if (s.size() > kMax) s = s.substr(0, kMax) + "...";
    return s;
}

// Leaves by throwing. Callers rely on that and carry on after a failed check as if the value were
// good, for instance by using a pointer they have just tested for null.
void Fail(const ReadContext& ctx, const std::string& pointer, const std::string& what) {
    throw DataError(fmt::format("{}: {}: {}", ctx.file, pointer.empty() ? "/" : pointer, what));
}

// Registered names come first, types before enums, because those are the names used in level data.
// For other types the demangled C++ name is tried, then the raw one.
std::string ClassName(const TypeRegistry& registry, std::type_index type) {
    if (const TypeInfo* t = registry.Find(type)) return t->name;
    if (const EnumInfo* e = registry.FindEnum(type)) return e->name;
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it must be released with free, not delete.
    const std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

namespace {

[[noreturn]] void Expected(const ReadContext& ctx, const std::string& pointer, std::string_view what,
                           const json& got) {
    Fail(ctx, pointer, fmt::format("expected {}, got {}", what, Describe(got)));
}

// `out` needs room for maxCount floats. Entries past the end of the array are left alone, which
// lets a caller preset defaults, and a failure midway leaves the earlier entries overwritten.
bool ReadFloats(const json& v, size_t minCount, size_t maxCount, float* out) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!JsonToFloat(v[i], out[i])) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes '#' plus 6 or 8 hex digits and leaves `c` untouched on failure. "#FF8000" gives 255/255 =
// 1, 128/255 = about 0.502 and 0, with alpha staying at its preset 1.
bool ReadHexColor(const std::string& s, Color& c) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float ch[4] = {1, 1, 1, 1};
    // Both accepted lengths are odd, so after the '#' the digits pair up and s[i + 1] stays inside
    // the string.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    c = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// Accepts a member's exact, case-sensitive name or its integer value. A number must equal one
// member's value, so 3 is refused when only 1 and 2 are members, even if it would combine them as
// flags.
void ReadEnum(const FieldType& t, const json& v, void* dst, const ReadContext& ctx, const std::string& ptr) {
    const EnumInfo* e = ctx.registry.FindEnum(t.type);
    if (!e) Fail(ctx, ptr, fmt::format("enum {} is not registered", t.type.name()));
    if (v.is_string()) {
        const auto& name = v.get_ref<const std::string&>();
        for (const auto& [member, value] : e->members)
            if (member == name) {
                if (dst) t.enumSet(dst, value);
                return;
            }
        Fail(ctx, ptr, fmt::format("{} has no member {}", e->name, Describe(v)));
    }
    if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        for (const auto& m : e->members)
            if (m.second == n) {
                if (dst) t.enumSet(dst, n);
                return;
            }
        Fail(ctx, ptr, fmt::format("{} has no member of value {}", e->name, n));
    }
    Expected(ctx, ptr, fmt::format("a member name of {}", e->name), v);
}

}  // namespace

// Each case checks before it stores, so a refused scalar leaves its field unchanged. A list or
// record that fails partway keeps the elements or fields already written.
void ReadValue(const FieldType& t, const json& v, void* dst, const ReadContext& ctx, const std::string& ptr) {
    switch (t.kind) {
        case FieldKind::Int: {
            // The test is on the JSON number type, so 3 is accepted and 3.0 is not.
            if (!v.is_number_integer()) Expected(ctx, ptr, "int", v);
            // Unsigned values are compared as unsigned, because reading 18446744073709551615 as
            // int64_t would wrap to -1 and pass the range test.
            const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                                     : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX;
            if (!fits) Fail(ctx, ptr, fmt::format("{} does not fit an int", Describe(v)));
            if (dst) *static_cast<int*>(dst) = v.get<int>();
            return;
        }
        case FieldKind::Float: {
            float f = 0;
            if (!JsonToFloat(v, f)) Expected(ctx, ptr, "float", v);
            if (dst) *static_cast<float*>(dst) = f;
            return;
        }
        case FieldKind::Bool:
            if (!v.is_boolean()) Expected(ctx, ptr, "bool", v);
            if (dst) *static_cast<bool*>(dst) = v.get<bool>();
            return;
        case FieldKind::String:
            if (!v.is_string()) Expected(ctx, ptr, "string", v);
            if (dst) *static_cast<std::string*>(dst) = v.get<std::string>();
            return;
        case FieldKind::Vec2: {
            float f[2];
            if (!ReadFloats(v, 2, 2, f)) Expected(ctx, ptr, "[x, y]", v);
            if (dst) *static_cast<Vec2*>(dst) = Vec2(f[0], f[1]);
            return;
        }
        case FieldKind::Vec3: {
            float f[3];
            if (!ReadFloats(v, 3, 3, f)) Expected(ctx, ptr, "[x, y, z]", v);
            if (dst) *static_cast<Vec3*>(dst) = Vec3(f[0], f[1], f[2]);
            return;
        }
        case FieldKind::Color: {
            Color c;
            float f[4] = {1, 1, 1, 1};
            // A string must be a hex colour; everything else must be an array of three or four
            // numbers. With three, f[3] keeps its preset 1, so [1, 0, 0] is opaque red.
            if (v.is_string() ? !ReadHexColor(v.get<std::string>(), c) : !ReadFloats(v, 3, 4, f))
                Expected(ctx, ptr, "a colour [r, g, b, a] or \"#RRGGBBAA\"", v);
            if (!v.is_string()) c = {f[0], f[1], f[2], f[3]};
            if (dst) *static_cast<Color*>(dst) = c;
            return;
        }
        case FieldKind::Enum:
            ReadEnum(t, v, dst, ctx, ptr);
            return;
        case FieldKind::List: {
            if (!v.is_array()) Expected(ctx, ptr, "a list", v);
            // Sized before the loop so that listAt has an element for every index. When only
            // checking, each element is read with a null destination as well.
            if (dst) t.listResize(dst, v.size());
            for (size_t i = 0; i < v.size(); ++i)
                ReadValue(*t.element, v[i], dst ? t.listAt(dst, i) : nullptr, ctx, PointerAppend(ptr, std::to_string(i)));
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            Object* target = nullptr;
            // Null skips the resolver, so a null reference is valid even where ctx.refs is absent;
            // any id there is an error.
            if (!v.is_null()) {
                if (!v.is_number_integer() && !v.is_string()) Expected(ctx, ptr, "an object id or null", v);
                if (!ctx.refs) Fail(ctx, ptr, "object references are only allowed in scenes and templates");
                std::string why;
                if (!ctx.refs->Resolve(v, t, target, why)) Fail(ctx, ptr, why);
            }
            if (dst) t.refSet(dst, target);
            return;
        }
        case FieldKind::TemplateRef: {
            TemplateRef ref;
            if (!v.is_null()) {
                if (!v.is_string()) Expected(ctx, ptr, "a template path or null", v);
                std::string error;
                // Runs even without a destination, so checking a file also checks the templates it
                // names.
                ref = ctx.assets.LoadTemplate(v.get<std::string>(), error);
                if (!error.empty()) Fail(ctx, ptr, error);
            }
            if (dst) *static_cast<TemplateRef*>(dst) = std::move(ref);
            return;
        }
        case FieldKind::AssetRef: {
            std::string path;
            std::shared_ptr<void> asset;
            if (!v.is_null()) {
                if (!v.is_string()) Expected(ctx, ptr, "an asset path or null", v);
                path = v.get<std::string>();
                std::string error;
                asset = ctx.assets.LoadAsset(t.type, path, error);
                // Failure is judged by the error text, not by a null asset: null with no error is
                // a valid result when no loader is set for the type.
                if (!error.empty()) Fail(ctx, ptr, error);
            }
            if (dst) t.assetSet(dst, std::move(path), std::move(asset));
            return;
        }
        case FieldKind::Record: {
            const TypeInfo* r = ctx.registry.Find(t.type);
            if (!r || r->role != TypeInfo::Role::Record)
                Fail(ctx, ptr, fmt::format("record {} is not registered", t.type.name()));
            if (!v.is_object()) Expected(ctx, ptr, fmt::format("a {} record", r->name), v);
            ReadRecord(*r, v, dst, ctx, ptr);
            return;
        }
    }
}

namespace {

// Whether any number in `v` (through arrays) breaks `bad`.
template <class Bad>
bool AnyNumber(const json& v, const Bad& bad) {
    if (v.is_array()) {
        for (const json& n : v)
            if (AnyNumber(n, bad)) return true;
        return false;
    }
    // A value that JsonToFloat rejects counts as within the limit; whether a number was required
    // is ReadValue's concern.
    float f = 0;
    return JsonToFloat(v, f) && bad(f);
}

}  // namespace

// Tests the JSON rather than the stored field, so limits also hold when there is no destination.
// Bounds are inclusive and apply to each number of an array: with atLeast 0, [1, 0, 3] passes and
// [1, -2, 3] fails.
void CheckFieldLimits(const FieldInfo& field, const json& v, const ReadContext& ctx, const std::string& ptr) {
    if (field.atLeast && AnyNumber(v, [least = *field.atLeast](float f) { return f < least; }))
        Fail(ctx, ptr, fmt::format("expected {} {}, got {}", v.is_array() ? "components of at least" : "at least",
                                   *field.atLeast, Describe(v)));
    if (field.within && AnyNumber(v, [limit = *field.within](float f) { return std::fabs(f) > limit; }))
        Fail(ctx, ptr, fmt::format("expected {} -{:.0f} to {:.0f}, got {}", v.is_array() ? "components from" : "from",
                                   *field.within, *field.within, Describe(v)));
    if (field.atMost && AnyNumber(v, [most = *field.atMost](float f) { return f > most; }))
        Fail(ctx, ptr, fmt::format("expected {} {}, got {}", v.is_array() ? "numbers of at most" : "at most", *field.atMost,
                                   Describe(v)));
    // A template field that asks for a kind of template: its root object must carry that component.
    if (field.templateRoot && field.templateRootAccepts && v.is_string()) {
        std::string error;
        // ReadRecord calls this after ReadValue has loaded the same path, and a load error would
        // have thrown there, so `error` is not examined again.
        const TemplateRef ref = ctx.assets.LoadTemplate(v.get<std::string>(), error);
        bool has = false;
        // The emptiness test guards front(). Only the first object's declared components are
        // asked, through a probe instance of each type, so a matching component on a child does
        // not count.
        if (const Template* t = ref.get(); t && !t->file().objects().empty())
            for (const LevelFile::ComponentDecl& c : t->file().objects().front().components)
                if (const Component* probe = ctx.registry.Probe(*c.type); probe && field.templateRootAccepts(*probe)) has = true;
        if (ref && !has)
            Fail(ctx, ptr, fmt::format("expected a template with a {} on its root object, got {}",
                                       ClassName(ctx.registry, *field.templateRoot), v.get<std::string>()));
    }
    // The custom check runs last, on a value that has passed the limits above. It returns the
    // reason for refusal, or an empty string to accept.
    if (field.check)
        if (const std::string why = field.check(v); !why.empty()) Fail(ctx, ptr, why);
}

// Driven by the keys present in the JSON: fields not mentioned keep what `dst` already holds, and
// an unknown key is an error, which catches misspellings. Keys in `reserved` are passed over. The
// json type sorts its keys, so fields are read in key order, not file order.
void ReadRecord(const TypeInfo& record, const json& object, void* dst, const ReadContext& ctx,
                const std::string& ptr, std::initializer_list<std::string_view> reserved) {
    for (const auto& [key, value] : object.items()) {
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        const FieldInfo* f = ctx.registry.FindField(record, key);
        const std::string at = PointerAppend(ptr, key);
        if (!f) Fail(ctx, at, fmt::format("{} has no field {}", record.name, key));
        ReadValue(*f->type, value, dst ? f->access(dst) : nullptr, ctx, at);
        CheckFieldLimits(*f, value, ctx, at);
    }
    // Runs once all the given fields are stored, and never in a pure check, which has no object to
    // finish. A nested record's hook runs before that of the record holding it.
    if (dst && record.afterLoad) record.afterLoad(dst);
}

json WriteValue(const FieldType& t, const void* src, const WriteContext& ctx) {
    switch (t.kind) {
        case FieldKind::Int: return *static_cast<const int*>(src);
        // The float widens to double, so 0.1f is dumped as 0.10000000149011612, which narrows back
        // to the same float.
        case FieldKind::Float: return *static_cast<const float*>(src);
        case FieldKind::Bool: return *static_cast<const bool*>(src);
        case FieldKind::String: return *static_cast<const std::string*>(src);
        case FieldKind::Vec2: {
            const Vec2 v = *static_cast<const Vec2*>(src);
            return json::array({v.x, v.y});
        }
        case FieldKind::Vec3: {
            const Vec3 v = *static_cast<const Vec3*>(src);
            return json::array({v.x, v.y, v.z});
        }
        // Written as four numbers whatever form was read, so "#FF0000" comes back as [1, 0, 0, 1].
        case FieldKind::Color: {
            const Color c = *static_cast<const Color*>(src);
            return json::array({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Enum: {
            // The first member with this value supplies the name, so of two members sharing a
            // value the earlier one is written. A value without a member is written as a plain
            // number.
            const int64_t n = t.enumGet(src);
            if (const EnumInfo* e = ctx.registry.FindEnum(t.type))
                for (const auto& [name, value] : e->members)
                    if (value == n) return name;
            return n;
        }
        case FieldKind::List: {
            json out = json::array();
            void* list = const_cast<void*>(src);  // listAt only reads here
            for (size_t i = 0, n = t.listSize(src); i < n; ++i)
                out.push_back(WriteValue(*t.element, t.listAt(list, i), ctx));
            return out;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            const Object* target = t.refGet(src);
            // idOf is asked only about real targets; an unset reference becomes null, which
            // ReadValue accepts.
            return target ? ctx.idOf(target) : json(nullptr);
        }
        case FieldKind::TemplateRef: {
            const auto& ref = *static_cast<const TemplateRef*>(src);
            return ref ? json(ref.path()) : json(nullptr);
        }
        case FieldKind::AssetRef: {
            // Goes by the path, not the loaded asset, so a field whose asset had no loader still
            // keeps its path in the output.
            const std::string& path = t.assetPath(src);
            return path.empty() ? json(nullptr) : json(path);
        }
        case FieldKind::Record: {
            json out = json::object();
            if (const TypeInfo* r = ctx.registry.Find(t.type)) WriteRecord(*r, src, ctx, out);
            return out;
        }
    }
    return nullptr;
}

// Adds to `out` instead of replacing it, so keys the caller has already set survive unless a field
// has the same name. Every field from FieldsOf is written, including those still at their
// defaults.
void WriteRecord(const TypeInfo& record, const void* src, const WriteContext& ctx, json& out) {
    void* self = const_cast<void*>(src);  // the accessors only locate members
    for (const FieldInfo* f : ctx.registry.FieldsOf(record)) out[f->name] = WriteValue(*f->type, f->access(self), ctx);
}

}  // namespace hk
