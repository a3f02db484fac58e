/*
 * Registers the game's types with the TypeRegistry, which ties a string name to each type and to
 * the fields and operations it exposes. RegisterGameTypes is the entry point: it calls the static
 * RegisterType of one class after another, directly or through the grouping helpers in the unnamed
 * namespace. Most of those functions are defined beside their classes, but the ones for the basic
 * UI types and StageManager are defined here, and three widgets are registered without a
 * RegisterType of their own. The registry passed in is the only state involved.
 */
#include "game/game_types.h"

#include "game/animation/sprite_anim_data.h"
#include "game/animation/sprite_animator.h"
#include "game/animation/bobble.h"
#include "game/animation/look_at_player.h"
#include "game/animation/shaker.h"
#include "game/audio/audio_cue.h"
#include "game/audio/audio_manager.h"
#include "game/audio/blade_scrape.h"
#include "game/audio/footsteps.h"
#include "game/audio/ground_surface.h"
#include "game/audio/music_zone.h"
#include "game/audio/stage_ambience.h"
#include "game/camera/camera_controller.h"
#include "game/characters/black_smith.h"
#include "game/characters/shop_point.h"
#include "game/items/trail_reward.h"
#include "game/player/blade_trail.h"
#include "game/characters/dialog_data.h"
#include "game/characters/dialog_ui.h"
#include "game/characters/greeting_trigger.h"
#include "game/characters/tutorial_complete_trigger.h"
#include "game/characters/tutorial_trigger.h"
#include "game/characters/particle_manager.h"
#include "game/characters/text_doober.h"
#include "game/characters/text_doober_manager.h"
#include "game/combat/base_usable.h"
#include "game/combat/base_weapon.h"
#include "game/combat/base_ability.h"
#include "game/combat/base_projectile.h"
#include "game/combat/base_projectile_launcher.h"
#include "game/combat/weapon_trigger.h"
#include "game/combat/aim_at_player.h"
#include "game/combat/cut_ability.h"
#include "game/combat/destroy_on_cut.h"
#include "game/combat/hazard_area.h"
#include "game/combat/stroke_ability.h"
#include "game/characters/base_enemy_actor.h"
#include "game/characters/base_enemy_controller.h"
#include "game/player/sword_deflector.h"
#include "game/entities/drop_table.h"
#include "game/entities/entity_spawner.h"
#include "game/items/ability_unlock.h"
#include "game/items/base_collectable.h"
#include "game/items/money_item.h"
#include "game/items/recovery_item.h"
#include "game/items/stat_increase_item.h"
#include "game/flow/dragon.h"
#include "game/flow/sword_trigger.h"
#include "game/entities/base_actor.h"
#include "game/entities/base_entity.h"
#include "game/flow/area_entry_point.h"
#include "game/flow/area_exit_point.h"
#include "game/flow/camera_bounds.h"
#include "game/flow/check_point_trigger.h"
#include "game/flow/achievement_manager.h"
#include "game/flow/achievement_trigger.h"
#include "game/flow/scene_helper.h"
#include "game/flow/win_ui.h"
#include "game/ui/achievement_toast_ui.h"
#include "game/ui/confetti_burst.h"
#include "game/ui/game_hud.h"
#include "game/flow/stage_manager.h"
#include "game/ui/base_screen_ui.h"
#include "game/ui/base_ui.h"
#include "game/ui/fader.h"
#include "game/ui/image_ui.h"
#include "game/ui/mute_button_ui.h"
#include "game/ui/pause_button_ui.h"
#include "game/ui/pause_screen_ui.h"
#include "game/ui/menu_navigator.h"
#include "game/ui/achievement_list_ui.h"
#include "game/ui/display_settings.h"
#include "game/ui/text_ui.h"
#include "game/flow/game_scene.h"
#include "game/flow/main.h"
#include "game/flow/show_ad_src.h"
#include "game/flow/test.h"
#include "game/player/player_actor.h"
#include "game/player/mobile_controls_ui.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/speedrun/speedrun_manager.h"
#include "game/speedrun/speedrun_settings_ui.h"
#include "game/ui/scale_in_ui.h"
#include "game/ui/stage_banner.h"
#include "game/ui/ui_group.h"
#include "platform/data/type_registry.h"

namespace hk {

// Each string is the name the registry knows, while the member pointer beside it is checked by the
// compiler. Renaming a member therefore breaks the build until the pointer is changed, but a
// mistyped string still compiles. Show and Hide are passed by plain name, so giving either an
// overload would mean choosing one here with a cast.
void BaseUI::RegisterType(TypeRegistry& r) {
    r.Component<BaseUI>("BaseUI")
        .Field("_transitionInTime", &BaseUI::_transitionInTime)
        .Field("_transitionInDelay", &BaseUI::_transitionInDelay)
        .Field("_transitionInEase", &BaseUI::_transitionInEase)
        .Field("_transitionOutTime", &BaseUI::_transitionOutTime)
        .Field("_transitionOutDelay", &BaseUI::_transitionOutDelay)
        .Field("_transitionOutEase", &BaseUI::_transitionOutEase)
        .Operation("Show", &BaseUI::Show)
        .Operation("Hide", &BaseUI::Hide)
        .Operation("PlayDefaultClickSound", &BaseUI::PlayDefaultClickSound);
}

// Lists only the three positions this class adds. The transition times, delays and eases are
// registered once, on BaseUI, and Base<BaseUI>() links the two types.
void BaseScreenUI::RegisterType(TypeRegistry& r) {
    r.Component<BaseScreenUI>("BaseScreenUI")
        .Base<BaseUI>()
        .Field("_outPos", &BaseScreenUI::_outPos)
        .Field("_inPos", &BaseScreenUI::_inPos)
        .Field("_originalPos", &BaseScreenUI::_originalPos);
}

// Adds no fields of its own; it is registered so that it can be found by name and is known to be a
// BaseUI.
void ScaleInUI::RegisterType(TypeRegistry& r) { r.Component<ScaleInUI>("ScaleInUI").Base<BaseUI>(); }

// Has the BaseUI link as well as its own list, so a group carries transition settings beside those
// of its members.
void UIGroup::RegisterType(TypeRegistry& r) {
    r.Component<UIGroup>("UIGroup").Base<BaseUI>().Field("_uis", &UIGroup::_uis);
}

// _stageComplete is left out: it starts false and is switched by SwordTrigger during play. The
// statics s_resetStage and s_areaStage are left out too, since they belong to the class and
// outlive any one StageManager. TransitionToNextStage takes no argument and passes _activeStage +
// 1 to SetStage, so from stage 2 it asks for stage 3.
void StageManager::RegisterType(TypeRegistry& r) {
    r.Component<StageManager>("StageManager")
        .Field("_dragonRoom", &StageManager::_dragonRoom)
        .Field("_stages", &StageManager::_stages)
        .Field("_stageSpacing", &StageManager::_stageSpacing)
        .Field("_activeStage", &StageManager::_activeStage)
        .Operation("SetStage", &StageManager::SetStage)
        .Operation("TransitionToNextStage", &StageManager::TransitionToNextStage);
}

namespace {
// This helper and the two after it only group calls. They are in an unnamed namespace, so nothing
// outside this source file can call them, and a type added to one is registered when
// RegisterGameTypes runs.
void RegisterAreaTypes(TypeRegistry& r) {
    CheckPointTrigger::RegisterType(r);
    AreaEntryPoint::RegisterType(r);
    AreaExitPoint::RegisterType(r);
    CameraBounds::RegisterType(r);
}

// BaseNpcActor has no include of its own name above; its declaration arrives through another
// header, which matters when trimming the include list.
void RegisterCharacters(TypeRegistry& r) {
    BaseNpcActor::RegisterType(r);
    BlackSmith::RegisterType(r);
    ShopPoint::RegisterType(r);
    Dragon::RegisterType(r);
    SwordTrigger::RegisterType(r);
    GreetingTrigger::RegisterType(r);
    TutorialTrigger::RegisterType(r);
    TutorialCompleteTrigger::RegisterType(r);
}

// Covers combat, enemies, drops, pickups and particles. Types used together can sit in different
// groups: SwordDeflector is here, while Sword is registered directly by RegisterGameTypes.
void RegisterComingAndGoing(TypeRegistry& r) {
    DropTable::RegisterType(r);
    EntitySpawner::RegisterType(r);
    BaseUsable::RegisterType(r);
    BaseWeapon::RegisterType(r);
    BaseAbility::RegisterType(r);
    BaseProjectile::RegisterType(r);
    BaseProjectileLauncher::RegisterType(r);
    WeaponTrigger::RegisterType(r);
    AimAtPlayer::RegisterType(r);
    CutAbility::RegisterType(r);
    DestroyOnCut::RegisterType(r);
    StrokeAbility::RegisterType(r);
    HazardArea::RegisterType(r);
    BaseEnemyActor::RegisterType(r);
    BaseEnemyController::RegisterType(r);
    SwordDeflector::RegisterType(r);
    ParticleManager::RegisterType(r);
    TextDoober::RegisterType(r);
    TextDooberManager::RegisterType(r);
    BaseCollectable::RegisterType(r);
    MoneyItem::RegisterType(r);
    RecoveryItem::RegisterType(r);
    StatIncreaseItem::RegisterType(r);
    AbilityUnlock::RegisterType(r);
    TrailReward::RegisterType(r);
}

// Registers three widgets from a free function instead of from static members of the classes. Such
// a function has no special access, so the members named here must be accessible from outside,
// whereas a class's own RegisterType can also name its private and protected ones.
void RegisterWidgets(TypeRegistry& r) {
    // SetTextOverride and SetAlpha are exposed by name. SetText, which WinUI calls directly from
    // C++, is not, so it cannot be reached through this registration.
    r.Component<TextUI>("TextUI")
        .Field("_text", &TextUI::_text)
        .Field("_visibleOnAwake", &TextUI::_visibleOnAwake)
        .Field("_backdrop", &TextUI::_backdrop)
        .Operation("SetTextOverride", &TextUI::SetTextOverride)
        .Operation("SetAlpha", &TextUI::SetAlpha);
    r.Component<ImageUI>("ImageUI").Field("_image", &ImageUI::_image).Operation("SetAlpha", &ImageUI::SetAlpha);
    // Exposes fields only; fades are started from code, as SwordTrigger does with FadeOut and
    // FadeIn.
    r.Component<Fader>("Fader").Field("_image", &Fader::_image).Field("_shownOnStart", &Fader::_shownOnStart);
}
}  // namespace

// Defining a RegisterType registers nothing by itself; it has to be called. A new game type
// therefore needs a line here or in one of the helpers, and its header among the includes. Each
// type appears once across this list and the helpers, so look through both before adding one.
void RegisterGameTypes(TypeRegistry& r) {
    RegisterWidgets(r);
    // SceneField is a plain struct, not a Behaviour: it is a value that other types hold as a
    // field, so it is registered beside the components without being one.
    SceneField::RegisterType(r);
    Main::RegisterType(r);
    GameplayUtils::RegisterType(r);
    GameScene::RegisterType(r);
    ShowAdSrc::RegisterType(r);
    Test::RegisterType(r);
    AudioManager::RegisterType(r);
    AudioCue::RegisterType(r);
    MusicZone::RegisterType(r);
    StageAmbience::RegisterType(r);
    GroundSurface::RegisterType(r);
    Footsteps::RegisterType(r);
    BladeScrape::RegisterType(r);
    // BaseUI goes ahead of BaseScreenUI, ScaleInUI and UIGroup, which name it as their base, so it
    // is already registered when they refer to it. Keep that order when moving these lines.
    BaseUI::RegisterType(r);
    BaseScreenUI::RegisterType(r);
    ScaleInUI::RegisterType(r);
    UIGroup::RegisterType(r);
    PauseButtonUI::RegisterType(r);
    MuteButtonUI::RegisterType(r);
    PauseScreenUI::RegisterType(r);
    MenuNavigator::RegisterType(r);
    AchievementListUI::RegisterType(r);
    DisplaySettings::RegisterType(r);
    StageManager::RegisterType(r);
    SceneHelper::RegisterType(r);
    RegisterAreaTypes(r);
    BaseEntity::RegisterType(r);
    RegisterComingAndGoing(r);
    DialogData::RegisterType(r);
    DialogUI::RegisterType(r);
    BaseActor::RegisterType(r);
    PlayerActor::RegisterType(r);
    Sword::RegisterType(r);
    BladeTrail::RegisterType(r);
    PlayerController::RegisterType(r);
    MobileControlsUI::RegisterType(r);
    SpriteFrameData::RegisterType(r);
    SpriteAnimData::RegisterType(r);
    SpriteAnimator::RegisterType(r);
    Shaker::RegisterType(r);
    Bobble::RegisterType(r);
    LookAtPlayer::RegisterType(r);
    CameraController::RegisterType(r);
    AchievementManager::RegisterType(r);
    AchievementTrigger::RegisterType(r);
    AchievementToastUI::RegisterType(r);
    GameHUD::RegisterType(r);
    StageBanner::RegisterType(r);
    ConfettiBurst::RegisterType(r);
    WinUI::RegisterType(r);
    RegisterCharacters(r);
    SpeedrunManager::RegisterType(r);
    SpeedrunSettingsUI::RegisterType(r);
}

}  // namespace hk
