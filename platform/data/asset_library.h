#pragma once
// The asset folder: safe paths, and every template and data asset loaded once, cached
// by path and shared until the library is cleared or destroyed.
//
// File formats (JSON; object ids are per file, ints or strings, and 12 and "12" are the same id):
//   scene or template: {"objects": [object...]}; a template has exactly one root object.
//   object:    {"id", "name", "active", "layer", "transform": {"position": [x,y,z],
//               "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z]}, "components": [...],
//               "children": [object...]}, all optional.
//   component: {"type": "Sword", "enabled": false, "_field": value...,
//               "onClick": [{"target": 17, "component": "PauseScreenUI", "operation": "StageSelect", "arg": 2}]}
//               A binding without "target" calls a class-wide operation of "component".
//               Without "arg", an operation taking a value gets the event's own value.
//   data asset: {"type": "DropTable", "_field": value...}
// Values: references are object ids (null for none); templates and assets are paths relative
// to the asset folder; enums are member names; colours are [r,g,b(,a)] or "#RRGGBB(AA)".

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/data/asset_ref.h"
#include "platform/data/template_ref.h"
#include "platform/data/type_registry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace hk {

class Engine;

class AssetLibrary {
public:
    /// Loads one asset file; returns null and says why on failure.
    using Resolver = std::function<std::shared_ptr<void>(const std::filesystem::path& file, std::string& error)>;

    /// The asset folder `root`; `registry` must outlive the library.
    explicit AssetLibrary(std::filesystem::path root, const TypeRegistry& registry = TypeRegistry::Global());
    ~AssetLibrary();
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    const std::filesystem::path& root() const;
    const TypeRegistry& registry() const;

    /// How errors name a file: the asset folder's own name, then the relative path
    /// ("assets/scenes/level1.json").
    std::string DisplayName(std::string_view relative) const;
    /// The file that a relative asset path names. Refuses empty and absolute paths, paths that
    /// leave the asset folder (also through links) and missing files.
    bool ResolvePath(std::string_view relative, std::filesystem::path& file, std::string& error) const;

    /// How AssetRef<T> fields that are not data assets load their files ("sprite", "sound").
    /// Such a path may name a part of its file after '#' ("sprites/sheet.svg#walk_0"): the
    /// file is checked as usual and the loader gets its path with the same "#part" appended.
    /// Without a resolver such fields keep only their checked path, so tools can validate
    /// level data without the render and audio services.
    template <class T>
    void SetResolver(std::string typeName,
                     std::function<std::shared_ptr<T>(const std::filesystem::path&, std::string&)> load) {
        SetResolver(typeid(T), std::move(typeName),
                    [load = std::move(load)](const std::filesystem::path& f, std::string& e) {
                        return std::shared_ptr<void>(load(f, e));
                    });
    }
    /// Validation only: assets without a loader keep their checked path, with no warning.
    void SetPathsOnly();
    /// The untyped form of SetResolver<T>.
    void SetResolver(std::type_index type, std::string typeName, Resolver resolver);

    /// The template at `path`, validated on first use (with everything it references).
    TemplateRef LoadTemplate(std::string_view path, std::string& error);
    /// A data asset (a registered record in its own file) or a resolver-loaded asset.
    template <class T>
    AssetRef<T> Load(std::string_view path, std::string& error) {
        std::shared_ptr<void> a = LoadAsset(typeid(T), path, error);
        if (!error.empty()) return {};
        return AssetRef<T>(std::string(path), std::static_pointer_cast<T>(std::move(a)));
    }
    /// Null with an empty error is a resolver-less asset whose path checked out.
    std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path, std::string& error);

    /// Checks a scene or template file and everything it references.
    bool CheckLevelFile(std::string_view path, std::string& error);
    /// Validates a data asset file of any registered record type.
    bool CheckDataFile(std::string_view path, std::string& error);
    /// Parses and checks a scene file once; later loads of it reuse the result.
    bool LoadScene(std::string_view path, std::string& error);
    /// Creates a scene file's objects inside one creation batch, roots in `scene`.
    /// Their at-creation steps have run when this returns.
    bool InstantiateScene(std::string_view path, Engine& engine, int scene, std::string& error);
    /// Creates objects from level data text (a dump, say) under `parent`, or as roots in
    /// the active scene; `sourceName` names the text in errors.
    std::vector<GameObject*> InstantiateText(std::string_view text, std::string_view sourceName, Engine& engine,
                                             Transform* parent, std::string& error);

    /// Drops every cached asset, at exit: links between data assets are cut so rings of them are
    /// freed, which leaves data assets still held elsewhere without their asset references.
    void Clear();

    struct State;
    /// The caches, for hk_data's own use.
    const std::shared_ptr<State>& state() const { return _state; }

private:
    std::shared_ptr<State> _state;
};

}  // namespace hk
