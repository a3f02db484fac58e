/*
 * Tells the type registry which members of the engine's components, records and enums level data
 * may name, and supplies the callbacks that turn asset paths into textures, sprites and sound
 * clips. Each RegisterType is a static member, so it can name members that outside code cannot,
 * and RegisterEngineTypes runs them all. InstallAssetResolvers is a separate step that needs an
 * engine whose services already exist. Its callbacks first refuse a file of the wrong kind, then
 * load through the render or audio service, and return null with an error text on failure. Sprites
 * also consult a SheetCache for their placement.
 */
#include "platform/app/engine_types.h"

#include "platform/physics/physics_settings.h"
#include "platform/render/sprite_sheet.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/data/asset_library.h"
#include "platform/data/type_registry.h"
#include "platform/input/key_code.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/circle_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/composite_collider.h"
#include "platform/physics/edge_collider.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/one_way_effector.h"
#include "platform/physics/physics_values.h"
#include "platform/physics/polygon_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/publisher/publisher_shell.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/parallax_layer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_service.h"
#include "platform/render/screen_layer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/render/tilemap_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/tween/easing.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/holdable_button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

namespace hk {

namespace fs = std::filesystem;

// Render

void Renderer::RegisterType(TypeRegistry& r) {
    // The quoted name is what level data contains and the pointer says where the value goes. A
    // member can therefore be renamed freely, while changing a string breaks the levels that use
    // it.
    r.Component<Renderer>("Renderer")
        .Field("_sortingLayer", &Renderer::_sortingLayer)
        .Field("_order", &Renderer::_order)
        .Field("_material", &Renderer::_material);
}

void SpriteRenderer::RegisterType(TypeRegistry& r) {
    // Base brings in what Renderer registered, so only the sprite's own members are listed. Field
    // binds a data member, while Operation makes a method reachable by name. That is why flipping
    // appears twice, once as a stored value and once as a call.
    r.Component<SpriteRenderer>("SpriteRenderer")
        .Base<Renderer>()
        .Field("_sprite", &SpriteRenderer::_sprite)
        .Field("_color", &SpriteRenderer::_color)
        .Field("_flipX", &SpriteRenderer::_flipX)
        .Operation("SetFlipX", &SpriteRenderer::SetFlipX)
        .Operation("SetAlpha", &SpriteRenderer::SetAlpha);
}

void TilemapRenderer::RegisterType(TypeRegistry& r) {
    r.Component<TilemapRenderer>("TilemapRenderer")
        .Base<Renderer>()
        .Field("_tiles", &TilemapRenderer::_tiles)
        .Field("_width", &TilemapRenderer::_width)
        .Field("_height", &TilemapRenderer::_height)
        .Field("_cellSize", &TilemapRenderer::_cellSize)
        .Field("_cells", &TilemapRenderer::_cells)
        .Field("_color", &TilemapRenderer::_color)
        .Field("_tintEdges", &TilemapRenderer::_tintEdges)
        .Field("_tintFadeWidth", &TilemapRenderer::_tintFadeWidth);
}

void ParticleEmitter::RegisterType(TypeRegistry& r) {
    // The settings are a plain record, registered here so that one call covers both it and the
    // component using it. Each AtLeast or AtMost applies to the field just before it, so inserting
    // a field in the middle of a chain would move the limit to the wrong one. Lifetime, rate and
    // particle count have both a floor and a ceiling, which bounds what one emitter can ask for.
    r.Record<ParticleSettings>("ParticleSettings")
        .Field("_lifetime", &ParticleSettings::lifetime).AtLeast(0).AtMost(ParticleSettings::kMostLifetime)
        .Field("_startSpeed", &ParticleSettings::startSpeed)
        .Field("_spreadDegrees", &ParticleSettings::spreadDegrees)
        .Field("_startSize", &ParticleSettings::startSize)
        .Field("_endSize", &ParticleSettings::endSize)
        .Field("_startColor", &ParticleSettings::startColor)
        .Field("_endColor", &ParticleSettings::endColor)
        .Field("_gravity", &ParticleSettings::gravity)
        .Field("_rate", &ParticleSettings::rate).AtLeast(0).AtMost(ParticleSettings::kMostRate)
        .Field("_maxParticles", &ParticleSettings::maxParticles).AtLeast(0).AtMost(ParticleSettings::kMostParticles);
    r.Component<ParticleEmitter>("ParticleEmitter")
        .Base<Renderer>()
        .Field("_settings", &ParticleEmitter::_settings)
        .Field("_sprite", &ParticleEmitter::_sprite)
        .Field("_emitting", &ParticleEmitter::_emitting)
        .Operation("Emit", &ParticleEmitter::Emit)
        .Operation("SetEmitting", &ParticleEmitter::SetEmitting)
        .Operation("Clear", &ParticleEmitter::Clear);
}

void TrailRenderer::RegisterType(TypeRegistry& r) {
    // The trail's duration is limited at both ends. The vertex distance has only a floor, because
    // a large distance merely gives a coarser trail.
    r.Component<TrailRenderer>("TrailRenderer")
        .Base<Renderer>()
        .Field("_time", &TrailRenderer::time).AtLeast(0).AtMost(TrailRenderer::kMaxTime)
        .Field("_startWidth", &TrailRenderer::startWidth)
        .Field("_endWidth", &TrailRenderer::endWidth)
        .Field("_startColor", &TrailRenderer::startColor)
        .Field("_endColor", &TrailRenderer::endColor)
        .Field("_minVertexDistance", &TrailRenderer::minVertexDistance).AtLeast(0)
        .Field("_emitting", &TrailRenderer::emitting)
        .Operation("Clear", &TrailRenderer::Clear);
}

void TextLabel::RegisterType(TypeRegistry& r) {
    // Two data names differ from their members: "_alignment" fills _align and "_verticalAlignment"
    // fills _valign. Search for the quoted name when tracing a value from a level file.
    r.Component<TextLabel>("TextLabel")
        .Base<Renderer>()
        .Field("_text", &TextLabel::_text)
        .Field("_color", &TextLabel::_color)
        .Field("_fontSize", &TextLabel::_fontSize)
        .Field("_alignment", &TextLabel::_align)
        .Field("_verticalAlignment", &TextLabel::_valign)
        .Field("_wordWrap", &TextLabel::_wordWrap)
        .Field("_rectSize", &TextLabel::_rectSize)
        .Field("_pivot", &TextLabel::_pivot)
        .Field("_outlineColor", &TextLabel::_outlineColor)
        .Operation("SetText", &TextLabel::SetText)
        .Operation("SetAlpha", &TextLabel::SetAlpha);
}

void Camera::RegisterType(TypeRegistry& r) {
    r.Component<Camera>("Camera")
        .Field("_size", &Camera::_size)
        .Field("_background", &Camera::_background)
        .Field("_main", &Camera::_main);
}

void ParallaxLayer::RegisterType(TypeRegistry& r) {
    r.Component<ParallaxLayer>("ParallaxLayer")
        .Field("_scroll", &ParallaxLayer::_scroll)
        .Field("_origin", &ParallaxLayer::_origin)
        .Field("_repeatWidth", &ParallaxLayer::_repeatWidth);
}

void ScreenLayer::RegisterType(TypeRegistry& r) {
    r.Component<ScreenLayer>("ScreenLayer").Field("_sortOrder", &ScreenLayer::_sortOrder);
}

// UI

void Canvas::RegisterType(TypeRegistry& r) {
    // A canvas is a ScreenLayer in level data too, so it accepts "_sortOrder" besides its own
    // reference resolution.
    r.Component<Canvas>("Canvas").Base<ScreenLayer>().Field("_referenceResolution", &Canvas::referenceResolution);
}

void RectTransform::RegisterType(TypeRegistry& r) {
    r.Component<RectTransform>("RectTransform")
        .Field("_anchorMin", &RectTransform::anchorMin)
        .Field("_anchorMax", &RectTransform::anchorMax)
        .Field("_pivot", &RectTransform::pivot)
        .Field("_sizeDelta", &RectTransform::sizeDelta);
}

void Image::RegisterType(TypeRegistry& r) {
    // Image names no base, so unlike SpriteRenderer it registers no sorting layer, order or
    // material.
    r.Component<Image>("Image")
        .Field("_color", &Image::_color)
        .Field("_sprite", &Image::_sprite)
        .Field("_raycastTarget", &Image::_raycastTarget)
        .Operation("SetAlpha", &Image::SetAlpha);
}

void Selectable::RegisterType(TypeRegistry& r) {
    r.Component<Selectable>("Selectable")
        .Field("_interactable", &Selectable::_interactable)
        .Operation("SetInteractable", &Selectable::SetInteractable);
}

void Button::RegisterType(TypeRegistry& r) {
    // Button adds only events here. Its "_interactable" setting and SetInteractable come from
    // Selectable, so a change there reaches buttons, sliders and toggles alike.
    r.Component<Button>("Button")
        .Base<Selectable>()
        .Event("onPointerDown", &Button::onPointerDown)
        .Event("onPointerUp", &Button::onPointerUp)
        .Event("onClick", &Button::onClick);
}

// Adds no members of its own, but the registration is still needed for level data to name the
// type. The button events arrive through Button, and "_interactable" through Button's own base.
void HoldableButton::RegisterType(TypeRegistry& r) { r.Component<HoldableButton>("HoldableButton").Base<Button>(); }

void Slider::RegisterType(TypeRegistry& r) {
    // "_value" is the stored number, whereas SetValue runs the slider's method. The fill and
    // handle are references to other parts of the slider, set by the level rather than found at
    // run time.
    r.Component<Slider>("Slider")
        .Base<Selectable>()
        .Field("_value", &Slider::_value)
        .Field("_fillRect", &Slider::fillRect)
        .Field("_handleRect", &Slider::handleRect)
        .Event("onValueChanged", &Slider::onValueChanged)
        .Event("onDragEnd", &Slider::onDragEnd)
        .Operation("SetValue", &Slider::SetValue);
}

void Toggle::RegisterType(TypeRegistry& r) {
    // Toggle registers its own onValueChanged because Selectable has no such event. Slider's event
    // of the same name is a separate member.
    r.Component<Toggle>("Toggle")
        .Base<Selectable>()
        .Field("_isOn", &Toggle::_isOn)
        .Field("_graphic", &Toggle::graphic)
        .Event("onValueChanged", &Toggle::onValueChanged)
        .Operation("SetIsOn", &Toggle::SetIsOn);
}

// The publisher's shell

void PublisherShell::RegisterType(TypeRegistry& r) {
    r.Component<PublisherShell>("PublisherShell")
        .Field("_shellObjects", &PublisherShell::_shellObjects)
        .Field("_consentDialog", &PublisherShell::_consentDialog)
        .Field("_interstitial", &PublisherShell::_interstitial)
        .Field("_interstitialText", &PublisherShell::_interstitialText)
        .Field("_page", &PublisherShell::_page)
        .Field("_pageTitle", &PublisherShell::_pageTitle)
        .Field("_loadingPanel", &PublisherShell::_loadingPanel)
        .Operation("CloseConsent", &PublisherShell::CloseConsent)
        .Operation("CloseInterstitial", &PublisherShell::CloseInterstitial)
        .Operation("ClosePage", &PublisherShell::ClosePage);
}

// Audio

void AudioSource::RegisterType(TypeRegistry& r) {
    r.Component<AudioSource>("AudioSource")
        .Field("_clip", &AudioSource::_clip)
        .Field("_volume", &AudioSource::_volume)
        .Field("_loop", &AudioSource::_loop)
        .Operation("Play", &AudioSource::Play)
        .Operation("Pause", &AudioSource::Pause)
        .Operation("UnPause", &AudioSource::UnPause)
        .Operation("Stop", &AudioSource::Stop)
        .Operation("SetVolume", &AudioSource::SetVolume);
}

// Physics

void RigidBody::RegisterType(TypeRegistry& r) {
    // "_mass" goes to _levelMass, the mass as the level states it, and "_bodyType" goes to _type.
    // Gravity scale and the velocities have no floor because negative values are meaningful: they
    // reverse the direction.
    r.Component<RigidBody>("RigidBody")
        .Field("_bodyType", &RigidBody::_type)
        .Field("_mass", &RigidBody::_levelMass).AtLeast(0)
        .Field("_gravityScale", &RigidBody::_gravityScale)
        .Field("_linearDrag", &RigidBody::_linearDrag).AtLeast(0)
        .Field("_angularDrag", &RigidBody::_angularDrag).AtLeast(0)
        .Field("_freezeRotation", &RigidBody::_freezeRotation)
        .Field("_velocity", &RigidBody::_velocity)
        .Field("_angularVelocity", &RigidBody::_angularVelocity);
}

void Collider::RegisterType(TypeRegistry& r) {
    // These settings are shared by the collider shapes, which name Collider as their base. The
    // offset is limited in extent only, without AtLeast(0), since a shape may sit to the left of
    // or below its object.
    r.Component<Collider>("Collider")
        .Field("_offset", &Collider::_offset).Within(kMaxShapeExtent)
        .Field("_isTrigger", &Collider::_isTrigger)
        .Field("_friction", &Collider::_friction).AtLeast(0)
        .Field("_bounciness", &Collider::_bounciness)
        .Field("_density", &Collider::_density).AtLeast(0);
}

void BoxCollider::RegisterType(TypeRegistry& r) {
    // Both limits follow each of the two fields: a size or an edge radius must be neither negative
    // nor larger than kMaxShapeExtent.
    r.Component<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Field("_size", &BoxCollider::_size)
        .AtLeast(0)
        .Within(kMaxShapeExtent)
        .Field("_edgeRadius", &BoxCollider::_edgeRadius)
        .AtLeast(0)
        .Within(kMaxShapeExtent);
}

void CircleCollider::RegisterType(TypeRegistry& r) {
    r.Component<CircleCollider>("CircleCollider").Base<Collider>().Field("_radius", &CircleCollider::_radius).AtLeast(0).Within(kMaxShapeExtent);
}

void CapsuleCollider::RegisterType(TypeRegistry& r) {
    r.Component<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("_size", &CapsuleCollider::_size).AtLeast(0).Within(kMaxShapeExtent)
        .Field("_direction", &CapsuleCollider::_direction);
}

void PolygonCollider::RegisterType(TypeRegistry& r) {
    // The extent limit covers the outline's points. There is no floor, as points normally lie on
    // both sides of the object's origin.
    r.Component<PolygonCollider>("PolygonCollider").Base<Collider>().Field("_points", &PolygonCollider::_points).Within(kMaxShapeExtent);
}

void EdgeCollider::RegisterType(TypeRegistry& r) {
    r.Component<EdgeCollider>("EdgeCollider").Base<Collider>().Field("_points", &EdgeCollider::_points).Within(kMaxShapeExtent);
}

// Has only the settings common to all colliders; no shape of its own is registered.
void CompositeCollider::RegisterType(TypeRegistry& r) { r.Component<CompositeCollider>("CompositeCollider").Base<Collider>(); }

void HingeJoint::RegisterType(TypeRegistry& r) {
    // The motor and the limits are structs inside the joint, but level data sees them flat. The
    // third argument picks the member within the struct, so "_motorSpeed" and "_maxMotorTorque"
    // both write into the one _motor. The angles carry no limits here because a lower angle is
    // often negative, for example -45 to 45 degrees.
    r.Component<HingeJoint>("HingeJoint")
        .Field("_connectedBody", &HingeJoint::_connected).NotOwnObject()
        .Field("_anchor", &HingeJoint::_anchor)
        .Field("_connectedAnchor", &HingeJoint::_connectedAnchor)
        .Field("_autoConfigureConnectedAnchor", &HingeJoint::_autoConnectedAnchor)
        .Field("_useMotor", &HingeJoint::_useMotor)
        .Field("_motorSpeed", &HingeJoint::_motor, &JointMotor::motorSpeed)
        .Field("_maxMotorTorque", &HingeJoint::_motor, &JointMotor::maxMotorTorque).AtLeast(0)
        .Field("_useLimits", &HingeJoint::_useLimits)
        .Field("_lowerAngle", &HingeJoint::_limits, &JointAngleLimits::min)
        .Field("_upperAngle", &HingeJoint::_limits, &JointAngleLimits::max)
        .Operation("SetUseMotor", &HingeJoint::SetUseMotor);
}

void OneWayEffector::RegisterType(TypeRegistry& r) {
    r.Component<OneWayEffector>("OneWayEffector")
        .Field("_useOneWay", &OneWayEffector::_useOneWay)
        .Field("_surfaceArc", &OneWayEffector::_surfaceArc)
        .Field("_rotationalOffset", &OneWayEffector::_rotationalOffset)
        .Operation("SetUseOneWay", &OneWayEffector::SetUseOneWay);
}

namespace {

// Small enums are spelled out by hand, so a new enumerator needs a line here before level data can
// use it. Keys and eases are registered in loops from their own name functions, which keeps the
// names in one place.
void RegisterEnums(TypeRegistry& r) {
    r.Enum<BodyType>("BodyType")
        .Value("Dynamic", BodyType::Dynamic)
        .Value("Kinematic", BodyType::Kinematic)
        .Value("Static", BodyType::Static);
    r.Enum<CapsuleDirection>("CapsuleDirection")
        .Value("Vertical", CapsuleDirection::Vertical)
        .Value("Horizontal", CapsuleDirection::Horizontal);
    r.Enum<TextAlignment>("TextAlignment")
        .Value("Left", TextAlignment::Left)
        .Value("Center", TextAlignment::Center)
        .Value("Right", TextAlignment::Right);
    r.Enum<TextVerticalAlignment>("TextVerticalAlignment")
        .Value("Top", TextVerticalAlignment::Top)
        .Value("Middle", TextVerticalAlignment::Middle)
        .Value("Bottom", TextVerticalAlignment::Bottom);
    // The object returned by Enum is kept so that values can be added one at a time in the loop.
    auto keys = r.Enum<KeyCode>("KeyCode");
    for (KeyCode code : AllKeyCodes()) keys.Value(std::string(KeyCodeName(code)), code);
    auto ease = r.Enum<Ease>("Ease");
    // Walks the eases by number, from 0 up to and including Punch. This relies on the enumerators
    // being consecutive and on Punch being the last; one added after it would stay unknown to
    // level data until this bound changes.
    for (int i = 0; i <= static_cast<int>(Ease::Punch); ++i) {
        const auto e = static_cast<Ease>(i);
        ease.Value(std::string(EaseName(e)), e);
    }
}

// One sheet per sprite folder, read on the first sprite from it.
class SheetCache {
public:
    // Keeps a reference, not a copy, so the library must outlive the cache.
    explicit SheetCache(const AssetLibrary& assets) : _assets(assets) {}

    // Returns the sheet for a picture whose path is relative to the asset root, or null with
    // `error` set. Failures are not stored, so the next sprite from the same folder tries again,
    // while a sheet once read is not read again.
    const SpriteSheet* For(const std::string& spritePath, std::string& error) {
        // Pictures in one folder share a key: "sprites/a.svg" and "sprites/b.svg" both lead to the
        // sheet file in "sprites". The generic form uses forward slashes, which keeps the key the
        // same on every platform.
        const std::string sheetPath = (fs::path(spritePath).parent_path() / SpriteSheet::kFileName).generic_string();
        if (auto it = _sheets.find(sheetPath); it != _sheets.end()) return &it->second;
        SpriteSheet sheet;
        fs::path file = _assets.root() / sheetPath;
        // The overload with an error code does not throw. The code itself is not read, because the
        // file type alone decides: any result but not_found goes on to ResolvePath. Since
        // symlink_status does not follow links, a link with a missing target also counts as
        // present.
        std::error_code ec;
        // An absent sheet gives the defaults; a present one is confined to the folder like any asset.
        if (fs::symlink_status(file, ec).type() != fs::file_type::not_found &&
            (!_assets.ResolvePath(sheetPath, file, error) || !sheet.Load(file, _assets.DisplayName(sheetPath), error)))
            return nullptr;
        // Map nodes stay where they are when others are inserted, so the returned pointer remains
        // valid for the life of the cache.
        return &_sheets.emplace(sheetPath, std::move(sheet)).first->second;
    }

private:
    const AssetLibrary& _assets;
    std::map<std::string, SpriteSheet> _sheets;  // by sheet path; an absent file gives the defaults
};

}  // namespace

// Within this list each base is registered before the types that name it: Renderer before the
// sprites, ScreenLayer before Canvas, Selectable before Button, Button before HoldableButton,
// Collider before the shapes. Keep that order when adding a type.
void RegisterEngineTypes(TypeRegistry& r) {
    RegisterEnums(r);
    PhysicsSettings::RegisterType(r);
    r.Record<Material>("Material")
        .Field("_name", &Material::name)
        .Field("_tint", &Material::tint)
        .Field("_texture", &Material::texture);

    Renderer::RegisterType(r);
    SpriteRenderer::RegisterType(r);
    TilemapRenderer::RegisterType(r);
    ParticleEmitter::RegisterType(r);
    TrailRenderer::RegisterType(r);
    TextLabel::RegisterType(r);
    Camera::RegisterType(r);
    ParallaxLayer::RegisterType(r);
    ScreenLayer::RegisterType(r);

    Canvas::RegisterType(r);
    RectTransform::RegisterType(r);
    Image::RegisterType(r);
    Selectable::RegisterType(r);
    Button::RegisterType(r);
    HoldableButton::RegisterType(r);
    Slider::RegisterType(r);
    Toggle::RegisterType(r);
    PublisherShell::RegisterType(r);

    AudioSource::RegisterType(r);

    RigidBody::RegisterType(r);
    Collider::RegisterType(r);
    BoxCollider::RegisterType(r);
    CircleCollider::RegisterType(r);
    CapsuleCollider::RegisterType(r);
    PolygonCollider::RegisterType(r);
    EdgeCollider::RegisterType(r);
    CompositeCollider::RegisterType(r);
    HingeJoint::RegisterType(r);
    OneWayEffector::RegisterType(r);
}

namespace {

/// What a file is by its name: "picture", "sound clip" or "" (unknown), so a field that names
/// the wrong kind of file is refused as such, whatever a decoder would make of it.
std::string FileKind(const fs::path& file) {
    // Only the last extension counts, with its dot: "hero.idle.PNG" gives ".PNG", which becomes
    // ".png" below.
    std::string ext = file.extension().string();
    // Taking an unsigned char matters, because tolower has undefined behaviour for the negative
    // values a plain char can hold in non-ASCII names.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* e : {".svg", ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp", ".tga"})
        if (ext == e) return "picture";
    for (const char* e : {".wav", ".ogg", ".mp3", ".flac", ".opus", ".mod", ".xm"})
        if (ext == e) return "sound clip";
    return "";
}

/// True, with `error` set, when `file` is plainly another kind of file than `expected`.
bool WrongKind(const fs::path& file, const std::string& expected, std::string& error) {
    const std::string kind = FileKind(file);
    // An unknown extension passes, leaving the verdict to the decoder. For example, "theme.ogg" in
    // a picture field stops here with "a sound clip, not a picture", while "hero.dat" goes on to
    // be loaded.
    if (kind.empty() || kind == expected) return false;
    error = "a " + kind + ", not a " + expected;
    return true;
}

}  // namespace

void InstallAssetResolvers(AssetLibrary& assets, Engine& engine) {
    if (RenderService* render = engine.GetService<RenderService>()) {
        // The callback keeps a bare pointer to the service, so it must not run after the engine is
        // gone.
        assets.SetResolver<Texture>("texture", [render](const fs::path& file, std::string& error) -> std::shared_ptr<Texture> {
            // The kind is checked before loading, so the message names the actual mistake rather
            // than a general decoding failure.
            if (WrongKind(file, "picture", error)) return nullptr;
            std::shared_ptr<Texture> texture = render->textures().Load(file.string());
            if (!texture) error = "not a readable image";
            return texture;
        });
        // Shared ownership ties the cache to the callback: it lives as long as the callback does,
        // and copies of the callback use the same sheets.
        auto sheets = std::make_shared<SheetCache>(assets);
        assets.SetResolver<Sprite>(
            "sprite", [render, sheets, &assets](const fs::path& named, std::string& error) -> std::shared_ptr<Sprite> {
                // "sheet.svg#walk_0" is slice walk_0 of sheet.svg.
                std::string whole = named.string(), slice;
                // The last # divides picture from slice. Without one, or with nothing after it,
                // the slice stays empty and the whole picture is used.
                if (const auto hash = whole.rfind('#'); hash != std::string::npos) {
                    // The slice must be copied out before the resize cuts it off.
                    slice = whole.substr(hash + 1);
                    whole.resize(hash);
                }
                const fs::path file(whole);
                // Has to come after the split: "sheet.svg#walk_0" has the extension ".svg#walk_0",
                // which FileKind would not recognise.
                if (WrongKind(file, "picture", error)) return nullptr;
                const std::shared_ptr<Texture> texture = render->textures().Load(file.string());
                if (!texture) {
                    error = "not a readable image";
                    return nullptr;
                }
                // The cache works with paths below the asset root, so the root is removed again.
                // This is done on the text alone, without touching the disk.
                const std::string path = file.lexically_relative(assets.root()).generic_string();
                // On failure the cache has already written `error`, so it is passed on unchanged.
                const SpriteSheet* sheet = sheets->For(path, error);
                if (!sheet) return nullptr;
                Vec2 pivot;
                float ppu = 0;
                // The loaded size goes to the sheet along with the file name, so the texture must
                // be loaded before placement.
                const Vec2 loaded{static_cast<float>(texture->width()), static_cast<float>(texture->height())};
                if (slice.empty()) {
                    sheet->Place(file.filename().string(), loaded, pivot, ppu);
                    // With no rectangle given, the sprite covers the whole picture; the sheet
                    // supplied only pivot and pixels per unit.
                    return std::make_shared<Sprite>(render->textures().LoadSprite(file.string(), std::nullopt, pivot, ppu));
                }
                Vec2 origin, size;
                // Unlike Place, this can fail, since a slice exists only if the sheet lists it
                // under this picture's file name.
                if (!sheet->PlaceSlice(file.filename().string(), slice, loaded, origin, size, pivot, ppu)) {
                    error = "the sprite sheet has no slice \"" + slice + "\" for this picture";
                    return nullptr;
                }
                // The slice becomes a rectangle of origin and size, not of two corners: origin
                // (32, 0) with size (16, 24) gives Rect{32, 0, 16, 24}.
                return std::make_shared<Sprite>(
                    render->textures().LoadSprite(file.string(), Rect{origin.x, origin.y, size.x, size.y}, pivot, ppu));
            });
    }
    if (AudioService* audio = engine.GetService<AudioService>()) {
        assets.SetResolver<AudioClip>("sound", [audio](const fs::path& file, std::string& error) -> std::shared_ptr<AudioClip> {
            if (WrongKind(file, "sound clip", error)) return nullptr;
            // Sets no message of its own; LoadClip receives `error` to report the reason.
            return audio->LoadClip(file, error);
        });
    }
}

}  // namespace hk
