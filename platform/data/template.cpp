/*
 * Turns a template handle into live game objects. Both Instantiate overloads go through Clone,
 * which locks the template's weak library pointer and has the shared LevelFile build the objects
 * in the current engine.
 */
#include "platform/data/template.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/asset_library_state.h"
#include "platform/data/level_file.h"

namespace hk {

Template::Template(std::string path, std::shared_ptr<const LevelFile> file, std::weak_ptr<AssetLibrary::State> library)
    : _path(std::move(path)), _file(std::move(file)), _library(std::move(library)) {}

const std::string& TemplateRef::path() const {
    // The function returns a reference, so an unset handle needs a string that outlives the call.
    static const std::string none;
    return _t ? _t->path() : none;
}

namespace {

GameObject* Clone(const TemplateRef& t, Transform* parent, const std::pair<Vec3, Quat>* pose) {
    if (!t) return nullptr;
    auto library = t.get()->library();
    if (!library) {
        Log::Error("{}: cannot clone a template after its asset library is gone", t.path());
        return nullptr;
    }
    // A null pose keeps the root's pose from the file; only the first root is returned.
    const auto roots = t.get()->file().Instantiate(*library, Engine::Current(), std::nullopt, parent, pose);
    return roots.empty() ? nullptr : roots.front();
}

}  // namespace

GameObject* Instantiate(const TemplateRef& t, Transform* parent) { return Clone(t, parent, nullptr); }

GameObject* Instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Transform* parent) {
    const std::pair<Vec3, Quat> pose{position, rotation};
    return Clone(t, parent, &pose);
}

}  // namespace hk
