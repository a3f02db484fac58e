#pragma once
// Inside hk_data: a parsed scene or template file, checked once, instantiated many times.

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/data/asset_library.h"
#include "platform/data/type_registry.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace hk {

class Engine;

class LevelFile {
public:
    struct Json;  // the document; keeps nlohmann out of this header

    struct ComponentDecl {
        const TypeInfo* type = nullptr;
        const void* node = nullptr;  // its JSON node
        bool enabled = true;
    };
    struct ObjectDecl {
        std::string id;       // empty without one
        int parent = -1;      // index into objects(); -1 for a root
        size_t place = 0;     // index in its parent's "children" (or in "objects" for a root)
        std::string name = "GameObject";
        bool active = true;
        int layer = 0;
        Vec3 position{0, 0, 0};
        Vec3 rotation{0, 0, 0};  // Euler degrees
        Vec3 scale{1, 1, 1};
        std::vector<ComponentDecl> components;
    };

    LevelFile(std::string path, std::string displayName);
    ~LevelFile();

    /// Reads the document and its structure: keys, ids, transforms and component types.
    bool Parse(const std::string& text, const TypeRegistry& registry, std::string& error);
    /// Checks every field value, reference and binding, loading referenced assets into `assets`.
    bool Validate(AssetLibrary::State& assets, std::string& error) const;
    /// Creates the objects in one creation batch and returns the roots. Roots go under `parent`,
    /// or into `scene` (the active scene if unset). With `pose`, the first root is placed there in world space.
    std::vector<GameObject*> Instantiate(AssetLibrary::State& assets, Engine& engine, std::optional<int> scene,
                                         Transform* parent, const std::pair<Vec3, Quat>* pose) const;

    const std::string& path() const { return _path; }
    const std::string& displayName() const { return _display; }
    const std::vector<ObjectDecl>& objects() const { return _objects; }
    size_t rootCount() const;
    /// Index of the object with this id, or -1.
    int Find(const std::string& id) const;
    /// The JSON pointer of object `index`, built on demand: deep files would pay for one per object.
    std::string PointerOf(int index) const;

private:
    std::string _path;
    std::string _display;
    std::unique_ptr<Json> _json;
    const TypeRegistry* _registry = nullptr;
    std::vector<ObjectDecl> _objects;  // depth first, parents before children: the creation order
    std::unordered_map<std::string, int> _ids;
};

}  // namespace hk
