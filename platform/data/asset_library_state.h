#pragma once
// Inside hk_data: the asset library's caches, shared with the templates it made.

#include "platform/data/asset_library.h"
#include "platform/data/template.h"

#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace hk {

struct AssetLibrary::State {
    struct NamedResolver {
        std::string typeName;
        Resolver load;
    };

    std::filesystem::path root;
    std::filesystem::path canonicalRoot;
    const TypeRegistry* registry = nullptr;
    bool pathsOnly = false;  // validation: loaders are missing on purpose
    std::weak_ptr<State> self;

    // Entries go in before their contents are read, so files that refer to each other
    // resolve to the same instance instead of recursing.
    std::unordered_map<std::string, std::shared_ptr<const Template>> templates;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets;
    std::unordered_map<std::string, std::shared_ptr<const LevelFile>> scenes;
    std::unordered_map<std::type_index, NamedResolver> resolvers;
    std::set<std::type_index> warnedWithoutResolver;

    /// The path in its one cached spelling ("a/./b.png" and "a/b.png" are one asset); false if it leaves the folder.
    bool Normalize(std::string_view relative, std::string& normal, std::string& error) const;
    bool Resolve(std::string_view relative, std::string& normal, std::filesystem::path& file, std::string& error) const;
    std::string DisplayName(std::string_view relative) const;
    bool ReadFile(const std::filesystem::path& file, std::string& text, std::string& error) const;

    TemplateRef LoadTemplate(std::string_view path, std::string& error);
    std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path, std::string& error);
    /// The scene file at `path`, parsed and validated on first use.
    std::shared_ptr<const LevelFile> LoadScene(std::string_view path, std::string& error);
    /// Parses a level file; templates must have exactly one root.
    std::shared_ptr<LevelFile> ParseLevelFile(const std::string& normal, const std::filesystem::path& file,
                                              bool isTemplate, std::string& error) const;
};

}  // namespace hk
