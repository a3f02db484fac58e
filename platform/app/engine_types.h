#pragma once
// The engine's own component types in level data, and the loaders of their asset fields.
//
// Field names are the components' settings with a leading underscore ("_sprite", "_sortingLayer").
// Asset fields:
//   sprites   "sprites/knight_idle_0.svg": the whole picture, pivot and pixels per unit from the
//             sprites.json beside it (see SpriteSheet);
//   textures  an image path, whole (a material's "_texture");
//   sounds    a WAV or OGG path;
//   materials a Material data asset file (see Material).
// Settings that need the component's own logic (a slider's fill, a toggle's graphic, a clamped
// volume) are applied by the component when it is created, so level data writes plain members.

namespace hk {

class AssetLibrary;
class Engine;
class TypeRegistry;

/// Registers every engine component, the Material, ParticleSettings and PhysicsSettings records and the engine's
/// enums (TextAlignment, TextVerticalAlignment, Ease, BodyType, CapsuleDirection).
void RegisterEngineTypes(TypeRegistry& registry);

/// Plugs in the loaders of sprites and textures (through the engine's RenderService) and of sounds
/// (through its AudioService). A service missing now leaves its fields with checked paths only, so
/// level data validates with neither window nor sound card. The engine must outlive loads from `assets`.
void InstallAssetResolvers(AssetLibrary& assets, Engine& engine);

}  // namespace hk
