#pragma once
// Orthographic camera looking down -z: its world x, y is the view centre, `size` the
// half-height of the view in world units. Rotation is not applied to the view.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/color.h"

namespace hk {

class TypeRegistry;

class Camera : public Component {
public:
    /// Level data: _size, _background, _main.
    static void RegisterType(TypeRegistry& r);

    float size() const { return _size; }
    void SetSize(float halfHeight) { _size = halfHeight; }
    const Color& background() const { return _background; }
    void SetBackground(Color c) { _background = c; }
    /// Only cameras marked main are found by Main().
    bool isMain() const { return _main; }
    void SetMain(bool main) { _main = main; }

    /// The oldest active, enabled camera marked main in the current engine, or null.
    static Camera* Main();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _size = 5;
    Color _background = Color::FromBytes(49, 77, 121);
    bool _main = true;
};

}  // namespace hk
