#pragma once
// Names one loaded instance of a scene.

namespace hk {

/// The engine's scene number for one load of a scene, with its build index. Each load gets a
/// new number (the first scene loaded gets 0, the engine's starting active scene), so a handle
/// to an unloaded scene never names a later load. Copies stay valid for unloading.
class SceneHandle {
public:
    SceneHandle() = default;
    SceneHandle(int id, int buildIndex) : _id(id), _buildIndex(buildIndex) {}

    /// The scene number objects carry (GameObject::scene()); -1 for no scene.
    int id() const { return _id; }
    /// Position in the scene list; -1 for no scene.
    int buildIndex() const { return _buildIndex; }
    bool IsValid() const { return _id >= 0; }

    friend bool operator==(const SceneHandle&, const SceneHandle&) = default;

private:
    int _id = -1;
    int _buildIndex = -1;
};

}  // namespace hk
