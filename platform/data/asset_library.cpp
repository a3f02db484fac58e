/*
 * Turns paths relative to the asset folder into shared templates, scenes and assets, each cached
 * under its normalized path. A load first normalizes the path as text, then looks in the cache,
 * and goes to the disk only on a miss: Resolve checks the file, then it is read, parsed and
 * checked. The public load methods clear the error text and hand over to State, which is also what
 * level files are validated and instantiated against. Failures come back as an empty result with
 * the error filled in.
 */
#include "platform/data/asset_library.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library_state.h"
#include "platform/data/field_codec.h"
#include "platform/data/json_text.h"
#include "platform/data/level_file.h"

#include <fmt/format.h>
#include "platform/settings/atomic_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace hk {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Lexically inside: no ".." climbs out and the path is not the folder itself.
bool StaysInside(const fs::path& relative) {
    // Expects a path in normal form, where any ".." that is left stands at the front: "a/../../b"
    // has become "../b", so the first part decides. An empty path, which lexically_relative gives
    // when two paths cannot be related, counts as outside.
    if (relative.empty() || relative == ".") return false;
    return *relative.begin() != "..";
}

// Data assets may name each other (an animation's exit animation), and shared ownership
// would keep such rings alive forever.
void CutLinks(const TypeRegistry& registry, const FieldType& type, void* value) {
    switch (type.kind) {
        case FieldKind::AssetRef:
            // Passes the path the reference already had, so only the pointer is dropped.
            type.assetSet(value, type.assetPath(value), nullptr);
            return;
        case FieldKind::List:
            for (size_t i = 0, n = type.listSize(value); i < n; ++i) CutLinks(registry, *type.element, type.listAt(value, i));
            return;
        case FieldKind::Record:
            // A record type the registry does not know is skipped, since its fields cannot be
            // listed.
            if (const TypeInfo* r = registry.Find(type.type))
                for (const FieldInfo* f : registry.FieldsOf(*r)) CutLinks(registry, *f->type, f->access(value));
            return;
        default:
            return;
    }
}

}  // namespace

namespace {

// Relative and in normal form already (folders and a name, none empty, "." or ".."): the usual
// path, looked up again by every clone, needs no trip through fs::path.
bool AlreadyNormal(std::string_view p) {
    // Looks at one part between slashes per turn. "/a", "a//b" and "a/" each yield an empty part
    // and return false, which only sends them the slower way through fs::path.
    for (size_t start = 0;;) {
        const size_t end = std::min(p.find('/', start), p.size());
        const std::string_view part = p.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == p.size()) return true;
        start = end + 1;
    }
}

}  // namespace

// Works on the text alone and never touches the disk, so a cache lookup can follow it directly.
// The result is the cache key: "a/../b.json" and "b.json" both become "b.json" and share one
// entry.
bool AssetLibrary::State::Normalize(std::string_view relative, std::string& normal, std::string& error) const {
    if (relative.empty()) {
        error = "empty asset path";
        return false;
    }
    // A backslash separates folders on Windows but is an ordinary character in a name elsewhere,
    // so the same path would name different files.
    if (relative.find('\\') != std::string_view::npos) {
        error = fmt::format("asset path \"{}\" must use / between folders", relative);
        return false;
    }
    if (AlreadyNormal(relative)) {
        normal.assign(relative);
        return true;
    }
    const fs::path p{std::string(relative)};
    // Must come before any join with the root: fs::path's operator/ drops the left side when the
    // right side is absolute.
    if (p.has_root_name() || p.has_root_directory()) {
        error = fmt::format("asset path \"{}\" must be relative to the asset folder", relative);
        return false;
    }
    const fs::path n = p.lexically_normal();
    if (!StaysInside(n)) {
        error = fmt::format("asset path \"{}\" leaves the asset folder", relative);
        return false;
    }
    normal = n.generic_string();
    return true;
}

// Adds the disk checks to Normalize: the file exists, its real location is inside the root, and it
// is not a folder. The file handed back is root plus normal path, not the link-free form used for
// the check.
bool AssetLibrary::State::Resolve(std::string_view relative, std::string& normal, fs::path& file,
                                  std::string& error) const {
    if (!Normalize(relative, normal, error)) return false;
    file = root / normal;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        error = fmt::format("asset \"{}\" not found", relative);
        return false;
    }
    // A link inside the folder may still point out of it.
    const fs::path real = fs::weakly_canonical(file, ec);
    if (ec || !StaysInside(real.lexically_relative(canonicalRoot))) {
        error = fmt::format("asset path \"{}\" leaves the asset folder", relative);
        return false;
    }
    if (fs::is_directory(real, ec)) {
        error = fmt::format("asset path \"{}\" names a folder", relative);
        return false;
    }
    return true;
}

std::string AssetLibrary::State::DisplayName(std::string_view relative) const {
    fs::path r = root.lexically_normal();
    // A root written "data/" has an empty filename; its parent_path is "data", so "a.json" is
    // shown as "data/a.json" with or without the final slash.
    if (r.filename().empty()) r = r.parent_path();
    return (r.filename() / std::string(relative)).generic_string();
}

bool AssetLibrary::State::ReadFile(const fs::path& file, std::string& text, std::string& error) const {
    // A regular file only: a FIFO or a device in the folder would hold the start for good.
    std::string why;
    // The size limit applies to data assets too, as they are read through this same method.
    if (ReadRegularFile(file, text, why, kMaxLevelFileBytes) == FileReadResult::Ok) return true;
    error = fmt::format("cannot read {}{}", file.generic_string(), why.empty() ? "" : " (" + why + ")");
    return false;
}

// Parses without validating. Callers run Validate themselves, because a template has to be in the
// cache before that and a scene must not be.
std::shared_ptr<LevelFile> AssetLibrary::State::ParseLevelFile(const std::string& normal, const fs::path& file,
                                                               bool isTemplate, std::string& error) const {
    std::string text;
    if (!ReadFile(file, text, error)) return nullptr;
    auto level = std::make_shared<LevelFile>(normal, DisplayName(normal));
    if (!level->Parse(text, *registry, error)) return nullptr;
    if (isTemplate && level->rootCount() != 1) {
        error = fmt::format("{}: /objects: a template has exactly one root object, not {}", level->displayName(),
                            level->rootCount());
        return nullptr;
    }
    return level;
}

TemplateRef AssetLibrary::State::LoadTemplate(std::string_view path, std::string& error) {
    // The cache comes first: clones resolve their paths again, and must not touch the disk.
    std::string normal;
    fs::path file;
    if (!Normalize(path, normal, error)) return {};
    // A hit is returned without asking whether the file still exists.
    if (auto it = templates.find(normal); it != templates.end()) return TemplateRef(it->second);
    if (!Resolve(path, normal, file, error)) return {};
    auto level = ParseLevelFile(normal, file, true, error);
    if (!level) return {};
    auto t = std::make_shared<const Template>(normal, level, self);
    // Cached before validation, so a lookup of the same path while Validate runs finds this entry
    // instead of parsing the file again. A failed validation takes it out again.
    templates[normal] = t;
    if (!level->Validate(*this, error)) {
        templates.erase(normal);
        return {};
    }
    return TemplateRef(t);
}

std::shared_ptr<const LevelFile> AssetLibrary::State::LoadScene(std::string_view path, std::string& error) {
    std::string normal;
    fs::path file;
    if (!Normalize(path, normal, error)) return nullptr;
    if (auto it = scenes.find(normal); it != scenes.end()) return it->second;
    if (!Resolve(path, normal, file, error)) return nullptr;
    auto level = ParseLevelFile(normal, file, false, error);
    if (!level || !level->Validate(*this, error)) return nullptr;
    // Reached only after validation, so a scene that failed is read afresh at the next request.
    scenes[normal] = level;
    return level;
}

// A null result is not always a failure: with no resolver for the type, only the path is checked
// and error is left alone. Callers tell the two apart by error, which is not cleared here and so
// must come in empty.
std::shared_ptr<void> AssetLibrary::State::LoadAsset(std::type_index type, std::string_view fullPath, std::string& error) {
    // A loaded asset may name a part of its file after '#'; data assets never do.
    const TypeInfo* recordType = registry->Find(type);
    const bool isRecord = recordType && recordType->role == TypeInfo::Role::Record;
    std::string_view path = fullPath;
    std::string part;
    if (const auto hash = fullPath.find('#'); hash != std::string_view::npos && !isRecord) {
        path = fullPath.substr(0, hash);
        part = std::string(fullPath.substr(hash));
        // The part keeps its '#': "ui.png#icon" splits into "ui.png" and "#icon". A bare "#" has
        // size 1 and is refused, as is "a#b#c", where the search from index 1 meets a second '#'.
        if (part.size() < 2 || part.find_first_of("#/\\", 1) != std::string::npos) {
            error = fmt::format("asset path \"{}\": expected one \"#name\" after the file", fullPath);
            return nullptr;
        }
    }
    std::string normal;
    fs::path file;
    if (!Normalize(path, normal, error)) return nullptr;
    // The type belongs to the key, so one file may be held as several types, and each "#name" of a
    // file has its own entry.
    const auto key = std::make_pair(type, normal + part);
    if (auto it = assets.find(key); it != assets.end()) return it->second;
    // Only the file itself is looked up on disk; the part is appended afterwards, directly to the
    // file name, for the loader to see.
    if (!Resolve(path, normal, file, error)) return nullptr;
    if (!part.empty()) file += part;

    if (isRecord) {
        const TypeInfo* record = recordType;
        const std::string display = DisplayName(normal);
        std::string text;
        if (!ReadFile(file, text, error)) return nullptr;
        json doc;
        if (!ParseJsonText(text, display, doc, error)) return nullptr;
        const ReadContext ctx{*this, *registry, display, nullptr};
        std::shared_ptr<void> instance = record->makeRecord();
        assets[key] = instance;  // before its fields, so assets that name each other share instances
        try {
            if (!doc.is_object()) Fail(ctx, "", fmt::format("expected a {} data asset object", record->name));
            // The named type must match the requested one before any field is read into the
            // instance.
            const auto t = doc.find("type");
            if (t == doc.end() || *t != record->name)
                Fail(ctx, "/type", fmt::format("expected \"{}\", got {}", record->name,
                                               t == doc.end() ? std::string("nothing") : Describe(*t)));
            ReadRecord(*record, doc, instance.get(), ctx, "", {"type"});
        } catch (const DataError& e) {
            // Without this the next request would be handed the partly filled instance from the
            // cache.
            assets.erase(key);
            error = e.what();
            return nullptr;
        }
        return instance;
    }

    const auto r = resolvers.find(type);
    if (r == resolvers.end()) {
        // The insert succeeds once per type, so the warning is given once. In paths-only mode it
        // is not reached, and the type is not marked as warned.
        if (!pathsOnly && warnedWithoutResolver.insert(type).second)
            Log::Warning("no loader for {} assets is plugged in; their paths are checked only", ClassName(*registry, type));
        // The null is cached as well, so later requests for this path end at the cache.
        // SetResolver removes such entries.
        assets[key] = nullptr;
        return nullptr;
    }
    std::string why;
    std::shared_ptr<void> asset = r->second.load(file, why);
    // A failed load is not cached; the next request calls the loader again.
    if (!asset) {
        error = fmt::format("cannot load {} \"{}\": {}", r->second.typeName, normal + part,
                            why.empty() ? "the loader failed" : why);
        return nullptr;
    }
    assets[key] = asset;
    return asset;
}

// Keeps a pointer to the registry, which must outlive the library because Clear, run by the
// destructor, still reads it. If the root's real path cannot be found, its lexical form serves for
// the containment check.
AssetLibrary::AssetLibrary(fs::path root, const TypeRegistry& registry) : _state(std::make_shared<State>()) {
    std::error_code ec;
    _state->root = root;
    _state->canonicalRoot = fs::weakly_canonical(root, ec);
    if (ec) _state->canonicalRoot = root.lexically_normal();
    _state->registry = &registry;
    // Set here because the shared pointer exists only once State has been built; LoadTemplate
    // passes it to each Template.
    _state->self = _state;
}

AssetLibrary::~AssetLibrary() { Clear(); }

const fs::path& AssetLibrary::root() const { return _state->root; }
const TypeRegistry& AssetLibrary::registry() const { return *_state->registry; }
std::string AssetLibrary::DisplayName(std::string_view relative) const { return _state->DisplayName(relative); }

// Adds to error only on failure and does not clear it first, unlike the load methods.
bool AssetLibrary::ResolvePath(std::string_view relative, fs::path& file, std::string& error) const {
    std::string normal;
    return _state->Resolve(relative, normal, file, error);
}

void AssetLibrary::SetPathsOnly() { _state->pathsOnly = true; }

void AssetLibrary::SetResolver(std::type_index type, std::string typeName, Resolver resolver) {
    _state->resolvers[type] = {std::move(typeName), std::move(resolver)};
    // Paths checked before this resolver existed were cached as null and would stay null; dropping
    // them makes the next request load. Assets already loaded are kept, even when a resolver is
    // replaced.
    std::erase_if(_state->assets, [type](const auto& entry) { return entry.first.first == type && !entry.second; });
}

TemplateRef AssetLibrary::LoadTemplate(std::string_view path, std::string& error) {
    error.clear();
    return _state->LoadTemplate(path, error);
}

std::shared_ptr<void> AssetLibrary::LoadAsset(std::type_index type, std::string_view path, std::string& error) {
    error.clear();
    return _state->LoadAsset(type, path, error);
}

// Goes past the scene cache in both directions: the file is read from disk at each call and the
// parsed level is thrown away. It is parsed as a scene, so the rule of one root object is not
// applied.
bool AssetLibrary::CheckLevelFile(std::string_view path, std::string& error) {
    error.clear();
    std::string normal;
    fs::path file;
    if (!_state->Resolve(path, normal, file, error)) return false;
    auto level = _state->ParseLevelFile(normal, file, false, error);
    return level && level->Validate(*_state, error);
}

// Takes the record type from the file's own "type" entry, then runs the ordinary load for that
// type, which checks the fields and leaves the asset in the cache.
bool AssetLibrary::CheckDataFile(std::string_view path, std::string& error) {
    error.clear();
    std::string normal;
    fs::path file;
    if (!_state->Resolve(path, normal, file, error)) return false;
    std::string text;
    if (!_state->ReadFile(file, text, error)) return false;
    json doc;
    if (!ParseJsonText(text, _state->DisplayName(normal), doc, error)) return false;
    const TypeInfo* record = nullptr;
    if (doc.is_object())
        if (const auto t = doc.find("type"); t != doc.end() && t->is_string()) record = _state->registry->FindByName(t->get<std::string>());
    if (!record || record->role != TypeInfo::Role::Record) {
        error = fmt::format("{}: /type: expected a registered data asset type", _state->DisplayName(normal));
        return false;
    }
    // The normalized path gives the same cache key as the caller's spelling. The verdict rests on
    // error rather than on the returned pointer.
    _state->LoadAsset(record->type, normal, error);
    return error.empty();
}

bool AssetLibrary::LoadScene(std::string_view path, std::string& error) {
    error.clear();
    return _state->LoadScene(path, error) != nullptr;
}

bool AssetLibrary::InstantiateScene(std::string_view path, Engine& engine, int scene, std::string& error) {
    error.clear();
    auto level = _state->LoadScene(path, error);
    if (!level) return false;
    // The level is validated by now, so a scene with errors creates no objects. The cached level
    // is shared by later instantiations of the same path.
    level->Instantiate(*_state, engine, scene, nullptr, nullptr);
    return true;
}

// Text is parsed at each call and not cached; sourceName stands in for both the path and the name
// shown in messages. Objects are created only after parsing and validation succeed, so on an error
// the result is empty and the engine is left as it was.
std::vector<GameObject*> AssetLibrary::InstantiateText(std::string_view text, std::string_view sourceName,
                                                       Engine& engine, Transform* parent, std::string& error) {
    error.clear();
    LevelFile level{std::string(sourceName), std::string(sourceName)};
    if (!level.Parse(std::string(text), *_state->registry, error) || !level.Validate(*_state, error)) return {};
    return level.Instantiate(*_state, engine, std::nullopt, parent, nullptr);
}

void AssetLibrary::Clear() {
    // Links are cut while the map still holds every asset. Two animations that name each other are
    // each owned twice, by the map and by the other; clearing the map alone would leave both at
    // one owner and never freed. An asset still held elsewhere loses its links as well.
    for (const auto& [key, asset] : _state->assets)
        if (const TypeInfo* r = _state->registry->Find(key.first); r && r->role == TypeInfo::Role::Record && asset)
            for (const FieldInfo* f : _state->registry->FieldsOf(*r)) CutLinks(*_state->registry, *f->type, f->access(asset.get()));
    _state->templates.clear();
    _state->scenes.clear();
    _state->assets.clear();
}

}  // namespace hk
