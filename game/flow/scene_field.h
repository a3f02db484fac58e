#pragma once
// A reference to a scene by path and name, as level data stores it.

#include <string>

namespace hk {

class TypeRegistry;

struct SceneField {
    std::string _sceneAsset;  // for level editing; nothing reads it in play
    std::string _scenePath;
    std::string _sceneName;

    const std::string& ScenePath() const { return _scenePath; }
    const std::string& SceneName() const { return _sceneName; }
    /// As text a scene field is its path.
    operator const std::string&() const { return _scenePath; }

    static void RegisterType(TypeRegistry& r);
};

}  // namespace hk
