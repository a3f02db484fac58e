/*
 * Reads a JSON list of scene paths and translates between build indices and scene names. Load
 * collects the entries in a local list and replaces `_paths` only once each has passed, so a
 * failed load leaves the earlier list in use. An entry's position in the file becomes its build
 * index, which PathAt and IndexOf then work with.
 */
#include "platform/data/scene_list.h"

#include "platform/data/field_codec.h"
#include "platform/data/json_text.h"

#include <fmt/format.h>
#include "platform/settings/atomic_file.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hk {

using nlohmann::json;

namespace {

std::string BareName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::string WithoutExtension(const std::string& path) {
    return std::filesystem::path(path).replace_extension().generic_string();
}

}  // namespace

bool SceneList::Load(const AssetLibrary& assets, std::string_view path, std::string& error) {
    std::filesystem::path file;
    if (!assets.ResolvePath(path, file, error)) return false;
    const std::string display = assets.DisplayName(path);
    std::string text, why;
    if (ReadRegularFile(file, text, why, kMaxLevelFileBytes) != FileReadResult::Ok) {
        error = fmt::format("{}: cannot be read{}", display, why.empty() ? "" : " (" + why + ")");
        return false;
    }
    json doc;
    if (!ParseJsonText(text, display, doc, error)) return false;
    // The condition below tests for an object first, so `list` is dereferenced only when it points
    // at a real member.
    const auto list = doc.is_object() ? doc.find("scenes") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        error = fmt::format("{}: /scenes: expected a list of scene paths", display);
        return false;
    }
    std::vector<std::string> paths;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        const std::string at = fmt::format("{}: /scenes/{}", display, i);
        if (!entry.is_string()) {
            error = fmt::format("{}: expected string, got {}", at, Describe(entry));
            return false;
        }
        std::string why;
        std::filesystem::path scene;
        if (!assets.ResolvePath(entry.get<std::string>(), scene, why)) {
            error = fmt::format("{}: {}", at, why);
            return false;
        }
        // Normalized because lookups compare plain text: "scenes/./level1.json" is stored as
        // "scenes/level1.json".
        const std::string p = std::filesystem::path(entry.get<std::string>()).lexically_normal().generic_string();
        // "a/level1.json" and "b/level1.json" clash here, as does the same path listed twice.
        for (size_t k = 0; k < paths.size(); ++k)
            if (BareName(paths[k]) == BareName(p)) {
                error = fmt::format("{}: scene name \"{}\" is also used by /scenes/{}", at, BareName(p), k);
                return false;
            }
        paths.push_back(p);
    }
    _paths = std::move(paths);
    return true;
}

const std::string& SceneList::PathAt(int buildIndex) const {
    // Static, so the reference returned for a bad index stays valid after the call.
    static const std::string none;
    return buildIndex >= 0 && buildIndex < size() ? _paths[static_cast<size_t>(buildIndex)] : none;
}

int SceneList::IndexOf(std::string_view nameOrPath) const {
    const std::string wanted{nameOrPath};
    for (int i = 0; i < size(); ++i) {
        const std::string& p = _paths[static_cast<size_t>(i)];
        // "scenes/level1.json" answers to itself, "scenes/level1" and "level1", but not to
        // "level1.json". The argument is not normalized, and the lowest matching index wins.
        if (p == wanted || WithoutExtension(p) == wanted || BareName(p) == wanted) return i;
    }
    return -1;
}

}  // namespace hk
