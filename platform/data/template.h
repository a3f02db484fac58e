#pragma once
// A template: an object tree in a file, cloned at run time.

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/data/asset_library.h"
#include "platform/data/template_ref.h"

#include <memory>
#include <string>

namespace hk {

class LevelFile;

class Template {
public:
    /// Made by AssetLibrary::LoadTemplate, which shares one per file.
    Template(std::string path, std::shared_ptr<const LevelFile> file, std::weak_ptr<AssetLibrary::State> library);

    /// Relative path of the template file.
    const std::string& path() const { return _path; }
    const LevelFile& file() const { return *_file; }
    /// The library's state, or null once the library is gone.
    std::shared_ptr<AssetLibrary::State> library() const { return _library.lock(); }

private:
    std::string _path;
    std::shared_ptr<const LevelFile> _file;
    std::weak_ptr<AssetLibrary::State> _library;
};

/// Clones the template in the current engine with the root's pose from the file, under
/// `parent` (into its scene) or as a root in the active scene. References inside the
/// template point into the clone, and the clone's at-creation steps have run when this returns.
/// Null for an empty handle or a template whose library is gone.
GameObject* Instantiate(const TemplateRef& t, Transform* parent = nullptr);
/// The same, with the root placed at world `position` and `rotation`.
GameObject* Instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace hk
