#!/usr/bin/env python3
"""Writes the level data (the knight's animations in assets/animations are written by hand): assets/scenes/game.json (scene 0: Main, audio, camera, title, HUD,
fader) and assets/scenes/sandbox.json (the first level: three stages along x and the dragon's
room). Run from the repository root; the output is committed."""
import json

PLAYER, SWORD, ONE_WAY = 1, 3, 5
STAGE_SPACING = 30
next_id = [100]
TILE_SCALE = 1.02


def oid():
    next_id[0] += 1
    return next_id[0]


def sprite(path, order=0, layer=0):
    return {"type": "SpriteRenderer", "_sprite": path, "_sortingLayer": layer, "_order": order}


def tiles(name, x0, x1, y, path, order=1):
    # A hair over one unit, so neighbouring tiles overlap and no seam of sky shows between them.
    return [{"id": oid(), "name": f"{name} {x}",
             "transform": {"position": [x + 0.5, y + 0.5, 0], "scale": [TILE_SCALE, TILE_SCALE, 1]},
             "components": [sprite(path, order)]} for x in range(int(x0), int(x1))]


def block(name, x0, x1, y0, y1, top="sprites/tile_ground_top.svg", fill="sprites/tile_ground_fill.svg"):
    """Solid ground from x0..x1, y0..y1 (world units) with one collider, placed at the origin.
    Whole rows of tiles are laid from the top down; what is left at the bottom gets one row of
    tiles squeezed to fit."""
    children = []
    y = y1 - 1
    while y >= y0:
        children += tiles(name, x0, x1, y, top if y == y1 - 1 else fill)
        y -= 1
    rest = y + 1 - y0
    if rest > 1e-6:
        for t in tiles(name, x0, x1, y0, top if y1 - y0 < 1 else fill):
            t["transform"] = {"position": [t["transform"]["position"][0], y0 + rest / 2, 0],
                              "scale": [TILE_SCALE, rest * TILE_SCALE, 1]}
            children.append(t)
    return {"id": oid(), "name": name,
            "components": [{"type": "BoxCollider", "_size": [x1 - x0, y1 - y0],
                            "_offset": [(x0 + x1) / 2, (y0 + y1) / 2], "_friction": 1.0}],
            "children": children}


def text(name, id_, label, size, anchor_min, anchor_max, color=(0.18, 0.12, 0.1, 1), extra=()):
    return {"id": id_, "name": name,
            "components": [{"type": "RectTransform", "_anchorMin": anchor_min, "_anchorMax": anchor_max,
                            "_sizeDelta": [0, 0]},
                           {"type": "TextLabel", "_text": label, "_fontSize": size, "_alignment": "Center",
                            "_verticalAlignment": "Middle", "_color": list(color)}, *extra]}


def write(path, objects):
    with open(path, "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")


# Scene 0 ------------------------------------------------------------------------------------
CREAM = (0.96, 0.91, 0.8, 1)


def corner_button(name, id_, x, icon, target, component):
    """A 72-unit icon button in the top right corner whose click toggles `component` on `target`."""
    return {"id": id_, "name": name, "transform": {"position": [x, -50, 0]},
            "components": [{"type": "RectTransform", "_anchorMin": [1, 1], "_anchorMax": [1, 1], "_sizeDelta": [72, 72]},
                           {"type": "Image", "_sprite": icon},
                           {"type": "Button", "onClick": [{"target": target, "component": component, "operation": "Toggle"}]}]}


def source(id_, name, loop):
    return {"id": id_, "name": name, "components": [{"type": "AudioSource", "_loop": loop}]}


game = [
    {"id": 1, "name": "Main", "components": [{
        "type": "Main", "_titleScreen": 21, "_startLabel": 23, "_gameHUD": 30,
        "_startingScene": {"_scenePath": "scenes/sandbox.json", "_sceneName": "sandbox"},
        "_gameStartSfx": "sounds/game_start.wav", "_winSfx": "sounds/win.wav", "_camController": 9}]},
    {"id": 2, "name": "Audio", "components": [{
        "type": "AudioManager", "_bgmSource": 3, "_crossfadeBGM": 4, "_ambientBgmSource": 5, "_sfxSource": 6,
        "_restartSfx": "sounds/restart.wav", "_winSfx": "sounds/win.wav", "_gameStartSfx": "sounds/game_start.wav",
        "_titleMusic": "music/music_title.wav", "_gameMusic": "music/music_game.wav",
        "_winMusic": "music/music_win.wav", "_ambientSound": "music/ambience_wind.wav",
        "_uiClickSfx": ["sounds/ui_click.wav"]}],
     "children": [source(3, "Music A", True), source(4, "Music B", True), source(5, "Ambience", True),
                  source(6, "Effects", False)]},
    # The rig follows the knight's feet and looks 3 units ahead; the camera sits 2.5 above the
    # rig, so the view (16 tall) shows more sky than ground and the longest blade upright.
    {"id": 9, "name": "Camera rig", "transform": {"position": [-6, 0, 0]},
     "components": [{"type": "CameraController", "_cam": 7, "_lookAheadoffset": 3}],
     "children": [{"id": 7, "name": "Camera", "transform": {"position": [0, 2.5, -10]},
                   "components": [{"type": "Camera", "_size": 8, "_background": [0.55, 0.72, 0.88, 1]}],
                   "children": [{"id": 8, "name": "Sky", "transform": {"position": [0, 0, 15], "scale": [1.65, 1.65, 1]},
                                 "components": [sprite("sprites/background.svg", -100, -1)]}]}]},
    {"id": 12, "name": "Player", "components": [{
        # Half the stock sword command (250 degrees a second, torque 125): the form-0 blade then
        # vaults the knight instead of flinging it, and still lifts it five times over.
        "type": "PlayerController", "_playerActor": 10, "_sword": 11, "_swordTorque": 250,
        "_respawnPos": [-6, 0.05, 0], "_checkPointPos": [-6, 0.05, 0]}]},
    {"id": 10, "name": "Knight", "layer": PLAYER, "transform": {"position": [-6, 0.05, 0]},
     "components": [
         {"type": "RigidBody", "_mass": 2.5, "_freezeRotation": True, "_linearDrag": 0.5},
         {"type": "BoxCollider", "_size": [0.8, 1.2], "_offset": [0, 0.6], "_friction": 0},
         # Quick to its walking pace, and no faster: speed comes from the sword.
        {"type": "PlayerActor", "_maxHP": 10, "_moveForce": 20, "_maxMoveSpeed": 3,
         "_landSfx": ["sounds/land.wav"], "_landSfxVolume": 0.7,
         "_liftSfx": ["sounds/lift_off.wav"], "_liftSfxVolume": 0.5,
         "_onDamageSounds": ["sounds/damage.wav"], "_deathSounds": ["sounds/death.wav"]},
         sprite("sprites/knight_idle_0.svg", 10),
         {"type": "SpriteAnimator", "_handleMovement": True, "_defaultAnim": "animations/knight_idle.json",
          "_idleAnim": "animations/knight_idle.json", "_moveAnim": "animations/knight_walk.json",
          "_fallAnim": "animations/knight_fall.json",
          "_animations": ["animations/knight_idle.json", "animations/knight_walk.json", "animations/knight_fall.json"]}]},
    {"id": 11, "name": "Sword", "layer": SWORD, "transform": {"position": [-6, 0.45, 0]},
     "components": [
         {"type": "RigidBody", "_mass": 1},
         {"type": "HingeJoint", "_connectedBody": 10, "_anchor": [0, 0], "_connectedAnchor": [0, 0.4],
          "_autoConfigureConnectedAnchor": False},
         # Our blade pictures have their pivot at the pommel, on the hinge, and stretch with the
        # blade: they need no shift per form.
        {"type": "Sword", "_swordJoint": 11, "_model": 13, "_end": 14, "_swordSpriteRenderer": 15,
         "_graphicShiftIncrement": 0, "_lastFormGraphicShift": 0,
          "_scrapParticles": 16, "_hitSfx": ["sounds/sword_hit_1.wav", "sounds/sword_hit_2.wav"],
          "_swordSprites": [f"sprites/sword_form_{i}.svg" for i in range(5)]}],
     "children": [{"id": 13, "name": "Blade", "layer": SWORD,
                   "components": [{"type": "BoxCollider", "_size": [0.1, 1.2], "_offset": [0, 0.6], "_friction": 2.0}],
                   "children": [{"id": 14, "name": "Tip", "transform": {"position": [0, 1.2, 0]}},
                                {"id": 15, "name": "Picture", "components": [sprite("sprites/sword_form_0.svg", 11)]}]}]},
    {"id": 16, "name": "Sparks", "components": [{"type": "ParticleEmitter", "_emitting": False,
        "_settings": {"_lifetime": 0.35, "_startSpeed": 3, "_spreadDegrees": 160, "_startSize": 0.08, "_endSize": 0.02,
                      "_startColor": [1, 0.85, 0.4, 1], "_endColor": [1, 0.4, 0.1, 0], "_gravity": [0, -9.8],
                      "_rate": 0, "_maxParticles": 80}}]},
    {"id": 20, "name": "UI", "components": [{"type": "Canvas", "_sortOrder": 1, "_referenceResolution": [1244.44, 700]}],
     "children": [
         {"id": 21, "name": "Title", "components": [{"type": "BaseScreenUI"}],
          "children": [
              text("Name", 22, "Hinge Knight", 96, [0, 0.55], [1, 0.85]),
              text("Start prompt", 23, "Press any key", 36, [0, 0.44], [1, 0.54], (0.25, 0.16, 0.1, 1),
                   [{"type": "TextUI"}]),
          ]},
         {"id": 30, "name": "HUD", "components": [{"type": "BaseScreenUI"}],
          "children": [
              {"id": 35, "name": "Pause toggle", "components": [
                  {"type": "PauseButtonUI", "_pauseButton": 31, "_unpauseButton": 32, "_pauseScreen": 50}]},
              corner_button("Pause", 31, -50, "sprites/icon_pause.svg", 35, "PauseButtonUI"),
              # Only the icons for a fresh run (playing, sound on) start shown.
              dict(corner_button("Resume", 32, -50, "sprites/icon_play.svg", 35, "PauseButtonUI"), active=False),
              # Each mute button shows the sound as it is: waves while on, crossed out while muted.
              {"id": 36, "name": "Mute toggle", "components": [
                  {"type": "MuteButtonUI", "_muteButton": 33, "_unmuteButton": 34}]},
              corner_button("Mute", 33, -134, "sprites/icon_unmute.svg", 36, "MuteButtonUI"),
              dict(corner_button("Unmute", 34, -134, "sprites/icon_mute.svg", 36, "MuteButtonUI"), active=False),
          ]},
         # A plain panel that slides down while paused; the full pause screen replaces it later.
         {"id": 50, "name": "Pause screen", "components": [{"type": "BaseScreenUI"}],
          "children": [
              {"id": 51, "name": "Panel", "components": [
                  {"type": "RectTransform", "_anchorMin": [0.5, 0.5], "_anchorMax": [0.5, 0.5], "_sizeDelta": [520, 260]},
                  {"type": "Image", "_color": [0.16, 0.11, 0.09, 0.88]}],
               "children": [
                   text("Title", 52, "Paused", 72, [0, 0.45], [1, 0.95], CREAM),
                   text("Hint", 53, "Esc to resume", 30, [0, 0.1], [1, 0.4], CREAM),
               ]},
          ]},
         {"id": 40, "name": "Fader", "components": [
             {"type": "Image", "_color": [0.05, 0.05, 0.08, 1]}, {"type": "Fader"}]},
     ]},
]
write("assets/scenes/game.json", game)


# The first level ----------------------------------------------------------------------------
def stage(index, children):
    return {"id": 60 + index, "name": f"Stage {index}", "children": children}


# Stage 0 teaches the four moves at form 0 (a blade 1.2 long): walk, get over a step, push
# across a gap (its pit is shallow enough to climb out of) and climb a wall as high as the blade.
BOTTOM = -10  # deeper than the camera ever looks
stage0 = [
    block("Ground left", -14, 6, BOTTOM, 0),
    block("Step", 0, 2, 0, 1),
    block("Pit floor", 6, 8, BOTTOM, -1.5),
    block("Ground right", 8, 26, BOTTOM, 0),
    block("Wall", 12, 14, 0, 1.25, "sprites/tile_wall_brick.svg", "sprites/tile_wall_brick.svg"),
    {"id": oid(), "name": "Plank", "layer": ONE_WAY, "transform": {"position": [-4, 2.7, 0]},
     "components": [{"type": "BoxCollider", "_size": [3, 0.3], "_friction": 1.0},
                    {"type": "OneWayEffector", "_useOneWay": True, "_surfaceArc": 170}],
     "children": [{"id": oid(), "name": f"Plank {i}", "transform": {"position": [i, -0.35, 0]},
                   "components": [sprite("sprites/tile_platform_oneway.svg", 1)]} for i in (-1, 0, 1)]},
    {"id": oid(), "name": "Checkpoint", "transform": {"position": [-9, 0, 0]},
     "components": [sprite("sprites/checkpoint_lit.svg", 0)]},
]
# Later stages are built for the longer blades they are played with.
stage1 = [block("Ground", 26, 56, BOTTOM, 0), block("Ledge", 40, 43, 0, 2.5)]
stage2 = [block("Ground", 56, 86, BOTTOM, 0), block("Steps", 66, 68, 0, 2), block("Steps high", 68, 70, 0, 3.5)]

# The camera rig stays where the view (16 tall, 28.4 wide, centred 2.5 above the rig) shows only
# the level: from its left end at x -14 to the last dragon's room, above the ground's bottom at -10.
level = [
    {"id": 80, "name": "Scene", "components": [{"type": "SceneHelper", "_minBounds": 81, "_maxBounds": 82}],
     "children": [{"id": 81, "name": "Camera min", "transform": {"position": [0.3, -3.5, 0]}},
                  {"id": 82, "name": "Camera max", "transform": {"position": [85.7, 20, 0]}}]},
    {"id": 50, "name": "Stages", "components": [{
        "type": "StageManager", "_stages": [60, 61, 62], "_dragonRoom": 70, "_stageSpacing": STAGE_SPACING}],
     "children": [stage(0, stage0), stage(1, stage1), stage(2, stage2),
                  {"id": 70, "name": "Dragon room", "children": [
                      block("Room floor", -4, 10, BOTTOM, 0),
                      {"id": oid(), "name": "Dragon", "transform": {"position": [5, 0, 0]},
                       "components": [sprite("sprites/dragon_sleep.svg", 5)]}]}]},
]
write("assets/scenes/sandbox.json", level)
