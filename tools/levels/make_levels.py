#!/usr/bin/env python3
"""Writes the level data from the level map (assets/maps/level.tmj, read by tiled_map.py):
assets/scenes/game.json (scene 0: Main, audio, camera, the knight and its sword, title, HUD,
touch controls, pause and completion screens, achievements, the speedrun layer, the publisher's
shell, the feedback managers and the fader), assets/scenes/sandbox.json (the level: the stages
along x, the dragon's room and the blacksmith, whose lines go to assets/dialog/blacksmith.json),
assets/scenes/side_cave.json, assets/scenes/sword_course.json (a station per form at its reach)
and the pick-ups' and floating texts' templates. The animations in assets/animations are written
by hand. Run from the repository root; the output is committed, and --verify only checks that
it is what this would write.

Objects that others name have named ids (G for scene 0's, Hud, Win, Toast, Run, Pause, Bursts,
Room, FIRST_STAGE_ID); the six actions come from game/player/player_actions.h.

Sections, each under a "# name ---" banner after the shared tables and helpers: scene 0; the
run's clock, the vitals, the completion screen and the achievements; the pause and settings
screen; the publisher's shell; pick-ups and feedback, then scene 0 written; the first level
(checkpoints, cave mouths, props, tutorial prompts); the dragon, its room and the blacksmith,
then the level written; the side cave; the sword course.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tiled_map  # noqa: E402


def _map_errors(kind, value, tb):
    # A map that is not what the level needs ends in its own error, naming the file and place.
    if issubclass(kind, tiled_map.MapError):
        print(f"make_levels.py: {value}", file=sys.stderr)
    else:
        sys.__excepthook__(kind, value, tb)


sys.excepthook = _map_errors

PLAYER, SWORD, TRIGGER, SWORD_TRIGGER = 1, 3, 4, 6  # physics layers


class G:
    """Scene 0's objects that others name, by what they are (their level data ids)."""
    MAIN, AUDIO, MUSIC_A, MUSIC_B, AMBIENCE, EFFECTS, CAMERA, DISPLAY, CAMERA_RIG = range(1, 10)
    KNIGHT, SWORD, PLAYER, BLADE, TIP, BLADE_PICTURE, SPARKS = range(10, 17)
    UI, TITLE, LOGO, START_PROMPT, START_PLATE = range(20, 25)
    HUD, PAUSE_ICON, RESUME_ICON, MUTE_ICON, UNMUTE_ICON, PAUSE_TOGGLE, MUTE_TOGGLE = range(30, 37)
    FADER = 40
    PAUSE_SCREEN = 50
    TOUCH_CONTROLS, TOUCH_BUTTONS, FIRST_HELD_BUTTON, CHECKPOINT_BUTTON = 70, 71, 72, 76
# The sword's growth and its motor per form (see the sword's template below).
SWORD_GROWTH, SWORD_LAST_GROWTH = 0.5, 0.55  # shares of the form-0 blade added a form, the last form's own
SWORD_TORQUE = [125, 125, 180, 240, 260]     # the motor's most torque at each form, newton metres
SWORD_SPEED_CAP = [0, 0, 200, 150, 120]      # its fastest turn at each form, degrees per second (0: as commanded)
STAGE_SPACING = 30                           # world units
next_id = [100]


def read_player_actions(path=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "game", "player",
                                          "player_actions.h")):
    """The six actions' rows of kPlayerActions, in order: name, caption, the settings keys of the key
    and the button, the controller operations a held on-screen button calls (empty: none)."""
    row = re.compile(r'\{PlayerAction::(\w+), "(\w+)", "([^"]*)", "(\w+)", "(\w+)", KeyCode::\w+, KeyCode::\w+, '
                     r'"(\w*)", "(\w*)"\},')
    with open(path, encoding="utf-8") as f:
        rows = [m.groups() for m in row.finditer(f.read())]
    if len(rows) != 6 or any(action != name for action, name, *_ in rows):
        sys.exit(f"{os.path.normpath(path)}: expected the six rows of kPlayerActions, one a line")
    keys = ("name", "caption", "key_setting", "pad_setting", "press", "release")
    return [dict(zip(keys, r[1:])) for r in rows]


PLAYER_ACTIONS = read_player_actions()
ACTION = {a["name"]: a for a in PLAYER_ACTIONS}
try:
    LEVEL_MAP = tiled_map.TiledMap("assets/maps/level.tmj")
except tiled_map.MapError as e:
    sys.exit(str(e))
# The knight starts at the map's spawn point, its feet a hair above the ground.
_spawn = LEVEL_MAP.only("Spawn")
SPAWN_X, SPAWN_Y = _spawn["x"], _spawn["y"] + 0.05
# The game camera's half-height in world units: the one value that sets how large the knight
# is on screen. The longest blade standing upright (its tip 4.24 above the feet) must fit under
# the top of the view, which is CAMERA_LIFT + VIEW_HALF above the feet.
VIEW_HALF = 6.0  # world units
CAMERA_LIFT = 2.5  # world units the camera sits above its rig, which follows the knight's feet
VIEW_ASPECT = 16 / 9
# Tile rows cut to fit a block's height use these slices of a tile (its top part).
SLICES = (0.25, 0.5, 0.75)
EDGE_ART = {"sprites/tile_ground_top.svg": "sprites/tile_ground_top_edge.svg",
            "sprites/tile_ground_fill.svg": "sprites/tile_ground_edge.svg"}


def oid():
    next_id[0] += 1
    return next_id[0]


def sprite(path, order=0, layer=0):
    return {"type": "SpriteRenderer", "_sprite": path, "_sortingLayer": layer, "_order": order}


def tile(name, x, y, h, path, mirror=False, order=1):
    """One tile whose cell is x..x+1, y..y+h. Tiles are exactly one unit wide and the renderer
    puts their edges on whole pixels, so neighbours join without overlap or seam. A row less
    than a unit high shows the top part of the tile (a slice), not a squashed whole one."""
    if h < 1 - 1e-6:
        cut = min(SLICES, key=lambda c: abs(c - h))
        assert abs(cut - h) < 1e-6, f"{name}: no tile slice for a row {h} high"
        path = f"{path}#top{round(cut * 100)}"
    t = {"position": [x + 0.5, y + h / 2, 0]}
    if mirror:
        t["scale"] = [-1, 1, 1]
    return {"id": oid(), "name": f"{name} {x}", "transform": t, "components": [sprite(path, order)]}


def block(name, x0, x1, y0, y1, top="sprites/tile_ground_top.svg", fill="sprites/tile_ground_fill.svg",
          left=None, right=None, order=1):
    """Solid ground from x0..x1, y0..y1 (world units) with one collider, placed at the origin.
    Whole rows of tiles are laid from the top down; what is left at the bottom is a row of
    tile slices. `left` and `right` give the height above which that side faces open air; its
    tiles there show the block's edge (ground art only)."""
    children = []
    rows = []
    y = y1 - 1
    while y >= y0 - 1e-6:
        rows.append((y, 1.0))
        y -= 1
    if y + 1 - y0 > 1e-6:
        rows.append((y0, y + 1 - y0))
    for i, (ry, h) in enumerate(rows):
        art = top if i == 0 else fill
        for x in range(int(x0), int(x1)):
            edge = EDGE_ART.get(art)
            if edge and x == int(x0) and left is not None and ry + h > left + 1e-6:
                children.append(tile(name, x, ry, h, edge, mirror=True, order=order))
            elif edge and x == int(x1) - 1 and right is not None and ry + h > right + 1e-6:
                children.append(tile(name, x, ry, h, edge, order=order))
            else:
                children.append(tile(name, x, ry, h, art, order=order))
    return {"id": oid(), "name": name,
            "components": [{"type": "BoxCollider", "_size": [x1 - x0, y1 - y0],
                            "_offset": [(x0 + x1) / 2, (y0 + y1) / 2], "_friction": 1.0},
                           {"type": "GroundSurface", "_surface": surface_of(top)}],
            "children": children}


def surface_of(sprite_path):
    """What a tile is made of, for the footsteps: bricks and step blocks are stone, the rest
    grass-topped earth."""
    return "Stone" if "brick" in sprite_path or "step_block" in sprite_path else "Grass"


WOOD = {"type": "GroundSurface", "_surface": "Wood"}


def backdrop():
    """The layers behind the level, below the camera: the sky stays with the view, the far
    layers give back most of the camera's motion, the near hills less (ParallaxLayer)."""
    k = 2 * VIEW_HALF / 10.8 * 1.04  # a 1080-pixel picture a little over the view's height
    repeat = 19.2 * k
    layers = [("Sky", "bg_sky", (0, 0), 0),
              ("Mountains", "bg_mountains", (0.08, 0.05), 0.2),
              ("Far ridge", "bg_ridge_far", (0.2, 0.15), 0.6),
              ("Near hills", "bg_hills_near", (0.4, 0.3), 0.9)]
    out = []
    for order, (name, art, scroll, lift) in enumerate(layers):
        # Centred on the view while the rig stands at height 0, then raised by `lift`.
        origin = [0, scroll[1] * CAMERA_LIFT + lift]
        copies = (0,) if scroll == (0, 0) else (-1, 0, 1)
        out.append({"id": oid(), "name": name, "transform": {"position": [0, origin[1], 15]},
                    "components": [{"type": "ParallaxLayer", "_scroll": list(scroll), "_origin": origin,
                                    "_repeatWidth": 0 if len(copies) == 1 else repeat}],
                    "children": [{"id": oid(), "name": f"{name} {i}",
                                  "transform": {"position": [i * repeat, 0, 0], "scale": [k, k, 1]},
                                  "components": [sprite(f"sprites/{art}.svg", -100 + order, -1)]} for i in copies]})
    return out


def text(name, id_, label, size, anchor_min, anchor_max, color=(0.18, 0.12, 0.1, 1), extra=()):
    return {"id": id_, "name": name,
            "components": [{"type": "RectTransform", "_anchorMin": anchor_min, "_anchorMax": anchor_max,
                            "_sizeDelta": [0, 0]},
                           {"type": "TextLabel", "_text": label, "_fontSize": size, "_alignment": "Center",
                            "_verticalAlignment": "Middle", "_color": list(color)}, *extra]}


# With --verify nothing is written: the script fails naming each committed file that differs
# from what it would write (the level map was edited and the script not re-run).
VERIFY = "--verify" in sys.argv[1:]
stale = []


def write(path, objects):
    write_text(path, json.dumps({"objects": objects}, indent=1, allow_nan=False) + "\n")


def write_text(path, text):
    if VERIFY:
        try:
            with open(path) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            stale.append(path)
        return
    with open(path, "w") as f:
        f.write(text)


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


def win_music_cue(delay=1.5):
    """For the completion screen's object: Main fades the music out as the screen is shown, and
    this brings the win music in after it (the audio manager's PlayWin)."""
    return {"type": "AudioCue", "_sequence": "Win", "_delay": delay}


def touch_button(name, id_, anchor, at, icon, press=None, release=None, click=None):
    """A 120-unit button of the on-screen controls: held ones bound to the player controller."""
    bind = lambda op: [{"target": G.PLAYER, "component": "PlayerController", "operation": op}]
    image = {"type": "Image", "_sprite": icon}
    if press:
        button = {"type": "HoldableButton", "onPointerDown": bind(press), "onPointerUp": bind(release)}
    else:  # a tap: drawn as the held buttons are at rest
        button = {"type": "Button", "onClick": click}
        image["_color"] = [1, 1, 1, 0.7]
    return {"id": id_, "name": name, "transform": {"position": [at[0], at[1], 0]},
            "components": [{"type": "RectTransform", "_anchorMin": anchor, "_anchorMax": anchor, "_sizeDelta": [120, 120]},
                           image, button]}


# Where each action's on-screen button sits (anchor corner, offset in canvas units) and its icon:
# walking under the left thumb, the sword under the right, the checkpoint above it.
TOUCH_PLACES = {"MoveLeft": ([0, 0], [100, 100], "sprites/icon_walk_left.svg"),
                "MoveRight": ([0, 0], [240, 100], "sprites/icon_walk_right.svg"),
                "SwordLeft": ([1, 0], [-240, 100], "sprites/icon_sword_ccw.svg"),
                "SwordRight": ([1, 0], [-100, 100], "sprites/icon_sword_cw.svg"),
                "Checkpoint": ([1, 0], [-100, 240], "sprites/icon_checkpoint.svg")}


def touch_controls():
    """Walking under the left thumb, the sword under the right, the checkpoint above it. Hidden
    until a touch arrives (or --touch)."""
    held = [a for a in PLAYER_ACTIONS if a["press"]]
    button_of = {a["name"]: G.FIRST_HELD_BUTTON + k for k, a in enumerate(held)}
    return {"id": G.TOUCH_CONTROLS, "name": "Touch controls", "components": [{
                "type": "MobileControlsUI",
                **{"_" + name[0].lower() + name[1:]: id_ for name, id_ in button_of.items()}, "_panel": G.TOUCH_BUTTONS}],
            "children": [{"id": G.TOUCH_BUTTONS, "name": "Buttons", "children": [
                *(touch_button(a["caption"], button_of[a["name"]], *TOUCH_PLACES[a["name"]], a["press"], a["release"])
                  for a in held),
                touch_button(ACTION["Checkpoint"]["caption"], G.CHECKPOINT_BUTTON, *TOUCH_PLACES["Checkpoint"],
                             click=[{"target": G.TOUCH_CONTROLS, "component": "MobileControlsUI",
                                     "operation": "Checkpoint"}]),
            ]}]}


# The run's clock, the vitals, the completion screen and the achievements (ids 400-499) ----------
INK = (0.18, 0.12, 0.1, 1)
GOLD_TEXT = (0.97, 0.84, 0.48, 1)
PANEL = (0.16, 0.11, 0.09, 0.88)


def rect(anchor_min, anchor_max, size=(0, 0), pivot=None):
    r = {"type": "RectTransform", "_anchorMin": list(anchor_min), "_anchorMax": list(anchor_max),
         "_sizeDelta": list(size)}
    if pivot:
        r["_pivot"] = list(pivot)
    return r


def label(name, id_, template, size, color, align="Center", valign="Middle", at=(0, 0),
          anchors=((0, 0), (1, 1)), box=(0, 0), extra=(), active=True, wrap=False, outline=None):
    text_label = {"type": "TextLabel", "_text": template, "_fontSize": size, "_alignment": align,
                  "_verticalAlignment": valign, "_color": list(color)}
    if wrap:
        text_label["_wordWrap"] = True
    if outline:
        text_label["_outlineColor"] = list(outline)
    o = {"id": id_, "name": name, "transform": {"position": [at[0], at[1], 0]},
         "components": [rect(anchors[0], anchors[1], box), text_label, *extra]}
    if not active:
        o["active"] = False
    return o


def panel(name, id_, color, anchors=((0, 0), (1, 1)), box=(0, 0), at=(0, 0), extra=(), children=()):
    return {"id": id_, "name": name, "transform": {"position": [at[0], at[1], 0]},
            "components": [rect(anchors[0], anchors[1], box), {"type": "Image", "_color": list(color),
                                                               "_raycastTarget": False}, *extra],
            "children": list(children)}


class Hud:
    """The HUD's labels."""
    TIMER, VITALS, HP, MP, POTIONS, ATTACK, MONEY = range(401, 408)


def hud_component():
    return {"type": "GameHUD", "_playtimeText": Hud.TIMER, "_hpText": Hud.HP, "_mpText": Hud.MP,
            "_potionsText": Hud.POTIONS, "_baseAtkText": Hud.ATTACK, "_moneyText": Hud.MONEY}


def hud_labels():
    """The run's clock large at the top; the framework's vitals small in the top left corner."""
    vitals = [("HP", Hud.HP, "<color=#E8705E>HP</color> {0}/{1}"), ("MP", Hud.MP, "<color=#7FB2F0>MP</color> {0}/{1}"),
              ("Potions", Hud.POTIONS, "<color=#C58BE8>Potions</color> {0}/{1}"),
              ("Attack", Hud.ATTACK, "<color=#F7D77A>Attack</color> {0}"),
              ("Money", Hud.MONEY, "<color=#F7D77A>Gold</color> {0}")]
    return [
        # The light rim keeps the dark clock readable in the dark cave as on the bright sky.
        label("Timer", Hud.TIMER, "{0}", 46, INK, anchors=((0.5, 1), (0.5, 1)), box=(820, 64), at=(0, -44),
              extra=[{"type": "TextUI"}], outline=(0.96, 0.91, 0.8, 0.9)),
        panel("Vitals", Hud.VITALS, (0.12, 0.08, 0.07, 0.45), anchors=((0, 1), (0, 1)), box=(124, 94), at=(72, -57),
              children=[label(n, i, t, 14, CREAM, align="Left", anchors=((0, 1), (1, 1)), box=(-14, 17),
                               at=(0, -12 - 17.5 * k), extra=[{"type": "TextUI"}])
                        for k, (n, i, t) in enumerate(vitals)]),
    ]


CONFETTI_COLORS = [[0.91, 0.3, 0.24, 1], [0.97, 0.77, 0.18, 1], [0.27, 0.62, 0.92, 1], [0.45, 0.78, 0.35, 1],
                   [0.84, 0.45, 0.86, 1], [1, 1, 1, 1]]


# The completion screen's layout (canvas units from the centre, y up): the header band above
# y 240, the footer below -270, and between them a card holding the trophy, the congratulation,
# the run's time and the best time, which hides the knight and the dragon behind it. Under the
# card, above the footer, the slot where the unlocks of the run's end queue (TOAST_END_AT).
CARD_AT, CARD_SIZE = (0, 31), (620, 404)
TOAST_END_AT = (0, -221)
OPAQUE_PANEL = PANEL[:3] + (1,)
GOLD_DARK = (0.61, 0.42, 0.12, 1)


class Win:
    """The completion screen's objects."""
    (SCREEN, BACKDROP, HEADER, HEADER_BAND, COMPLETION, TROPHY, CONGRATULATIONS, RUN_TIME, BEST_TIME, FOOTER,
     FOOTER_BAND, RESTART, CONFETTI, CARD, CARD_FRAME) = range(450, 465)


def win_screen():
    """Inactive until the run ends; Main switches it on under the fade."""
    return {"id": Win.SCREEN, "name": "Completion screen", "active": False,
            "components": [{"type": "WinUI", "_congratsImage": Win.TROPHY, "_congratsTexts": [Win.CONGRATULATIONS],
                            "_headerScreen": Win.HEADER, "_footerScreen": Win.FOOTER, "_completionText": Win.COMPLETION,
                            "_playtimeText": Win.RUN_TIME, "_bestTimeText": Win.BEST_TIME, "_restartText": Win.RESTART,
                            "_confetti": Win.CONFETTI,
                            "_recordSfx": "sounds/new_record.wav", "_recordSfxVolume": 0.48, "_recordSfxDelay": 0.7},
                           win_music_cue()],
            "children": [
                panel("Backdrop", Win.BACKDROP, (0.08, 0.05, 0.04, 0.55)),
                {"id": Win.HEADER, "name": "Header", "transform": {"position": [0, -55, 0]},
                 "components": [rect((0, 1), (1, 1), (0, 110)),
                                {"type": "BaseScreenUI", "_outPos": [0, 1, 0], "_originalPos": [0, -55, 0]}],
                 "children": [panel("Band", Win.HEADER_BAND, OPAQUE_PANEL),
                              label("Completion", Win.COMPLETION, "The dragon is beaten!", 54, CREAM, extra=[{"type": "TextUI"}])]},
                panel("Card frame", Win.CARD_FRAME, GOLD_DARK, anchors=((0.5, 0.5), (0.5, 0.5)),
                      box=(CARD_SIZE[0] + 6, CARD_SIZE[1] + 6), at=CARD_AT),
                panel("Card", Win.CARD, OPAQUE_PANEL, anchors=((0.5, 0.5), (0.5, 0.5)), box=CARD_SIZE, at=CARD_AT),
                {"id": Win.TROPHY, "name": "Trophy", "transform": {"position": [0, 152, 0]},
                 "components": [rect((0.5, 0.5), (0.5, 0.5), (170, 156)),
                                {"type": "Image", "_sprite": "sprites/trophy.svg", "_raycastTarget": False},
                                {"type": "ImageUI", "_image": Win.TROPHY}]},
                label("Congratulations", Win.CONGRATULATIONS, "Congratulations!", 40, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)),
                      box=(600, 56), at=(0, 45), extra=[{"type": "TextUI"}]),
                label("Run time", Win.RUN_TIME, "<size=45%>Your time</size><br>{0}", 84, GOLD_TEXT,
                      anchors=((0.5, 0.5), (0.5, 0.5)), box=(600, 150), at=(0, -50), extra=[{"type": "TextUI"}]),
                label("Best time", Win.BEST_TIME, "Best time  {0}", 26, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)),
                      box=(600, 44), at=(0, -148), extra=[{"type": "TextUI"}]),
                {"id": Win.FOOTER, "name": "Footer", "transform": {"position": [0, 40, 0]},
                 "components": [rect((0, 0), (1, 0), (0, 80)),
                                {"type": "BaseScreenUI", "_outPos": [0, -1, 0], "_originalPos": [0, 40, 0]}],
                 "children": [panel("Band", Win.FOOTER_BAND, OPAQUE_PANEL),
                              label("Restart prompt", Win.RESTART, "Click to run again", 34, CREAM,
                                    extra=[{"type": "TextUI", "_visibleOnAwake": False}])]},
                {"id": Win.CONFETTI, "name": "Confetti",
                 "components": [rect((0, 0), (1, 1)),
                                {"type": "ConfettiBurst", "_colors": CONFETTI_COLORS, "_delay": 0.7,
                                 "_pieces": ["sprites/confetti_strip.svg", "sprites/confetti_star.svg",
                                             "sprites/confetti_curl.svg"]}]},
            ]}


ACHIEVEMENTS = [
    ("COMPLETE_STAGE_1", "Wake the Dragon", "Drive the sword into the dragon on the first stage.", "stage"),
    ("COMPLETE_STAGE_2", "Longer Reach", "Finish the second stage.", "stage"),
    ("COMPLETE_STAGE_3", "Halfway Hero", "Finish the third stage.", "stage"),
    ("COMPLETE_STAGE_4", "Nearly There", "Finish the fourth stage.", "stage"),
    ("COMPLETE_STAGE_5", "The Final Poke", "Finish the last stage.", "stage"),
    ("TIME_SUB_10", "Under Ten", "Finish a run in 10 minutes or less.", "time"),
    ("TIME_SUB_5", "Under Five", "Finish a run in 5 minutes or less.", "time"),
    ("TIME_SUB_4", "Under Four", "Finish a run in 4 minutes or less.", "time"),
    ("TIME_SUB_3_30", "Three and a Half", "Finish a run in 3:30 or less.", "time"),
    ("TIME_SUB_3", "Lightning Knight", "Finish a run in 3 minutes or less.", "time"),
    ("EXTRA_DRAGON_HEAD", "Head Start", "Stand on the dragon's head.", "extra"),
    ("EXTRA_LENGTH_2_TOP_PATH", "High Road", "Take the top path with the third blade.", "extra"),
    ("EXTRA_SKIP_STAGE_4", "Shortcut", "Skip past the fourth stage.", "extra"),
]


class Toast:
    """The achievements' manager and the toast that announces an unlock."""
    OVERLAY, PLACE, TOAST, ICON, TITLE, DESCRIPTION = range(470, 476)
    MANAGER = 480


def achievements():
    """The manager with every achievement's title, description and icon, and the toast that
    announces an unlock, on its own canvas above the fader."""
    manager = {"id": Toast.MANAGER, "name": "Achievements", "components": [{
        "type": "AchievementManager", "_toast": Toast.TOAST,
        "_achievements": [{"_id": i, "_title": t, "_description": d, "_icon": f"sprites/medal_{k}.svg"}
                          for i, t, d, k in ACHIEVEMENTS]}]}
    toast = {"id": Toast.OVERLAY, "name": "Overlay", "components": [
        {"type": "Canvas", "_sortOrder": 2, "_referenceResolution": [1244.44, 700]}],
        "children": [{"id": Toast.PLACE, "name": "Toast place", "transform": {"position": [-234, -166, 0]},
                      "components": [rect((1, 1), (1, 1), (440, 92))],
                      "children": [panel("Toast", Toast.TOAST, PANEL, extra=[
                          {"type": "AchievementToastUI", "_outPos": [0.75, 0, 0], "_originalPos": [0, 0, 0],
                           "_icon": Toast.ICON, "_titleText": Toast.TITLE, "_descriptionText": Toast.DESCRIPTION,
                           "_transitionInTime": 0.4, "_transitionOutTime": 0.4,
                           "_moveAtEnd": True, "_endAnchor": [0.5, 0.5], "_endPosition": [*TOAST_END_AT, 0]}], children=[
                          {"id": Toast.ICON, "name": "Icon", "transform": {"position": [46, 0, 0]},
                           "components": [rect((0, 0.5), (0, 0.5), (72, 72)),
                                          {"type": "Image", "_sprite": "sprites/medal_time.svg",
                                           "_raycastTarget": False}]},
                          label("Title", Toast.TITLE, "{0}", 25, GOLD_TEXT, align="Left", anchors=((0, 0.5), (1, 1)),
                                box=(-112, 0), at=(40, -2), extra=[{"type": "TextUI"}]),
                          # Two lines' room: the longer descriptions wrap instead of running off.
                          label("Description", Toast.DESCRIPTION, "{0}", 16, CREAM, align="Left", anchors=((0, 0), (1, 0.5)),
                                box=(-112, 0), at=(40, 4), extra=[{"type": "TextUI"}], wrap=True)])]}]}
    return [manager, toast]


class Run:
    """The speedrun layer's objects."""
    MANAGER, OVERLAY, SPLITS, SPLITS_TEXT, INPUT_DISPLAY, INPUT_KEYS = range(490, 496)


def speedrun():
    """The speedrun layer: it survives restarts, with its own overlay canvas: the splits panel
    on the right under the corner buttons, the input display at the bottom centre. Both start
    hidden; the settings switch them on."""
    return {"id": Run.MANAGER, "name": "Speedrun", "components": [{
        "type": "SpeedrunManager", "_splitsPanel": Run.SPLITS, "_splitsText": Run.SPLITS_TEXT,
        "_inputPanel": Run.INPUT_DISPLAY, "_inputText": Run.INPUT_KEYS}],
        # Under the game's own canvas: the pause screen, the completion screen and the fader cover it.
        "children": [{"id": Run.OVERLAY, "name": "Speedrun overlay", "components": [
            {"type": "Canvas", "_sortOrder": 0, "_referenceResolution": [1244.44, 700]}],
            "children": [
                # Hung from its top edge: the manager fits its height to the rows.
                {"id": Run.SPLITS, "name": "Splits", "active": False, "transform": {"position": [-166, -98, 0]},
                 "components": [rect((1, 1), (1, 1), (300, 196), pivot=(0.5, 1)),
                                {"type": "Image", "_color": [0.12, 0.08, 0.07, 0.72], "_raycastTarget": False}],
                 "children": [label("Splits text", Run.SPLITS_TEXT, "", 16, CREAM, align="Left", valign="Top", box=(-20, -14))]},
                {**panel("Input display", Run.INPUT_DISPLAY, (0.12, 0.08, 0.07, 0.6), anchors=((0.5, 0), (0.5, 0)), box=(560, 40),
                         at=(0, 34), children=[label("Input keys", Run.INPUT_KEYS, "", 20, CREAM, box=(-16, 0))]), "active": False},
            ]}]}


# The pause and settings screen (ids 500-899) --------------------------------------------------
class Pause:
    """The pause screen's pages and the widgets its behaviours name (a toggle's or a slider's
    parts follow its id; a button's caption is the id after it)."""
    WHERE, MAIN_PAGE, FIRST_MAIN_BUTTON, VERSION, SUB_PAGES = 507, 510, 513, 529, 599
    SETTINGS, CONTROLS, STAGE_SELECT, ACHIEVEMENTS, QUIT = 530, 560, 740, 760, 660
    MUSIC, EFFECTS, PREDICTIVE_CAMERA, CAMERA_SHAKE, TUTORIAL_PROMPTS = 535, 540, 546, 550, 724
    MILLISECONDS, BEST_TIME, LAP_COUNTER, FULLSCREEN, VSYNC, WINDOW_SIZE = 700, 704, 708, 713, 717, 721
    FIRST_STAGE, FIRST_ACHIEVEMENT, ACHIEVEMENT_SUMMARY = 746, 640, 764
    GAME_SPEED, SPLITS_PANEL, GHOST, INPUT_DISPLAY, LIVE_SPLIT, EXPORT_SPLITS, LIVE_SPLIT_PRACTICE = (
        869, 871, 875, 879, 883, 887, 891)
    BLADE_TRAIL = 895


PLATE, PLATE_TEXT = (0.29, 0.2, 0.15, 1), CREAM
PAGE = (0.16, 0.11, 0.09, 1)  # opaque: the HUD's clock must not show through
SCREEN = G.PAUSE_SCREEN


def call(op, arg=None, target=SCREEN, component="PauseScreenUI"):
    b = {"target": target, "component": component, "operation": op}
    if arg is not None:
        b["arg"] = arg
    return [b]


def button(name, id_, text_, on_click, at, box=(360, 46), size=26, anchors=((0.5, 0.5), (0.5, 0.5)),
           label_id=None, color=PLATE):
    """A plate with a centred caption; its image is what the keyboard focus tints."""
    return {"id": id_, "name": name, "transform": {"position": [at[0], at[1], 0]},
            "components": [rect(anchors[0], anchors[1], box), {"type": "Image", "_color": list(color)},
                           {"type": "Button", "onClick": on_click}],
            "children": [label("Caption", label_id or id_ + 1, text_, size, PLATE_TEXT)]}


def toggle(name, id_, text_, setter, at, target=SCREEN, component="PauseScreenUI", width=400):
    """A row plate: the caption on the left, a box on the right whose mark shows it on."""
    return {"id": id_, "name": name, "transform": {"position": [at[0], at[1], 0]},
            "components": [rect((0.5, 0.5), (0.5, 0.5), (width, 42)), {"type": "Image", "_color": list(PLATE)},
                           {"type": "Toggle", "_graphic": id_ + 3, "onValueChanged": call(setter, None, target, component)}],
            "children": [label("Caption", id_ + 1, text_, 23, PLATE_TEXT, align="Left", box=(-90, 0), at=(-30, 0)),
                         {"id": id_ + 2, "name": "Box", "transform": {"position": [-26, 0, 0]},
                          "components": [rect((1, 0.5), (1, 0.5), (28, 28)),
                                         {"type": "Image", "_color": list(CREAM), "_raycastTarget": False}],
                          "children": [{"id": id_ + 3, "name": "Mark",
                                        "components": [rect((0.5, 0.5), (0.5, 0.5), (18, 18)),
                                                       {"type": "Image", "_color": [0.42, 0.62, 0.25, 1],
                                                        "_raycastTarget": False}]}]}]}


def slider(name, id_, text_, setter, at, drag_end=None):
    """Caption above a track; a gold fill and a cream handle follow the value."""
    s = {"type": "Slider", "_value": 1, "_fillRect": id_ + 2, "_handleRect": id_ + 3,
         "onValueChanged": call(setter)}
    if drag_end:
        s["onDragEnd"] = call(drag_end)
    # The frame round the track is what the keyboard focus tints: wide enough to read as a frame.
    return [label(name + " caption", id_ + 4, text_, 23, CREAM, align="Left", anchors=((0.5, 0.5), (0.5, 0.5)),
                  box=(400, 30), at=(at[0], at[1] + 32)),
            {"id": id_, "name": name, "transform": {"position": [at[0], at[1], 0]},
             "components": [rect((0.5, 0.5), (0.5, 0.5), (400, 30)), {"type": "Image", "_color": list(PLATE)}, s],
             "children": [{"id": id_ + 1, "name": "Track", "components": [
                              rect((0, 0), (1, 1), (-16, -16)), {"type": "Image", "_color": [0.12, 0.08, 0.06, 1],
                                                                 "_raycastTarget": False}],
                           "children": [{"id": id_ + 2, "name": "Fill", "components": [
                               rect((0, 0), (1, 1), (0, 0), pivot=(0, 0.5)),
                               {"type": "Image", "_color": list(GOLD_TEXT), "_raycastTarget": False}]}]},
                          {"id": id_ + 3, "name": "Handle", "components": [
                              rect((1, 0.5), (1, 0.5), (18, 40)),
                              {"type": "Image", "_color": list(CREAM), "_raycastTarget": False}]}]}]


# A plate stands 30 below the view's top: a cap carries it up to the edge, so the HUD's clock
# behind it is covered whole instead of peeking out over the plate's top.
CAP_IDS = {Pause.MAIN_PAGE: 502, Pause.SETTINGS: 503, Pause.CONTROLS: 504, Pause.STAGE_SELECT: 505,
           Pause.ACHIEVEMENTS: 506}


def cap(page_id):
    return panel("Cap", CAP_IDS[page_id], PAGE, anchors=((0, 1), (1, 1)), box=(0, 30), at=(0, 15))


PAGE_WIDTH = 900  # the corner buttons (sound, resume) stay in view beside a page
PAGE_HEIGHT = 680


def page(name, id_, title, children, back_id):
    """A sub-page: a plate filling most of the view, its title at the top, Back at the bottom."""
    return {"id": id_, "name": name, "active": False,
            "children": [panel("Plate", id_ + 1, PAGE, anchors=((0.5, 0.5), (0.5, 0.5)), box=(PAGE_WIDTH, PAGE_HEIGHT), children=[
                cap(id_),
                label("Title", id_ + 2, title, 44, GOLD_TEXT, anchors=((0, 1), (1, 1)), box=(0, 60), at=(0, -40)),
                *children,
                button("Back", back_id, "Back", call("Back"), (0, 34 - PAGE_HEIGHT / 2), box=(240, 44))])]}


# The controls page's rows: the six actions (caption, the Assign operation's name, the pause
# screen's label fields of its key and button), then the pause button, whose key is Escape.
KEY_ROWS = [(a["caption"], a["name"], "_" + a["name"][0].lower() + a["name"][1:], "_pad" + a["name"])
            for a in PLAYER_ACTIONS] + [("Pause", None, None, "_padPause")]


def controls_page():
    rows, refs = [], {}
    rows.append(label("Keyboard", 566, "Keyboard", 22, GOLD_TEXT, anchors=((0.5, 0.5), (0.5, 0.5)), box=(220, 30),
                      at=(30, 212)))
    rows.append(label("Controller", 567, "Controller", 22, GOLD_TEXT, anchors=((0.5, 0.5), (0.5, 0.5)),
                      box=(220, 30), at=(280, 212)))
    for k, (caption, op, field, pad_field) in enumerate(KEY_ROWS):
        y, base = 170 - 48 * k, 570 + 8 * k
        rows.append(label(caption, base, caption, 24, CREAM, align="Left", anchors=((0.5, 0.5), (0.5, 0.5)),
                          box=(260, 40), at=(-310, y)))
        if op:
            rows.append(button(caption + " key", base + 1, "?", call("Assign" + op), (30, y), box=(220, 40), size=24))
            refs[field] = base + 2
        else:  # the pause key is Escape, as on every desktop
            rows.append(label(caption + " key", base + 1, "Escape", 24, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)),
                              box=(220, 40), at=(30, y)))
        pad_op = "AssignPad" + (op or "Pause")
        rows.append(button(caption + " button", base + 3, "?", call(pad_op), (280, y), box=(220, 40), size=24))
        refs[pad_field] = base + 4
    rows.append(button("Restore keys", 630, "Default keys", call("RestoreDefaultMapping"), (30, -176),
                       box=(220, 40), size=22))
    rows.append(button("Restore buttons", 632, "Default buttons", call("RestoreDefaultPadMapping"), (280, -176),
                       box=(220, 40), size=22))
    rows.append(label("Hint", 634, "Choose an action, then press its new key or button. A left click cancels.",
                      18, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)), box=(900, 28), at=(0, -222)))
    return page("Controls", Pause.CONTROLS, "Controls", rows, 782), refs


def settings_page():
    """Two columns of options, then the speedrun's along the foot; Back alone at the bottom."""
    col_l, col_r = -215, 215

    def header(name, id_, text_, x, y):
        return label(name, id_, text_, 26, GOLD_TEXT, anchors=((0.5, 0.5), (0.5, 0.5)), box=(400, 32), at=(x, y))
    kids = [header("Sound", 534, "Sound", col_l, 236),
            *slider("Music volume", Pause.MUSIC, "Music", "SetMusicVolume", (col_l, 174)),
            *slider("Effects volume", Pause.EFFECTS, "Effects", "SetSFXVolume", (col_l, 110), drag_end="OnSfxSliderDragEnd"),
            header("Camera", 545, "Play", col_l, 62),
            toggle("Tutorial prompts", Pause.TUTORIAL_PROMPTS, "Tutorial prompts", "SetTutorialPrompts", (col_l, 20)),
            toggle("Predictive camera", Pause.PREDICTIVE_CAMERA, "Camera looks ahead", "SetPredictiveCamera", (col_l, -25)),
            toggle("Camera shake", Pause.CAMERA_SHAKE, "Camera shake", "SetCameraShake", (col_l, -70)),
            header("Timer", 554, "Timer", col_r, 236),
            toggle("Milliseconds", Pause.MILLISECONDS, "Thousandths", "SetShowMilliseconds", (col_r, 194)),
            toggle("Best time", Pause.BEST_TIME, "Best time", "SetShowBestTime", (col_r, 149)),
            toggle("Lap counter", Pause.LAP_COUNTER, "Lap counter", "SetShowLapCounter", (col_r, 104)),
            header("Display", 712, "Display", col_r, 62),
            toggle("Fullscreen", Pause.FULLSCREEN, "Fullscreen", "SetFullscreen", (col_r, 20)),
            toggle("Vsync", Pause.VSYNC, "Vertical sync", "SetVSync", (col_r, -25)),
            button("Window size", Pause.WINDOW_SIZE, "1280 x 720", call("NextWindowSize"), (col_r, -70), box=(400, 42), size=23),
            *speedrun_rows(col_l, col_r)]
    settings = page("Settings", Pause.SETTINGS, "Settings", kids, 780)
    settings["components"] = [{"type": "SpeedrunSettingsUI", "_splitsPanelToggle": Pause.SPLITS_PANEL,
                               "_ghostToggle": Pause.GHOST, "_inputDisplayToggle": Pause.INPUT_DISPLAY,
                               "_liveSplitToggle": Pause.LIVE_SPLIT, "_liveSplitPracticeToggle": Pause.LIVE_SPLIT_PRACTICE,
                               "_assistSpeedText": Pause.GAME_SPEED + 1}]
    return settings


def speedrun_rows(col_l, col_r):
    """The speedrun options along the page's foot, four rows in the two columns (the splits'
    own on the right); SpeedrunSettingsUI on the page shows and sets them."""
    def run_toggle(name, id_, text_, setter, at, width=400):
        return toggle(name, id_, text_, setter, at, target=Pause.SETTINGS, component="SpeedrunSettingsUI", width=width)
    return [button("Game speed", Pause.GAME_SPEED, "Game speed 100 %", call("NextAssistSpeed", None, Pause.SETTINGS, "SpeedrunSettingsUI"),
                   (col_l, -118), box=(400, 42), size=23),
            run_toggle("Splits panel", Pause.SPLITS_PANEL, "Splits panel", "SetSplitsPanel", (col_l, -163)),
            run_toggle("Ghost", Pause.GHOST, "Ghost of the best run", "SetGhost", (col_l, -208)),
            run_toggle("Input display", Pause.INPUT_DISPLAY, "Input display", "SetInputDisplay", (col_l, -253)),
            run_toggle("LiveSplit link", Pause.LIVE_SPLIT, "LiveSplit link", "SetLiveSplit", (col_r, -118)),
            run_toggle("LiveSplit in practice", Pause.LIVE_SPLIT_PRACTICE, "LiveSplit in practice", "SetLiveSplitPractice", (col_r, -163)),
            button("Export splits", Pause.EXPORT_SPLITS, "Export splits", call("ExportSplits", None, Pause.SETTINGS, "SpeedrunSettingsUI"),
                   (col_r, -208), box=(400, 42), size=23),
            blade_trail_toggle((col_r, -253))]


def blade_trail_toggle(at):
    """The side cave's reward, switched on and off here once it is earned (dim until then)."""
    return toggle("Ember trail", Pause.BLADE_TRAIL, "Ember trail (the cave's)", "SetBladeTrail", at)


def stage_page():
    kids = [label("About", 744, "Practise from a later stage: the run starts again there, with the laps cleared.",
                  22, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)), box=(900, 40), at=(0, 120))]
    kids += [button(f"Stage {i + 1}", Pause.FIRST_STAGE + 2 * i, f"Stage {i + 1}", call("StageSelect", i), (-360 + 180 * i, 30),
                    box=(160, 70), size=28) for i in range(5)]
    return page("Stage select", Pause.STAGE_SELECT, "Stage select", kids, 784)


def achievements_page():
    rows = [label(f"Achievement {k + 1}", Pause.FIRST_ACHIEVEMENT + k, "", 21, CREAM, align="Left", anchors=((0.5, 0.5), (0.5, 0.5)),
                  box=(420, 56), at=(-220 + 440 * (k // 7), 200 - 62 * (k % 7))) for k in range(14)]
    page_ = page("Achievements", Pause.ACHIEVEMENTS, "Achievements", [
        label("Summary", Pause.ACHIEVEMENT_SUMMARY, "", 22, GOLD_TEXT, anchors=((0.5, 0.5), (0.5, 0.5)), box=(400, 30), at=(0, -222)),
        *rows], 786)
    page_["components"] = [{"type": "AchievementListUI", "_rows": [Pause.FIRST_ACHIEVEMENT + k for k in range(14)],
                            "_summaryText": Pause.ACHIEVEMENT_SUMMARY}]
    return page_


def quit_page():
    return {"id": Pause.QUIT, "name": "Quit to desktop", "active": False, "children": [
        panel("Plate", 661, PAGE, anchors=((0.5, 0.5), (0.5, 0.5)), box=(620, 300), children=[
            label("Question", 662, "Quit to desktop?", 42, GOLD_TEXT, anchors=((0.5, 0.5), (0.5, 0.5)),
                  box=(560, 60), at=(0, 80)),
            label("Note", 663, "Your settings and best time are kept.", 22, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)),
                  box=(560, 30), at=(0, 25)),
            # The safe answer first: it takes the focus when the page opens.
            button("No", 666, "Keep playing", call("Back"), (-130, -70), box=(220, 50)),
            button("Yes", 664, "Quit", call("QuitToDesktop"), (130, -70), box=(220, 50))])]}


MAIN_BUTTONS = [("Resume", call("Toggle", None, G.PAUSE_TOGGLE, "PauseButtonUI")),
                ("Settings", call("ShowSubmenu", 0)), ("Controls", call("ShowSubmenu", 1)),
                ("Stage select", call("ShowSubmenu", 2)), ("Achievements", call("ShowSubmenu", 3)),
                ("Back to checkpoint", call("QuitGame")),
                # The maker's page: the game's own manual, installed with it.
                ("Our website", [{"component": "GameplayUtils", "operation": "OpenWebsite"}]),
                ("Quit to desktop", call("ShowSubmenu", 4))]


def pause_screen():
    """Loads hidden where its slide starts (one screen up, switched off). The main page slides out
    to the left as a sub-page slides in from the right."""
    controls, key_refs = controls_page()
    main_page = {"id": Pause.MAIN_PAGE, "name": "Main page", "components": [
        {"type": "BaseScreenUI", "_outPos": [-1, 0, 0], "_transitionInTime": 0.3, "_transitionOutTime": 0.3}],
        "children": [panel("Plate", 511, PAGE, anchors=((0.5, 0.5), (0.5, 0.5)), box=(460, 640), children=[
            cap(Pause.MAIN_PAGE),
            label("Title", 512, "Paused", 56, GOLD_TEXT, anchors=((0, 1), (1, 1)), box=(0, 70), at=(0, -48)),
            # Where the run stands: the stage being played and the blade's form.
            label("Where", Pause.WHERE, "{0}\nBlade: form {1} of {2}", 21, CREAM, anchors=((0, 1), (1, 1)), box=(0, 52),
                  at=(0, -112), extra=[{"type": "TextUI"}]),
            *[button(text_, Pause.FIRST_MAIN_BUTTON + 2 * k, text_, on_click, (0, 146 - 50 * k))
              for k, (text_, on_click) in enumerate(MAIN_BUTTONS)],
            label("Version", Pause.VERSION, "Version {0}", 18, CREAM, anchors=((0, 0), (1, 0)), box=(0, 28), at=(0, 22),
                  extra=[{"type": "TextUI"}])])]}
    sub = {"id": Pause.SUB_PAGES, "name": "Sub-pages", "transform": {"position": [1244.44, 0, 0]}, "active": False,
           "components": [{"type": "BaseScreenUI", "_outPos": [1.78, 0, 0], "_transitionInTime": 0.3,
                           "_transitionOutTime": 0.3}],
           "children": [settings_page(), controls, stage_page(), achievements_page(), quit_page()]}
    quit_button = Pause.FIRST_MAIN_BUTTON + 2 * [text_ for text_, _ in MAIN_BUTTONS].index("Back to checkpoint")
    screen = {"type": "PauseScreenUI", "_versionText": Pause.VERSION, "_mainMenu": Pause.MAIN_PAGE,
              "_subMenu": Pause.SUB_PAGES,
              "_subMenus": [Pause.SETTINGS, Pause.CONTROLS, Pause.STAGE_SELECT, Pause.ACHIEVEMENTS, Pause.QUIT],
              "_quitButton": quit_button,
              "_defaultKeyColor": list(CREAM), "_assignIndicatorColor": [1, 0.36, 0.3, 1],
              "_activeResetStageColor": [0.33, 0.6, 0.27, 1],
              "_sfxSlider": Pause.EFFECTS, "_musicSlider": Pause.MUSIC, "_predictiveCameraToggle": Pause.PREDICTIVE_CAMERA,
              "_cameraShakeToggle": Pause.CAMERA_SHAKE, "_showMillisecondsToggle": Pause.MILLISECONDS,
              "_tutorialPromptsToggle": Pause.TUTORIAL_PROMPTS, "_bladeTrailToggle": Pause.BLADE_TRAIL, "_whereText": Pause.WHERE,
              "_showBestTimeToggle": Pause.BEST_TIME, "_showLapCounterToggle": Pause.LAP_COUNTER,
              "_fullscreenToggle": Pause.FULLSCREEN, "_vsyncToggle": Pause.VSYNC, "_windowSizeText": Pause.WINDOW_SIZE + 1,
              "_keyBindSfx": "sounds/checkpoint.wav", "_restoreDefaultSfx": "sounds/restart.wav",
              "_sfxTestClips": ["sounds/sword_hit_1.wav", "sounds/sword_hit_2.wav"],
              "_stageSelectButtons": [Pause.FIRST_STAGE + 2 * i for i in range(5)], **{k: v for k, v in key_refs.items()}}
    return {"id": SCREEN, "name": "Pause screen", "active": False, "transform": {"position": [0, 700, 0]},
            "components": [screen, {"type": "MenuNavigator", "_screen": SCREEN, "_focusColor": [0.7, 0.45, 0.15, 1]}],
            "children": [panel("Backdrop", 501, (0.05, 0.03, 0.02, 0.55)), main_page, sub]}


# The publisher's shell (string ids "shell_...") ----------------------------------------------
# Shown only while the game runs with a publisher's service (--publisher local is our stand-in):
# the consent dialog over the title, the links to the publisher's pages under the title's
# prompt (Main's Menu), and the panels the stand-in shows for its interstitials, its pages and
# its compliance loading panel. Without a publisher all of it stays switched off. The consent
# text is our own: the publisher's notice comes with its service.
SHELL = "shell"
SHELL_DARK = (0.09, 0.07, 0.11, 1)
CONSENT_TEXT = ("This edition comes to you through a publisher. Its service shows an advertisement now "
                "and then; its privacy policy tells what it collects and how it is kept. Do you agree?")


def main_call(op):
    return [{"target": G.MAIN, "component": "Main", "operation": op}]


def shell_button(name, id_, text_, on_click, at, box, size=24, anchors=((0.5, 0.5), (0.5, 0.5))):
    return button(name, id_, text_, on_click, at, box, size, anchors, label_id=id_ + "_caption")


def publisher_links():
    """Main's Menu: the publisher's three pages in a row at the foot of the title."""
    links = [("Privacy policy", "OnClickYinsi"), ("More games", "OnClickMore"), ("Customer service", "OnClickLianxi")]
    return {"id": "shell_links", "name": "Publisher links", "active": False, "children": [
        {"id": "shell_menu", "name": "Menu", "children": [
            shell_button(text_, f"shell_link_{k}", text_, main_call(op), (240 * (k - 1), 42), (220, 40), 20,
                         ((0.5, 0), (0.5, 0)))
            for k, (text_, op) in enumerate(links)]}]}


def full_screen(name, id_, color, on_click, children, extra=()):
    """A panel over the whole view whose press anywhere runs `on_click`."""
    return {"id": id_, "name": name, "active": False,
            "components": [rect((0, 0), (1, 1)), {"type": "Image", "_color": list(color)},
                           {"type": "Button", "onClick": on_click}, *extra],
            "children": children}


def catches_presses(o):
    o["components"][1]["_raycastTarget"] = True
    return o


def consent_dialog():
    """Over the title until answered; the dim backdrop keeps presses from the title behind it."""
    answer = lambda op: main_call(op) + call("CloseConsent", None, SHELL, "PublisherShell")
    return {"id": "shell_consent", "name": "Consent dialog", "active": False, "children": [
        catches_presses(panel("Backdrop", "shell_consent_backdrop", (0.05, 0.03, 0.02, 0.5))),
        panel("Plate", "shell_consent_plate", PAGE, anchors=((0.5, 0.5), (0.5, 0.5)), box=(700, 320), at=(0, -95),
              children=[
                  label("Title", "shell_consent_title", "Before you play", 36, GOLD_TEXT, anchors=((0, 1), (1, 1)),
                        box=(0, 50), at=(0, -34)),
                  label("Text", "shell_consent_text", CONSENT_TEXT, 20, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)),
                        box=(620, 96), at=(0, 28), wrap=True),
                  shell_button("Privacy policy", "shell_consent_policy", "Read the privacy policy",
                               main_call("OnClickYinsi"), (0, -50), (300, 34), 19),
                  shell_button("Agree", "shell_agree", "Agree", answer("OnClickAgree"), (-130, -110), (220, 46)),
                  shell_button("Refuse", "shell_refuse", "Refuse", answer("OnClickRefuse"), (130, -110), (220, 46)),
              ])]}


def interstitial():
    """The stand-in's advertisement: it names the call and its number, and a press closes it."""
    return full_screen("Interstitial", "shell_interstitial", SHELL_DARK, call("CloseInterstitial", None, SHELL,
                                                                             "PublisherShell"), [
        panel("Frame", "shell_ad_frame", (0.97, 0.84, 0.48, 0.12), anchors=((0.5, 0.5), (0.5, 0.5)),
              box=(900, 420), at=(0, 10)),
        label("Heading", "shell_ad_heading", "Advertisement", 64, GOLD_TEXT, anchors=((0.5, 0.5), (0.5, 0.5)),
              box=(900, 80), at=(0, 110)),
        label("Call", "shell_ad_call", "{0}, call {1}", 30, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)), box=(900, 40),
              at=(0, 20)),
        label("Note", "shell_ad_note", "The publisher's advertisement shows here.", 22, CREAM,
              anchors=((0.5, 0.5), (0.5, 0.5)), box=(900, 30), at=(0, -30)),
        label("Close", "shell_ad_close", "Press anywhere to close", 22, GOLD_TEXT, anchors=((0.5, 0.5), (0.5, 0.5)),
              box=(900, 30), at=(0, -140)),
    ], extra=[{"type": "ShowAdSrc"}])


def publisher_page():
    """The stand-in's page: a plate naming the page; a press anywhere closes it."""
    return full_screen("Page", "shell_page", (0.05, 0.03, 0.02, 0.6), call("ClosePage", None, SHELL, "PublisherShell"), [
        panel("Plate", "shell_page_plate", PAGE, anchors=((0.5, 0.5), (0.5, 0.5)), box=(760, 320), children=[
            label("Title", "shell_page_title", "{0}", 44, GOLD_TEXT, anchors=((0, 1), (1, 1)), box=(0, 60), at=(0, -48)),
            label("Text", "shell_page_text", "The publisher's page opens here. This stand-in has none of the "
                  "publisher's pages to show.", 22, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)), box=(640, 90), at=(0, 0),
                  wrap=True),
            label("Close", "shell_page_close", "Press anywhere to close", 20, GOLD_TEXT, anchors=((0, 0), (1, 0)),
                  box=(0, 30), at=(0, 36))])])


def publisher_shell():
    """On a canvas of its own above everything else, the achievement toasts too."""
    loading = {**panel("Loading panel", "shell_loading", SHELL_DARK, children=[
        label("Loading", "shell_loading_text", "Loading", 40, CREAM)]), "active": False}
    return [{"id": SHELL, "name": "Publisher shell", "components": [
                {"type": "Canvas", "_sortOrder": 3, "_referenceResolution": [1244.44, 700]},
                {"type": "PublisherShell", "_shellObjects": ["shell_consent", "shell_links"],
                 "_consentDialog": "shell_consent", "_interstitial": "shell_interstitial",
                 "_interstitialText": "shell_ad_call", "_page": "shell_page", "_pageTitle": "shell_page_title",
                 "_loadingPanel": "shell_loading"}],
             "children": [consent_dialog(), publisher_page(), interstitial(), loading]},
            # Kept through scene loads, as the publisher's session is.
            {"id": "shell_session", "name": "Publisher session", "components": [{"type": "Test"}]}]


# Pick-ups and feedback (scene 0's ids 800-819; the pick-ups' own templates) --------------------
ITEM = 7  # the physics layer of a dropped item's feet: it meets the ground and nothing else
ITEM_SPRITE_ORDER = 4
FEEDBACK_ORDER = 15  # floating texts and bursts over the knight and its blade
PROMPT_LAYER = 2  # a sorting layer above the whole world: the knight, the blade, the speech bubbles
GLOW = "sprites/particle_glow.svg"


def burst(id_, name, lifetime, speed, spread, size, colors, gravity, most):
    """One of the feedback's four long-lived emitters: it only ever bursts where it is moved."""
    return {"id": id_, "name": name, "components": [{
        "type": "ParticleEmitter", "_emitting": False, "_sprite": GLOW, "_order": FEEDBACK_ORDER, "_settings": {
            "_lifetime": lifetime, "_startSpeed": speed, "_spreadDegrees": spread, "_startSize": size[0],
            "_endSize": size[1], "_startColor": colors[0], "_endColor": colors[1], "_gravity": [0, gravity],
            "_rate": 0, "_maxParticles": most}}]}


class Bursts:
    """The particle manager, its bursts, and the floating texts' manager."""
    MANAGER, PLAYER_HIT, ENEMY_HIT, DEATH, HEAL = range(800, 805)
    FLOATING_TEXTS = 810


def feedback():
    """The particle bursts (hit, death, heal) and the floating texts, single for the whole game."""
    return [{"id": Bursts.MANAGER, "name": "Particles", "components": [{
                "type": "ParticleManager", "_playerHitParticles": Bursts.PLAYER_HIT,
                "_enemyHitParticles": Bursts.ENEMY_HIT, "_deathParticles": Bursts.DEATH, "_healParticles": Bursts.HEAL}],
             "children": [
                 burst(Bursts.PLAYER_HIT, "Player hit", 0.35, 4.5, 360, (0.16, 0.02), ([1, 0.95, 0.7, 1], [1, 0.55, 0.15, 0]), -6, 200),
                 burst(Bursts.ENEMY_HIT, "Enemy hit", 0.35, 4.5, 360, (0.16, 0.02), ([1, 0.6, 0.5, 1], [0.8, 0.15, 0.1, 0]), -6, 200),
                 burst(Bursts.DEATH, "Death", 0.7, 1.8, 360, (0.34, 0.08), ([0.92, 0.9, 0.86, 0.9], [0.5, 0.46, 0.42, 0]), 1.2, 300),
                 burst(Bursts.HEAL, "Heal", 0.8, 1.8, 140, (0.3, 0.05), ([0.75, 1, 0.7, 1], [1, 0.95, 0.45, 0]), 1.6, 400)]},
            {"id": Bursts.FLOATING_TEXTS, "name": "Floating texts",
             "components": [{"type": "TextDooberManager", "_dooberPrefab": "templates/text_doober.json"}]}]


def text_doober_template():
    """A floating text: a body the throw lifts (static until thrown) and a world label over it."""
    return [{"id": 1, "name": "Floating text", "components": [
                {"type": "RigidBody", "_bodyType": "Static", "_mass": 1, "_freezeRotation": True},
                {"type": "TextDoober", "_text": 2}],
             "children": [{"id": 2, "name": "Label", "components": [
                 {"type": "TextLabel", "_text": "{0}", "_fontSize": 0.5, "_rectSize": [4, 1.6],
                  "_alignment": "Center", "_verticalAlignment": "Middle",
                  # over the tutorial's plates, or a "+10 MP" thrown past one is lost behind it
                  "_sortingLayer": PROMPT_LAYER, "_order": 2,
                  "_outlineColor": [0.12, 0.08, 0.07, 0.9]},
                 {"type": "TextUI", "_visibleOnAwake": False}]}]}]


# Per pick-up class: its fields as the map's properties name them (with their kinds), its
# picture and sound. A map object may name another picture in its `sprite` property.
PICKUPS = {
    "MoneyItem": ({"value": int}, "sprites/item_coin.svg", "sounds/pickup_coin.wav"),
    "RecoveryItem": ({"hpRecoveryAmount": int, "mpRecoveryAmount": float, "potionsCount": int},
                     "sprites/item_potion.svg", "sounds/pickup_potion.wav"),
    "StatIncreaseItem": ({"maxHp": int, "maxMp": int, "baseAtk": int, "maxPotions": int},
                         "sprites/item_heart.svg", "sounds/pickup_heart.wav"),
    "AbilityUnlock": ({"ability": str}, "sprites/item_crystal.svg", "sounds/pickup_crystal.wav"),
}
pickup_ids = iter(range(24000, 25000))


def pickup_fields(kind, props, where):
    """The pick-up component's values from a map object's properties, refused naming the place
    when one is unknown or of the wrong kind (the game checks their ranges)."""
    fields, _, _ = PICKUPS[kind]
    out = {}
    for name, value in props.items():
        if name == "sprite":
            continue
        want = fields.get(name)
        ok = want is not None and (isinstance(value, (int, float)) and not isinstance(value, bool)
                                   if want is float else isinstance(value, want) and not isinstance(value, bool))
        if not ok:
            raise tiled_map.MapError(f"{where}: {kind} has no property {name!r}" if want is None else
                                     f"{where}: {name} must be {'a number' if want is float else want.__name__}")
        out["_" + name] = value
    return out


def pickup(kind, name, x, y, values, art=None, oid_=None, dropped=False):
    """A pick-up standing at (x, y): its trigger meets the knight's body only. A dropped one
    (a template) has a body and feet on the Item layer to land on the ground with."""
    _, sprite_path, sfx = PICKUPS[kind]
    new_id = oid_ or (lambda: next(pickup_ids))
    root = {"id": new_id(), "name": name, "layer": TRIGGER, "transform": {"position": [x, y, 0]},
            "components": [{"type": "CircleCollider", "_radius": 0.3, "_isTrigger": True},
                           {"type": kind, "_collectSfx": [sfx], **values},
                           sprite(art or sprite_path, ITEM_SPRITE_ORDER)]}
    if dropped:
        root["components"].insert(0, {"type": "RigidBody", "_mass": 0.3, "_freezeRotation": True, "_linearDrag": 0.5})
        root["children"] = [{"id": new_id(), "name": "Feet", "layer": ITEM, "components": [
            {"type": "CircleCollider", "_radius": 0.2, "_offset": [0, -0.05], "_friction": 1.0}]}]
    return root


def map_pickup(o, x, y):
    """A pick-up or a spawner of pick-ups placed in a map."""
    p = o["props"]
    if o["class"] == "EntitySpawner":
        prefab, delay = p.get("spawnPrefab"), p.get("spawnDelay", 2)
        if not isinstance(prefab, str) or not isinstance(delay, (int, float)):
            raise tiled_map.MapError(f"{o['where']}: an EntitySpawner needs spawnPrefab (a template) and a "
                                     f"numeric spawnDelay")
        return {"id": next(pickup_ids), "name": o["name"], "transform": {"position": [x, y, 0]},
                "components": [{"type": "EntitySpawner", "_spawnPrefab": prefab, "_spawnDelay": delay}]}
    return pickup(o["class"], o["name"], x, y, pickup_fields(o["class"], p, o["where"]), p.get("sprite"))


def write_item_templates():
    """What the pool hands out: floating texts, and the pick-ups that actors drop and spawners make."""
    def counter():
        n = iter(range(1, 100))
        return lambda: next(n)
    write("assets/templates/text_doober.json", text_doober_template())
    write("assets/templates/coin.json", [pickup("MoneyItem", "Coin", 0, 0, {"_value": 5}, oid_=counter(), dropped=True)])
    write("assets/templates/potion.json", [pickup("RecoveryItem", "Potion", 0, 0, {"_hpRecoveryAmount": 3},
                                                  oid_=counter(), dropped=True)])


# The trial cave's fights (the creatures a map places; their shot, looks and animations) --------
ENEMY, ENEMY_WEAPON, PLAYER_SHOT = 2, 8, 9  # the creatures' bodies; their weapons and shots; shots sent back
ENEMY_ORDER = 9             # behind the knight (10) and its blade (11)
SHOT_ORDER = 12
enemy_ids = iter(range(25000, 26000))
POSES = ("idle", "move", "tell", "attack", "hurt", "death")


def anim_asset(path, name, frames, time, loops=False, blocks=False):
    asset = {"type": "SpriteAnimData", "_name": name, "_timePerFrame": time}
    if loops:
        asset["_loops"] = True
    if blocks:
        asset["_blocks"] = True
    asset["_frames"] = frames
    write_text(path, json.dumps(asset, indent=1) + "\n")


def creature_anims(kind, tell_time):
    """A creature's six animations; the tell lasts as long as its tell, the death its fall."""
    art = lambda pose: f"sprites/enemy_{kind}_{pose}.svg"
    paths = {pose: f"animations/enemy_{kind}_{pose}.json" for pose in POSES}
    anim_asset("assets/" + paths["idle"], "idle", [art("idle_0"), art("idle_1")], 0.45, loops=True)
    anim_asset("assets/" + paths["move"], "move", [art("move_0"), art("move_1")], 0.15, loops=True)
    anim_asset("assets/" + paths["tell"], "tell", [art("tell")], tell_time, blocks=True)
    anim_asset("assets/" + paths["attack"], "attack", [art("attack")], 0.4, blocks=True)
    anim_asset("assets/" + paths["hurt"], "hurt", [art("hurt")], 0.25, blocks=True)
    anim_asset("assets/" + paths["death"], "death", [art("death")], 2.0, blocks=True)
    return paths


def knight_fight_anims():
    """The knight's hurt and death poses, beside its idle, walk and fall."""
    anim_asset("assets/animations/knight_hurt.json", "hurt", ["sprites/knight_hurt.svg"], 0.3, blocks=True)
    anim_asset("assets/animations/knight_death.json", "death", ["sprites/knight_death.svg"], 1.5, blocks=True)
    return ["animations/knight_hurt.json", "animations/knight_death.json"]


def signal_glow(id_, at, start, end):
    """The sparks an attack is announced with: switched on by the weapon's Signal, off by its use."""
    return {"id": id_, "name": "Tell glow", "active": False, "transform": {"position": at}, "components": [{
        "type": "ParticleEmitter", "_emitting": True, "_sprite": GLOW, "_order": ENEMY_ORDER + 2, "_settings": {
            "_lifetime": 0.4, "_startSpeed": 1.2, "_spreadDegrees": 360, "_startSize": 0.14, "_endSize": 0.02,
            "_startColor": start, "_endColor": end, "_gravity": [0, 1.5], "_rate": 40, "_maxParticles": 40}}]}


# Per kind: the actor's, controller's and weapon's values, and the weapon's make-up. A map's Enemy
# object names its kind and may set any of these values by its name without the underscore.
TELL = {"charger": 0.7, "spitter": 0.8, "warden": 0.6}
ENEMY_KINDS = {
    # Patrols the cave floor and charges: a lunge with its horns, whose rush of grit strikes.
    "charger": {
        "art": "beetle", "size": [0.9, 1.0], "mass": 3,
        "actor": {"_maxHP": 6, "_baseAtk": 1, "_hasTouchDamage": True, "_moveForce": 15, "_maxMoveSpeed": 2.5,
                  "_damageStunTime": 0.3, "_invulTime": 0.4},
        "controller": {"_minDetectionRange": 5, "_maxDetectionRange": 9, "_minAttackRange": 1.5,
                       "_maxAttackRange": 3.5, "_attackTellTime": TELL["charger"], "_minAttackDelay": 1.8,
                       "_maxAttackDelay": 3, "_postAttackStun": 0.6, "_allowJumping": False, "_state": "Wander"},
        "weapon": {"_attackPower": 1, "_attackImpulseForce": 18, "_attackUpImpulseForce": 1.5, "_animTime": 0.6,
                   "_autoAnimTime": False, "_cooldownTime": 0.5, "_hitKnockback": 12, "_hitUpKnockback": 5,
                   "_ownerHitKnockback": 4, "_ownerAnimId": "attack", "_sfx": ["sounds/beetle_charge.wav"],
                   "_volume": 0.5},
        "strike": {"size": [1.1, 0.7], "offset": [0.9, 0.45], "art": "sprites/enemy_beetle_rush.svg",
                   "art_at": [0.35, 0.1, 0]},
        "glow": ([0, 1.05, 0], [1, 0.55, 0.2, 1], [1, 0.2, 0.05, 0]),
    },
    # Sees far down the cave, keeps its distance and spits globs at the knight; the blade (or a
    # shield) sends them back.
    "spitter": {
        "art": "spitter", "size": [0.8, 0.9], "mass": 2,
        "actor": {"_maxHP": 3, "_moveForce": 10, "_maxMoveSpeed": 1.5, "_damageStunTime": 0.3, "_invulTime": 0.3},
        "controller": {"_minDetectionRange": 20, "_maxDetectionRange": 26, "_minAttackRange": 3,
                       "_maxAttackRange": 9, "_attackTellTime": TELL["spitter"], "_minAttackDelay": 1.6,
                       "_maxAttackDelay": 2.6, "_postAttackStun": 0.3, "_allowJumping": False,
                       # It keeps to its place: long watches, short strolls.
                       "_minIdleTime": 2, "_maxIdleTime": 5, "_minWanderTime": 0.3, "_maxWanderTime": 1},
        "launcher": {"_projectilePrefab": "templates/enemy_spit.json", "_fireForce": 6, "_attackImpulseForce": 1.5,
                     "_attackUpImpulseForce": 0.5, "at": [0, 0.45, 0]},
        "glow": ([0, 1.0, 0], [0.85, 1, 0.45, 1], [0.4, 0.8, 0.1, 0]),
    },
    # Holds a tall shield on the side it faces: it turns back shots and shoves with it.
    "warden": {
        "art": "warden", "size": [0.8, 1.3], "mass": 4,
        "actor": {"_maxHP": 5, "_moveForce": 16, "_maxMoveSpeed": 1.8, "_damageStunTime": 0.25, "_invulTime": 0.4},
        "controller": {"_minDetectionRange": 12, "_maxDetectionRange": 16, "_minAttackRange": 1.2,
                       "_maxAttackRange": 2.2, "_attackTellTime": TELL["warden"], "_minAttackDelay": 2,
                       "_maxAttackDelay": 3.5, "_postAttackStun": 0.4, "_allowJumping": False,
                       "_minIdleTime": 2, "_maxIdleTime": 5, "_minWanderTime": 0.3, "_maxWanderTime": 1},
        "weapon": {"_attackPower": 1, "_attackImpulseForce": 10, "_attackUpImpulseForce": 1, "_animTime": 0,
                   "_cooldownTime": 0.5, "_hitKnockback": 14, "_hitUpKnockback": 4, "_ownerHitKnockback": 3,
                   "_canDeflectProjectiles": True, "_deflectForce": 9, "_ownerAnimId": "attack",
                   "_sfx": ["sounds/shield_bash.wav"], "_volume": 0.5},
        "strike": {"size": [0.3, 1.25], "offset": [0.55, 0.65], "art": "sprites/enemy_warden_shield.svg",
                   "art_at": [0.35, 0.02, 0]},
        "glow": ([0, 1.45, 0], [0.55, 0.85, 1, 1], [0.3, 0.5, 1, 0]),
    },
}
FIGHT_SOUNDS = {"_onDamageSounds": ["sounds/enemy_hurt.wav"], "_onDamageVolume": 0.45,
                "_deathSounds": ["sounds/enemy_death.wav"], "_deathVolume": 0.5}
CREATURE_DROPS = "drops/cave_creature.json"  # a coin, perhaps another, and now and then a potion


def enemy_values(kind, props, where):
    """The kind's actor, controller and weapon values, with a map object's overrides (refused
    naming the place when a name is unknown or its value of another kind)."""
    k = ENEMY_KINDS[kind]
    weapon = k.get("weapon") or k.get("ability") or {n: v for n, v in k["launcher"].items() if n != "at"}
    parts = {"actor": dict(k["actor"]), "controller": dict(k["controller"]), "weapon": dict(weapon)}
    for name, value in props.items():
        if name == "kind":
            continue
        key = "_" + name
        part = next((p for p in parts.values() if key in p), None)
        if part is None and key in ("_state", "_behavior", "_avoidLedges", "_allowJumping"):
            part = parts["controller"]
        if part is None:
            raise tiled_map.MapError(f"{where}: a {kind} has no property {name!r}")
        old = part.get(key)
        if old is not None and type(old) is not type(value) and not (isinstance(old, (int, float)) and
                                                                    isinstance(value, (int, float)) and
                                                                    not isinstance(value, bool)):
            raise tiled_map.MapError(f"{where}: {name} must be {type(old).__name__}")
        part[key] = value
    return parts


def cave_enemy(o, x, y, new_id=None):
    """A creature standing at (x, y): its body and AI on the root, its weapon a child whose
    visual (turned with the creature) carries the striking area."""
    new_id = new_id or (lambda: next(enemy_ids))
    kind = o["props"].get("kind")
    if kind not in ENEMY_KINDS:
        raise tiled_map.MapError(f"{o['where']}: an Enemy's kind is one of {', '.join(ENEMY_KINDS)}, not {kind!r}")
    own = {n: v for n, v in o["props"].items() if n in ENEMY_MAP_ONLY}
    props = {n: v for n, v in o["props"].items() if n not in ENEMY_MAP_ONLY}
    k, values = ENEMY_KINDS[kind], enemy_values(kind, props, o["where"])
    root, weapon_id, glow_id = new_id(), new_id(), new_id()
    anims = creature_anims(k["art"], values["controller"]["_attackTellTime"])
    w, h = k["size"]
    glow = signal_glow(glow_id, *k["glow"])
    if "ability" in k:
        weapon = cave_ability(k, values, own, weapon_id, glow, new_id, o["where"])
    elif "launcher" in k:
        weapon = {"id": weapon_id, "name": "Throat", "layer": ENEMY_WEAPON,
                  "transform": {"position": k["launcher"]["at"]},
                  "components": [{"type": "BaseProjectileLauncher", **values["weapon"], "_signalParticles": glow_id},
                                 {"type": "AimAtPlayer"}],
                  "children": [dict(glow, transform={"position": [0, 0.55, 0]})]}
    else:
        strike, model_id, art_id = k["strike"], new_id(), new_id()
        model = {"id": model_id, "name": "Strike", "layer": ENEMY_WEAPON, "components": [
                    {"type": "BoxCollider", "_size": strike["size"], "_offset": strike["offset"], "_isTrigger": True},
                    {"type": "WeaponTrigger"}],
                 "children": [{"id": art_id, "name": "Picture", "transform": {"position": strike["art_at"]},
                               "components": [sprite(strike["art"], ENEMY_ORDER)]}]}
        weapon = {"id": weapon_id, "name": "Weapon", "layer": ENEMY_WEAPON,
                  "components": [{"type": k.get("weapon_type", "BaseWeapon"), **values["weapon"], "_model": model_id,
                                  "_signalParticles": glow_id}],
                  "children": [model, glow]}
    body = {"type": "RigidBody", "_mass": k["mass"], "_freezeRotation": True, "_linearDrag": 0.5, **k.get("body", {})}
    return {"id": root, "name": o["name"], "layer": ENEMY, "transform": {"position": [x, y, 0]}, "components": [
                body,
                # No friction, as the knight: the actor's own idle damping stops it.
                {"type": "BoxCollider", "_size": [w, h], "_offset": [0, h / 2], "_friction": 0, "_edgeRadius": 0.04},
                {"type": "BaseEnemyActor", **values["actor"], **FIGHT_SOUNDS, "_dropTable": CREATURE_DROPS,
                 "_weapon": weapon_id},
                {"type": "BaseEnemyController", "_enemyActor": root, **values["controller"]},
                sprite(f"sprites/enemy_{k['art']}_idle_0.svg", ENEMY_ORDER),
                {"type": "SpriteAnimator", "_handleMovement": True, "_defaultAnim": anims["idle"],
                 "_idleAnim": anims["idle"], "_moveAnim": anims["move"], "_animations": [anims[p] for p in POSES]}],
            "children": [weapon]}


def write_fight_assets():
    """The spitter's glob (a pooled projectile) and its two looks: its own, and the knight's once
    the blade has sent it back; and each creature as a template, for spawners and the pool."""
    write_text("assets/" + CREATURE_DROPS, json.dumps({"type": "DropTable", "_drops": [
        {"_prefab": "templates/coin.json", "_probability": 1}, {"_prefab": "templates/coin.json", "_probability": 0.5},
        {"_prefab": "templates/potion.json", "_probability": 0.25}]}, indent=1) + "\n")
    for kind in ENEMY_KINDS:
        n = iter(range(1, 100))
        one = {"class": "Enemy", "name": kind.capitalize(), "props": {"kind": kind}, "where": kind}
        write(f"assets/templates/enemy_{kind}.json", [cave_enemy(one, 0, 0, lambda: next(n))])
    write_text("assets/materials/spit.json",
               json.dumps({"type": "Material", "_name": "spit", "_tint": [1, 1, 1, 1]}, indent=1) + "\n")
    write_text("assets/materials/spit_sent_back.json",
               json.dumps({"type": "Material", "_name": "spit sent back", "_tint": [0.55, 0.85, 1, 1]}, indent=1) + "\n")
    write("assets/templates/enemy_spit.json", [{
        "id": 1, "name": "Spit", "layer": ENEMY_WEAPON, "components": [
            {"type": "RigidBody", "_gravityScale": 0, "_mass": 0.1, "_freezeRotation": True},
            {"type": "CircleCollider", "_radius": 0.22, "_isTrigger": True},
            sprite("sprites/enemy_spit.svg", SHOT_ORDER),
            {"type": "BaseProjectile", "_attackPower": 1, "_animTime": 0, "_autoAnimTime": False, "_cooldownTime": 0,
             "_attackImpulseForce": 0, "_attackUpImpulseForce": 0, "_ownerHitKnockback": 0, "_hitKnockback": 6,
             "_hitUpKnockback": 3, "_lifeTime": 4, "_canBeDeflected": True, "_renderer": 1,
             "_defaultMaterial": "materials/spit.json", "_deflectedMaterial": "materials/spit_sent_back.json",
             "_sfx": ["sounds/spit.wav"], "_volume": 0.5, "_ownerAnimId": "attack"},
            # On the glob itself: an object with children allocates when it is switched on or off.
            {"type": "TrailRenderer", "_time": 0.25, "_startWidth": 0.32, "_endWidth": 0, "_order": SHOT_ORDER - 1,
             "_startColor": [0.85, 1, 0.5, 0.7], "_endColor": [0.5, 0.9, 0.2, 0]}]}])



# The trial cave's mechanics: hazards, vines a cut severs, the mantis that cuts them, the wisp whose
# slabs the knight climbs, the peddler's wares and the reward at the end (ids 27000-29999) ------
HAZARD, VINE = 10, 11  # physics layers: a hazard meets the knight and the creatures; a vine blocks them
cave_ids = iter(range(29000, 30000))
ENEMY_MAP_ONLY = {"platformX", "platformY"}  # a stroker's slab, from its feet; not an actor's value
PLATFORM_TEMPLATE = "templates/stroke_platform.json"
HAZARD_LOOKS = {"spikes": ("sprites/hazard_spikes.svg", "sounds/spikes_hit.wav"),
                "fire": ("sprites/hazard_fire_0.svg", "sounds/fire_vent.wav")}
SHOP_TOSS = 2.4  # impulse, N s, on a ware of 0.3 kg
SHOP_WARES = {"templates/potion.json", "templates/heart.json", "templates/whetstone.json"}
ENEMY_KINDS.update({
    # Walks the floor and sweeps its sickle at the knight: the sweep cuts what it meets (vines).
    "cutter": {
        "art": "mantis", "size": [0.7, 1.25], "mass": 2,
        "actor": {"_maxHP": 2, "_moveForce": 14, "_maxMoveSpeed": 2.2, "_damageStunTime": 0.3, "_invulTime": 0.3},
        # It sees the knight through the vines from anywhere in its tunnel, and slashes at it
        # from afar: held back by the vines, it cuts them.
        "controller": {"_minDetectionRange": 11, "_maxDetectionRange": 14, "_minAttackRange": 1.0,
                       "_maxAttackRange": 9.5, "_attackTellTime": 0.6, "_minAttackDelay": 1.2, "_maxAttackDelay": 2,
                       "_postAttackStun": 0.4, "_allowJumping": False, "_state": "Wander"},
        "weapon_type": "CutAbility",
        "weapon": {"_cutLevel": 1, "_attackPower": 1, "_attackImpulseForce": 7, "_attackUpImpulseForce": 1,
                   "_animTime": 0.35, "_autoAnimTime": False, "_cooldownTime": 0.5, "_hitKnockback": 10,
                   "_hitUpKnockback": 4, "_ownerHitKnockback": 2, "_ownerAnimId": "attack",
                   "_sfx": ["sounds/sickle_swish.wav"], "_volume": 0.5,
                   "_screenShakeDuration": 0.15, "_screenShakeIntensity": 0.08},
        "strike": {"size": [1.3, 1.1], "offset": [0.9, 0.6], "art": "sprites/enemy_mantis_slash.svg",
                   "art_at": [0.3, 0.05, 0]},
        "glow": ([0.3, 1.35, 0], [0.9, 1, 0.6, 1], [0.5, 0.8, 0.2, 0]),
    },
    # A lantern wisp that hangs in the air and, when the knight comes near, draws a block of light
    # where its map object says (platformX, platformY from its feet): one at a time, each lasting
    # a few seconds. It has no hit points and nothing moves it.
    "stroker": {
        "art": "wisp", "size": [0.7, 0.8], "mass": 1, "body": {"_bodyType": "Kinematic", "_gravityScale": 0},
        "actor": {"_maxHP": -1, "_moveForce": 0, "_maxMoveSpeed": 0},
        # Its sight reaches no further than its attack: cast longer, from high up, it would meet the
        # floor behind the knight and count the knight hidden.
        "controller": {"_minDetectionRange": 11, "_maxDetectionRange": 14, "_minAttackRange": 0,
                       "_maxAttackRange": 11, "_attackTellTime": 0.5, "_minAttackDelay": 1.5, "_maxAttackDelay": 2.5,
                       "_postAttackStun": 0, "_allowJumping": False, "_avoidLedges": False},
        "ability": {"_platformPrefab": PLATFORM_TEMPLATE, "_animTime": 0, "_autoAnimTime": False, "_cooldownTime": 0.5,
                    "_attackPower": 0, "_attackImpulseForce": 0, "_attackUpImpulseForce": 0, "_ownerAnimId": "attack",
                    "_sfx": ["sounds/slab_appear.wav"], "_volume": 0.45,
                    "_screenShakeDuration": 0, "_screenShakeIntensity": 0},
        "glow": ([0, 0.5, 0], [1, 0.95, 0.7, 1], [1, 0.7, 0.3, 0]),
    },
})
TELL.update({"cutter": 0.6, "stroker": 0.5})


def cave_ability(k, values, own, weapon_id, glow, new_id, where):
    """A stroker's ability: no strike of its own; its slab appears at the point set by the map
    (platformX, platformY from the creature's feet; one step ahead of it, on its floor, without)."""
    for name in own:
        if not isinstance(own[name], (int, float)) or isinstance(own[name], bool):
            raise tiled_map.MapError(f"{where}: {name} must be a number")
    spawn_id = new_id()
    at = [float(own.get("platformX", 1.5)), float(own.get("platformY", 0)), 0]
    return {"id": weapon_id, "name": "Brush", "layer": ENEMY_WEAPON,
            "components": [{"type": "StrokeAbility", **values["weapon"], "_platformSpawnPoint": spawn_id,
                            "_signalParticles": glow["id"]}],
            "children": [glow, {"id": spawn_id, "name": "Slab point", "transform": {"position": at}}]}


def stroke_platform_template():
    """The wisp's block of light, 2 wide and 1 high, standing on its point: a projectile that does
    not move and lives six seconds, solid ground for the knight (Default layer) meanwhile."""
    return [{"id": 1, "name": "Slab of light", "components": [
        {"type": "RigidBody", "_bodyType": "Kinematic", "_gravityScale": 0},
        {"type": "BoxCollider", "_size": [2, 1], "_offset": [0, 0.5], "_friction": 1.0},
        {"type": "GroundSurface", "_surface": "Stone"},
        sprite("sprites/stroke_platform.svg", 2),
        {"type": "BaseProjectile", "_lifeTime": 6, "_attackPower": 0, "_animTime": 0, "_autoAnimTime": False,
         "_cooldownTime": 0, "_attackImpulseForce": 0, "_attackUpImpulseForce": 0, "_ownerHitKnockback": 0,
         "_hitKnockback": 0, "_hitUpKnockback": 0}]}]


def write_cave_templates():
    """The slab, and the peddler's wares as the pool throws them out of his stall."""
    def counter():
        n = iter(range(1, 100))
        return lambda: next(n)
    write("assets/" + PLATFORM_TEMPLATE, stroke_platform_template())
    write("assets/templates/heart.json", [pickup("StatIncreaseItem", "Heart", 0, 0, {"_maxHp": 2}, oid_=counter(),
                                                 dropped=True)])
    write("assets/templates/whetstone.json", [pickup("StatIncreaseItem", "Whetstone", 0, 0, {"_baseAtk": 1},
                                                     "sprites/item_whetstone.svg", oid_=counter(), dropped=True)])


def map_number(o, key, default, kind=int, least=None):
    """A map object's numeric property, refused naming the place when of another kind or below
    `least` (the game checks the ranges too)."""
    v = o["props"].get(key, default)
    if isinstance(v, bool) or not isinstance(v, (int, float)) or (kind is int and not isinstance(v, int)):
        raise tiled_map.MapError(f"{o['where']}: {key} must be {'a whole number' if kind is int else 'a number'}")
    if least is not None and v < least:
        raise tiled_map.MapError(f"{o['where']}: {key} must be at least {least}, not {v}")
    return v


def map_area(o):
    if o["w"] <= 0 or o["h"] <= 0:
        raise tiled_map.MapError(f"{o['where']}: a {o['class']} is a rectangle: its area")
    return o["w"], o["h"]


def hazard_area(o, x, y):
    """Spikes or a fire vent along the rectangle's bottom: the rectangle is the area that hurts
    (`damage` per entry) and sends the knight back."""
    w, h = map_area(o)
    look = o["props"].get("look", "spikes")
    if look not in HAZARD_LOOKS:
        raise tiled_map.MapError(f"{o['where']}: a HazardArea's look is one of {', '.join(HAZARD_LOOKS)}, not {look!r}")
    art, sfx = HAZARD_LOOKS[look]
    kids = []
    for i in range(int(round(w))):
        cell = {"id": next(cave_ids), "name": f"{look} {i}", "transform": {"position": [i + 0.5, 0, 0]},
                "components": [sprite(art, 3)]}
        if look == "fire":
            cell["components"].append({"type": "Shaker", "_shakeIntensity": 0.02})
            cell["children"] = [{"id": next(cave_ids), "name": "Embers", "transform": {"position": [0, 0.5, 0]},
                                 "components": [{"type": "ParticleEmitter", "_emitting": True, "_sprite": GLOW, "_order": 4,
                                                 "_settings": {"_lifetime": 0.9, "_startSpeed": 1.2, "_spreadDegrees": 40,
                                                               "_startSize": 0.12, "_endSize": 0.02,
                                                               "_startColor": [1, 0.85, 0.4, 1],
                                                               "_endColor": [1, 0.3, 0.05, 0], "_gravity": [0, 1.2],
                                                               "_rate": 6, "_maxParticles": 20}}]}]
        kids.append(cell)
    return {"id": next(cave_ids), "name": o["name"], "layer": HAZARD, "transform": {"position": [x, y, 0]},
            "components": [{"type": "BoxCollider", "_size": [w, h], "_offset": [w / 2, h / 2], "_isTrigger": True},
                           {"type": "HazardArea", "_damage": map_number(o, "damage", 1, least=0), "_sfx": [sfx],
                            "_volume": 0.5}],
            "children": kids}


def cut_vine(o, x, y):
    """A curtain of thorny vines filling the rectangle: it stops the knight, its blade and the
    creatures, but not their sight (its layer is not the ground's); a cut of `requiredCutLevel`
    or more severs it, leaving stumps under the rock it hung from."""
    w, h = map_area(o)
    vine_id = next(cave_ids)
    cells = [{"id": next(cave_ids), "name": f"vine {i} {j}", "transform": {"position": [i + 0.5, j + 0.5, 0]},
              "components": [sprite("sprites/vine_curtain.svg", 2)]} for i in range(int(round(w))) for j in range(int(round(h)))]
    vine = {"id": vine_id, "name": o["name"], "layer": VINE, "components": [
                {"type": "BoxCollider", "_size": [w, h], "_offset": [w / 2, h / 2], "_friction": 0.5},
                {"type": "DestroyOnCut", "_requiredCutLevel": map_number(o, "requiredCutLevel", 1, least=0),
                 "_cutSfx": ["sounds/vine_snap.wav"], "_cutVolume": 0.55}],
            "children": cells}
    stumps = [{"id": next(cave_ids), "name": f"stump {i}", "transform": {"position": [i + 0.5, h - 0.3, 0]},
               "components": [sprite("sprites/vine_stump.svg", 1)]} for i in range(int(round(w)))]
    return {"id": next(cave_ids), "name": o["name"] + " (place)", "transform": {"position": [x, y, 0]},
            "children": [vine, *stumps]}


def shop_id(map_object_id):
    return 27000 + 20 * map_object_id


def shop_point(o, x, y):
    """One of the peddler's wares on its stall: its preview over the stall (swapped for the
    sold-out board after the last sale), the name and price in a bubble while the knight is in
    range, and the Buy panel (shop_panels) shown meanwhile."""
    p = o["props"]
    base = shop_id(o["id"])
    name, item, art = p.get("itemName"), p.get("item"), p.get("itemSprite")
    if not isinstance(name, str) or not name.strip():
        raise tiled_map.MapError(f"{o['where']}: a ShopPoint needs its itemName")
    if item not in SHOP_WARES:
        raise tiled_map.MapError(f"{o['where']}: a ShopPoint's item is one of {', '.join(sorted(SHOP_WARES))}, not {item!r}")
    if not isinstance(art, str) or not art.startswith("sprites/"):
        raise tiled_map.MapError(f"{o['where']}: a ShopPoint needs its itemSprite (sprites/...)")
    preview, sold = base + 3, base + 6
    return {"id": base, "name": o["name"], "layer": TRIGGER, "transform": {"position": [x, y, 0]},
            "components": [
                {"type": "BoxCollider", "_size": [2.0, 3], "_offset": [0, 1.5], "_isTrigger": True},
                {"type": "ShopPoint", "_dialogUI": base + 1, "_itemName": name, "_itemSprite": art,
                 "_cost": map_number(o, "cost", 0, least=0), "_itemPrefab": item,
                 "_stock": map_number(o, "stock", -1, least=-10000), "_itemPreviewGroup": preview,
                 # A light pick-up: tossed a few units up, under the cave's roof, back to the knight.
                 "_itemSpawnForce": [0, SHOP_TOSS, 0],
                 "_itemPreviewRenderer": preview + 1, "_soldOutIndicator": sold,
                 "_buyPanel": base + 10, "_buyButton": base + 11,
                 "_purchaseSfx": ["sounds/purchase.wav"], "_purchaseVolume": 0.4,
                 "_voiceSfx": [f"sounds/merchant_voice_{i}.wav" for i in (1, 2, 3)], "_voiceVolume": 0.32}],
            "children": [
                speech(base + 1, 0, 2.7),
                {"id": next(cave_ids), "name": "Stall", "components": [sprite("sprites/shop_stall.svg", 1)]},
                {"id": preview, "name": "Preview", "transform": {"position": [0, 1.05, 0]},
                 "components": [{"type": "ScaleInUI", "_transitionInTime": 0.3, "_transitionOutTime": 0.3}],
                 "children": [{"id": preview + 1, "name": "Ware", "components": [
                     sprite(art, 5), {"type": "Bobble", "_bobbleHeight": 0.06, "_bobbleSpeed": 3}]}]},
                {"id": sold, "name": "Sold out", "active": False, "transform": {"position": [0, 1.05, 0]},
                 "components": [{"type": "ScaleInUI", "_transitionInTime": 0.35, "_transitionOutTime": 0.2}],
                 "children": [{"id": sold + 1, "name": "Board", "components": [sprite("sprites/sold_out_plate.svg", 5)]},
                              {"id": sold + 2, "name": "Words", "components": [
                                  {"type": "TextLabel", "_text": "SOLD OUT", "_fontSize": 0.3, "_rectSize": [2.1, 0.5],
                                   "_alignment": "Center", "_verticalAlignment": "Middle", "_color": list(CREAM),
                                   "_outlineColor": list(INK), "_order": 6}]}]}]}


def shop_panels(level_map):
    """The Buy panel of each ware, low in the view on the level's own canvas: shown while the
    knight is at that ware; its button buys (mouse, touch), and its navigator lets Enter, Space or
    a controller's A press it."""
    panels = []
    for o in level_map.objects_of("ShopPoint"):
        base = shop_id(o["id"])
        panels.append({"id": base + 10, "name": f"Buy: {o['props'].get('itemName', '')}", "active": False,
                       "transform": {"position": [0, 196, 0]},
                       "components": [rect((0.5, 0), (0.5, 0), (300, 100)),
                                      {"type": "Image", "_color": list(PANEL), "_raycastTarget": False},
                                      {"type": "BaseUI", "_transitionInTime": 0, "_transitionOutTime": 0},
                                      {"type": "MenuNavigator"}],
                       "children": [
                           {"id": base + 11, "name": "Buy", "transform": {"position": [0, 12, 0]},
                            "components": [rect((0.5, 0.5), (0.5, 0.5), (200, 50)), {"type": "Image", "_color": list(PLATE)},
                                           {"type": "Button", "onClick": call("TryToPurchase", None, base, "ShopPoint")}],
                            "children": [label("Caption", base + 12, "Buy", 28, PLATE_TEXT)]},
                           label("Keys", base + 13, "Enter, Space or (A)", 17, CREAM, anchors=((0.5, 0.5), (0.5, 0.5)),
                                 box=(300, 24), at=(0, -32))]})
    if not panels:
        return []
    return [{"id": 27990, "name": "Shop panels", "components": [
        {"type": "Canvas", "_sortOrder": 0, "_referenceResolution": [1244.44, 700]}], "children": panels}]


def trail_reward(o, x, y):
    """The cave's reward on its altar: the ember of the deep, which earns the ember trail."""
    name = o["props"].get("rewardName", "Ember trail")
    if not isinstance(name, str) or not name.strip():
        raise tiled_map.MapError(f"{o['where']}: rewardName must be a text")
    # The ember hops on a place of its own over the altar's top: a hop owns the whole local position.
    ember = {"id": next(cave_ids), "name": o["name"], "layer": TRIGGER,
             "components": [{"type": "CircleCollider", "_radius": 0.4, "_isTrigger": True},
                            {"type": "TrailReward", "_collectSfx": ["sounds/reward_ember.wav"], "_rewardName": name},
                            sprite("sprites/item_ember.svg", ITEM_SPRITE_ORDER),
                            {"type": "Bobble", "_bobbleHeight": 0.08, "_bobbleSpeed": 2.5}],
             "children": [{"id": next(cave_ids), "name": "Glow", "components": [
                 {"type": "ParticleEmitter", "_emitting": True, "_sprite": GLOW, "_order": ITEM_SPRITE_ORDER + 1,
                  "_settings": {"_lifetime": 1.2, "_startSpeed": 0.5, "_spreadDegrees": 360, "_startSize": 0.16,
                                "_endSize": 0.02, "_startColor": [1, 0.8, 0.4, 1], "_endColor": [1, 0.4, 0.1, 0],
                                "_gravity": [0, 0.4], "_rate": 10, "_maxParticles": 30}}]}]}
    altar = {"id": next(cave_ids), "name": "Altar", "transform": {"position": [x, y, 0]},
             "components": [sprite("sprites/reward_pedestal.svg", 0)]}
    altar["children"] = [{"id": next(cave_ids), "name": "Ember's place", "transform": {"position": [0, 1.35, 0]},
                          "children": [ember]}]
    return altar


def cave_checkpoint(o, x, y):
    """A brazier; one with an `entry` (an entry point id of its own) is where a hazard sends the
    knight back to once it is lit."""
    c = checkpoint(o["name"], x, y, start=tiled_map.prop(o, "start", "bool", False))
    if "entry" in o["props"]:
        entry = map_number(o, "entry", 0, least=1)
        c["components"][1]["_entryPointId"] = entry
        c["children"].append({"id": next(cave_ids), "name": "Way back", "transform": {"position": [0, 0.05, 0]},
                              "components": [{"type": "AreaEntryPoint", "_id": entry}]})
    return c


def blade_trail():
    """The ember trail behind the blade's tip: the cave's reward, drawn only once it is earned
    and chosen (BladeTrail switches the trail on and off)."""
    return [{"type": "TrailRenderer", "_time": 0.3, "_startWidth": 0.22, "_endWidth": 0, "_order": 10,
             "_startColor": [1, 0.78, 0.35, 0.85], "_endColor": [1, 0.3, 0.08, 0], "_minVertexDistance": 0.05},
            {"type": "BladeTrail"}]


CAVE_CLASSES = {"HazardArea": hazard_area, "DestroyOnCut": cut_vine, "ShopPoint": shop_point,
                "TrailReward": trail_reward}


def map_tint(objs, level_map):
    """The map's `tint` (a colour) laid over its world's tiles: the cave's own light."""
    if "tint" not in level_map.properties:
        return objs
    tint = level_map._color({"props": level_map.properties, "where": "properties"}, "tint")
    for obj in objs:
        for c in obj.get("components", []):
            if c["type"] == "TilemapRenderer":
                c["_color"] = tint
    return objs


game = [
    {"id": G.MAIN, "name": "Main", "components": [{
        "type": "Main", "_titleScreen": G.TITLE, "_startLabel": G.START_PROMPT, "_gameHUD": G.HUD,
        "_startingScene": {"_scenePath": "scenes/sandbox.json", "_sceneName": "sandbox"},
        # The stings play over the music's cross-fades: at these volumes they ring out over it.
        "_gameStartSfx": "sounds/game_start.wav", "_gameStartSfcVolume": 0.2,
        "_winSfx": "sounds/win.wav", "_winSfxVolume": 0.2, "_camController": G.CAMERA_RIG,
        "_winScreen": Win.SCREEN, "Menu": "shell_menu"}]},
    {"id": G.DISPLAY, "name": "Display", "components": [{"type": "DisplaySettings"}]},
    # Main plays the start and win stings itself, so the manager's own stock sequences carry
    # only the music; the level plays its own ambience, a loop for each stage. The output gain brings the stock volumes (music at 0.065)
    # up to a normal loudness in play.
    {"id": G.AUDIO, "name": "Audio", "components": [{
        "type": "AudioManager", "_bgmSource": G.MUSIC_A, "_crossfadeBGM": G.MUSIC_B, "_ambientBgmSource": G.AMBIENCE,
        "_sfxSource": G.EFFECTS,
        "_restartSfx": "sounds/restart.wav",
        "_titleMusic": "music/music_title.wav", "_gameMusic": "music/music_game.wav",
        "_winMusic": "music/music_win.wav",
        "_uiClickSfx": ["sounds/ui_click.wav"], "_clickVolume": 0.16, "_outputGainDb": 15, "_resumeMusic": True,
        # No two plays of an effect alike: a little higher or lower, a little louder or softer.
        "_pitchVariation": 40, "_levelVariation": 1.5}],
     "children": [source(G.MUSIC_A, "Music A", True), source(G.MUSIC_B, "Music B", True),
                  source(G.AMBIENCE, "Ambience", True), source(G.EFFECTS, "Effects", False),
                  # Under the surviving manager, so it is there for every run after a restart too.
                  {"id": "game_music_cue", "name": "Game music cue", "components": [
                      {"type": "AudioCue", "_sequence": "GameStart", "_moment": "GameStarted"}]}]},
    # The rig follows the knight's feet and looks 3 units ahead; the camera sits above the rig,
    # so the view shows more sky than ground and the longest blade upright.
    {"id": G.CAMERA_RIG, "name": "Camera rig", "transform": {"position": [SPAWN_X, SPAWN_Y - 0.05, 0]},
     "components": [{"type": "CameraController", "_cam": G.CAMERA, "_lookAheadoffset": 3}],
     "children": [{"id": G.CAMERA, "name": "Camera", "transform": {"position": [0, CAMERA_LIFT, -10]},
                   "components": [{"type": "Camera", "_size": VIEW_HALF, "_background": [0.55, 0.72, 0.88, 1]}],
                   "children": backdrop()}]},
    {"id": G.PLAYER, "name": "Player", "components": [{
        # Half the stock sword command (250 degrees a second, torque 125): the form-0 blade then
        # vaults the knight instead of flinging it, and still lifts it five times over.
        "type": "PlayerController", "_playerActor": G.KNIGHT, "_sword": G.SWORD, "_swordTorque": 250,
        # Control begins with the run: Main's StartGame hands it over.
        "_allowControl": False,
        "_respawnPos": [SPAWN_X, SPAWN_Y, 0], "_checkPointPos": [SPAWN_X, SPAWN_Y, 0]}]},
    {"id": G.KNIGHT, "name": "Knight", "layer": PLAYER, "transform": {"position": [SPAWN_X, SPAWN_Y, 0]},
     "components": [
         {"type": "RigidBody", "_mass": 2.5, "_freezeRotation": True, "_linearDrag": 0.5},
         # Rounded feet: a sharp corner catches on the seam where two floors meet.
         {"type": "BoxCollider", "_size": [0.8, 1.2], "_offset": [0, 0.6], "_friction": 0, "_edgeRadius": 0.05},
         # Quick to its walking pace, and no faster: speed comes from the sword.
        {"type": "PlayerActor", "_maxHP": 10, "_moveForce": 20, "_maxMoveSpeed": 6,
         "_landSfx": [f"sounds/land_{i}.wav" for i in (1, 2, 3)], "_landSfxVolume": 0.26,
         "_liftSfx": [f"sounds/lift_off_{i}.wav" for i in (1, 2, 3)], "_liftSfxVolume": 0.19,
         "_onDamageSounds": ["sounds/damage.wav"], "_deathSounds": ["sounds/death.wav"],
         # A second's grace after a hit, shown by the flicker.
         "_invulTime": 1.0},
         # A patter under the music: each surface's three takes, a step every stride.
         {"type": "Footsteps", "_volume": 0.2, "_stride": 1.1,
          **{f"_{kind}Steps": [f"sounds/step_{kind}_{i}.wav" for i in (1, 2, 3)] for kind in ("grass", "stone", "wood")}},
         sprite("sprites/knight_idle_0.svg", 10),
         {"type": "SpriteAnimator", "_handleMovement": True, "_defaultAnim": "animations/knight_idle.json",
          "_idleAnim": "animations/knight_idle.json", "_moveAnim": "animations/knight_walk.json",
          "_fallAnim": "animations/knight_fall.json",
          "_animations": ["animations/knight_idle.json", "animations/knight_walk.json", "animations/knight_fall.json",
                          *knight_fight_anims()]}]},
    {"id": G.SWORD, "name": "Sword", "layer": SWORD, "transform": {"position": [SPAWN_X, SPAWN_Y + 0.4, 0]},
     "components": [
         {"type": "RigidBody", "_mass": 1},
         {"type": "HingeJoint", "_connectedBody": G.KNIGHT, "_anchor": [0, 0], "_connectedAnchor": [0, 0.4],
          "_autoConfigureConnectedAnchor": False},
         # Our blade pictures have their pivot at the pommel, on the hinge, and stretch with the
        # blade: they need no shift per form.
        # The blade grows 0.6 a form (0.66 to the last): 1.2, 1.8, 2.4, 3.0, 3.84 long. The stock
        # growth to 6.96 outgrows any motor the forms 0 and 1 can live with.
        # The motor per form (torque, speed cap in degrees a second; 0 is the stock value): at
        # least the form-0 torque and twice or more what lifting the knight on a flat blade
        # takes, and from form 2 slow enough that the tip moves at about 8 units a second, so a
        # long blade lifts without flinging and climbs its highest ledge in one vault. Measured
        # with tools/reach_sweep.
        {"type": "Sword", "_swordJoint": G.SWORD, "_model": G.BLADE, "_end": G.TIP, "_swordSpriteRenderer": G.BLADE_PICTURE,
         "_graphicShiftIncrement": 0, "_lastFormGraphicShift": 0,
         "_swordGrowthIncrement": SWORD_GROWTH, "_lastFormIncrement": SWORD_LAST_GROWTH,
         "_formMotorTorque": SWORD_TORQUE, "_formMotorSpeedCap": SWORD_SPEED_CAP,
          "_scrapParticles": G.SPARKS, "_hitSfx": [f"sounds/sword_hit_{i}.wav" for i in (1, 2, 3)], "_hitVolume": 0.24,
          "_swordSprites": [f"sprites/sword_form_{i}.svg" for i in range(5)]},
         # The blade grinding along the ground under the motor's load.
         {"type": "BladeScrape", "_scrapeSfx": ["sounds/sword_scrape.wav"], "_volume": 0.14}],
     "children": [{"id": G.BLADE, "name": "Blade", "layer": SWORD,
                   # The blade is no weapon, but it sends back the shots it meets.
                   "components": [{"type": "BoxCollider", "_size": [0.1, 1.2], "_offset": [0, 0.6], "_friction": 2.0},
                                  {"type": "SwordDeflector", "_deflectForce": 11, "_shotLayer": PLAYER_SHOT,
                                   "_sfx": ["sounds/parry.wav"], "_volume": 0.5}],
                   "children": [{"id": G.TIP, "name": "Tip", "transform": {"position": [0, 1.2, 0]},
                                 "components": blade_trail()},
                                {"id": G.BLADE_PICTURE, "name": "Picture", "components": [sprite("sprites/sword_form_0.svg", 11)]}]}]},
    {"id": G.SPARKS, "name": "Sparks", "components": [{"type": "ParticleEmitter", "_emitting": False,
        "_settings": {"_lifetime": 0.35, "_startSpeed": 3, "_spreadDegrees": 160, "_startSize": 0.08, "_endSize": 0.02,
                      "_startColor": [1, 0.85, 0.4, 1], "_endColor": [1, 0.4, 0.1, 0], "_gravity": [0, -9.8],
                      "_rate": 0, "_maxParticles": 80}}]},
    {"id": G.UI, "name": "UI", "components": [{"type": "Canvas", "_sortOrder": 1, "_referenceResolution": [1244.44, 700]}],
     "children": [
         # The drawn logo (1200 x 300 pixels, shown 800 x 200) and the prompt on a dark plate.
         {"id": G.TITLE, "name": "Title", "components": [{"type": "BaseScreenUI"}],
          "children": [
              {"id": G.LOGO, "name": "Logo", "components": [
                  {"type": "RectTransform", "_anchorMin": [0.5, 0.75], "_anchorMax": [0.5, 0.75], "_sizeDelta": [800, 200]},
                  {"type": "Image", "_sprite": "sprites/title_logo.svg", "_raycastTarget": False}]},
              {"id": G.START_PLATE, "name": "Start plate", "components": [
                  {"type": "RectTransform", "_anchorMin": [0.5, 0.5], "_anchorMax": [0.5, 0.5], "_sizeDelta": [400, 64]},
                  # Opaque: the plank in the level behind it must not show through the words.
                  {"type": "Image", "_color": [0.16, 0.11, 0.09, 1], "_raycastTarget": False}],
               "children": [text("Start prompt", G.START_PROMPT, "Press any key", 38, [0, 0], [1, 1], CREAM, [{"type": "TextUI"}])]},
              publisher_links(),
          ]},
         # The pause toggle sits outside the HUD (which Main hides at creation), so it is set up
         # with the scene: it hides the pause screen and restores the time scale at once.
         {"id": G.PAUSE_TOGGLE, "name": "Pause toggle", "components": [
             {"type": "PauseButtonUI", "_pauseButton": G.PAUSE_ICON, "_unpauseButton": G.RESUME_ICON,
              "_pauseScreen": G.PAUSE_SCREEN}]},
         {"id": G.HUD, "name": "HUD", "components": [hud_component()],
          "children": [
              *hud_labels(),
              corner_button("Pause", G.PAUSE_ICON, -50, "sprites/icon_pause.svg", G.PAUSE_TOGGLE, "PauseButtonUI"),
              # Only the icons for a fresh run (playing, sound on) start shown.
              dict(corner_button("Resume", G.RESUME_ICON, -50, "sprites/icon_play.svg", G.PAUSE_TOGGLE, "PauseButtonUI"),
                   active=False),
              # Each mute button shows the sound as it is: waves while on, crossed out while muted.
              {"id": G.MUTE_TOGGLE, "name": "Mute toggle", "components": [
                  {"type": "MuteButtonUI", "_muteButton": G.MUTE_ICON, "_unmuteButton": G.UNMUTE_ICON}]},
              corner_button("Mute", G.MUTE_ICON, -134, "sprites/icon_unmute.svg", G.MUTE_TOGGLE, "MuteButtonUI"),
              dict(corner_button("Unmute", G.UNMUTE_ICON, -134, "sprites/icon_mute.svg", G.MUTE_TOGGLE, "MuteButtonUI"),
                   active=False),
          ]},
         touch_controls(),
         pause_screen(),
         win_screen(),
         {"id": G.FADER, "name": "Fader", "components": [
             {"type": "Image", "_color": [0.05, 0.05, 0.08, 1]}, {"type": "Fader"}]},
     ]},
    *achievements(),
    speedrun(),
    *publisher_shell(),
    *feedback(),
]
write("assets/scenes/game.json", game)
write_item_templates()
write_fight_assets()
write_cave_templates()


# The first level ----------------------------------------------------------------------------
FIRST_STAGE_ID = 60  # stage N is object 60 + N: StageManager names them


def stage(index, children):
    return {"id": FIRST_STAGE_ID + index, "name": f"Stage {index}", "children": children}


# Level pieces shared by the level scenes.
# The braziers' flame and lighting cue count their ids apart (like the props), so that they move
# no other object's id.
cue_ids = iter(range(26000, 27000))


# How high above its post a checkpoint's trigger reaches: a knight vaulting over a brazier passes
# it as surely as one walking by, and lights it.
CHECKPOINT_REACH = 20


def checkpoint(name, x, y, start=False):
    """A post whose brazier lights when the knight's body passes it, at any height above it (the
    Trigger layer meets only the Player layer). Lit, its flame flickers; lighting it flares, throws
    embers and shows a word over it."""
    post, glow = oid(), oid()
    flame, flash, word = next(cue_ids), next(cue_ids), next(cue_ids)
    return {"id": oid(), "name": name, "layer": TRIGGER, "transform": {"position": [x, y, 0]},
            "components": [
                {"type": "BoxCollider", "_size": [0.8, CHECKPOINT_REACH], "_offset": [0, CHECKPOINT_REACH / 2],
                 "_isTrigger": True},
                {"type": "CheckPointTrigger", "_isStart": start, "_particleSystem": glow, "_post": post,
                 "_sfx": ["sounds/checkpoint.wav"], "_sfxVolume": 0.17,
                 "_litSprite": "sprites/checkpoint_lit.svg", "_unlitSprite": "sprites/checkpoint_unlit.svg",
                 "_flame": flame, "_burstParticles": 22, "_lightFlash": flash, "_lightText": word}],
            "children": [
                {"id": post, "name": "Post", "components": [sprite("sprites/checkpoint_unlit.svg", 2)]},
                # Embers rising from the brazier while lit; the activation throws a burst.
                {"id": glow, "name": "Embers", "transform": {"position": [0, 1.05, 0]},
                 "components": [{"type": "ParticleEmitter", "_emitting": False, "_order": 3, "_settings": {
                     "_lifetime": 0.9, "_startSpeed": 0.9, "_spreadDegrees": 50, "_startSize": 0.11, "_endSize": 0.02,
                     "_startColor": [1, 0.85, 0.35, 1], "_endColor": [1, 0.35, 0.08, 0], "_gravity": [0, 0.6],
                     "_rate": 7, "_maxParticles": 40}}]},
                {"id": flame, "name": "Flame", "transform": {"position": [0, 1.03, 0]},
                 "components": [sprite("sprites/checkpoint_flame.svg", 3), {"type": "Shaker", "_shakeIntensity": 0.012}]},
                {"id": flash, "name": "Flare", "transform": {"position": [0, 1.15, 0]},
                 "components": [sprite("sprites/checkpoint_flash.svg", 4)]},
                {"id": word, "name": "Lit", "transform": {"position": [0, 2.2, 0]},
                 "components": [{"type": "TextLabel", "_text": "Checkpoint!", "_fontSize": 0.34, "_rectSize": [3, 0.5],
                                 "_alignment": "Center", "_verticalAlignment": "Middle", "_color": list(GOLD_TEXT),
                                 "_outlineColor": list(INK), "_sortingLayer": PROMPT_LAYER, "_order": 0},
                                {"type": "TextUI", "_visibleOnAwake": False}]}]}


def cave_mouth(name, x, scene_path, scene_name, entry_id, y=0):
    """The way into (or out of) the side cave: its picture and an exit trigger reached by the
    knight's body only."""
    return {"id": oid(), "name": name, "layer": TRIGGER, "transform": {"position": [x, y, 0]},
            "components": [
                {"type": "BoxCollider", "_size": [1.0, 2.4], "_offset": [0, 1.2], "_isTrigger": True},
                {"type": "AreaExitPoint", "_scene": {"_scenePath": scene_path, "_sceneName": scene_name},
                 "_entryPointId": entry_id},
                sprite("sprites/cave_mouth.svg", -1)]}


def entry_point(name, x, y, id_):
    return {"id": oid(), "name": name, "transform": {"position": [x, y, 0]},
            "components": [{"type": "AreaEntryPoint", "_id": id_}]}


# The first level is drawn in Tiled (assets/maps/level.tmj; see tiled_map.py for its conventions).
# Stage 0 teaches the four moves at form 0 (a blade 1.2 long): walk, get over a step, push
# across a gap (its pit is shallow enough to climb out of) and climb a wall as high as the blade.
# Later stages are built for the longer blades they are played with.
BOTTOM = -10  # world y, deeper than the camera ever looks


# The dragon, its room and the blacksmith (ids 9000-9099) -----------------------------------------
class Room:
    """The dragon's room and the blacksmith: the objects their behaviours name."""
    FIRST_SWORD_TRIGGER = 9000  # one a stage, in order
    DRAGON, HEAD, EYE, FIRE, HEAD_PICTURE, GREETING, SPEECH = 9010, 9020, 9021, 9022, 9023, 9030, 9040
    BLACKSMITH, BLACKSMITH_SPEECH = 9050, 9051
    ROOM = 70  # the level's object StageManager moves


# The blade's length at each form in world units (the Sword's growth per form, the last form's
# own, times the form-0 blade of 1.2); the hinge is 0.4 above the knight's feet.
SWORD_LENGTHS = [1.2 * (1 + SWORD_GROWTH * n) for n in range(4)] + [1.2 * (1 + SWORD_LAST_GROWTH * 4)]
HINGE_HEIGHT = 0.4
# The dragon's chest in its room, where the knight meets it: the map's Dragon point.
_dragon = LEVEL_MAP.only("Dragon")
DRAGON_X = _dragon["x"] - LEVEL_MAP.room_part.shift
ROOM_WALL = 12   # world units into the room: it ends in a wall the knight cannot pass
HEAD_RISE = 4.0  # world units the head lifts when the dragon wakes

GREETINGS = [
    "Who dares wake me? Oh.\nA knight with a toothpick.",
    "You again? That blade has\ngrown. Your wit has not.",
    "Back so soon? I was\nhaving a lovely dream.",
    "Longer sword, same knight.\nI am almost impressed.",
    "That is a big sword.\nCome on then, little one.",
]
DRAGON_LINES = [
    "Ow! My nose!\nGo away and grow up.",
    "Still ticklish.\nHere, warm yourself.",
    "Enough poking! Back to\nthe start with you.",
    "You never learn.\nNeither does your sword.",
]
LAST_DRAGON_LINE = "Fine! FINE! You win.\nLet an old lizard sleep."
SMITH_AFTER_STAGE = [
    "Singed again? Let me\nstretch that blade a bit.",
    "Longer still. Try not to\npoke your own eye out.",
    "Smells of dragon breath.\nHere, a bit more steel.",
    "One more stretch: the\nlongest sword in the land.",
]
SMITH_LINES = [
    "The dragon sleeps yonder.\nGive it a good poke!",
    "A longer blade reaches\nhigher. Mind the ledge.",
    "Vault, lad, vault! The\nsword does the climbing.",
    "Nearly there. It gets\ngrumpier every time.",
    "Go on, finish it.\nI will polish your trophy.",
]


def speech(id_, x, y):
    """A speech label in the world with its bubble behind: DialogUI `id_`, the label id_ + 1."""
    return {"id": id_, "name": "Speech", "transform": {"position": [x, y, 0]},
            # A line closes by itself once it has been read, and the bubble keeps inside the view.
            "components": [{"type": "DialogUI", "_text": id_ + 1, "_closeAfter": 5, "_closeAfterPerChar": 0.04}],
            "children": [{"id": id_ + 1, "name": "Label", "components": [
                {"type": "TextLabel", "_text": "", "_fontSize": 0.32, "_rectSize": [5.9, 1.3],
                 "_alignment": "Center", "_verticalAlignment": "Middle", "_color": list(INK), "_order": 14}],
                "children": [{"id": oid(), "name": "Bubble", "transform": {"scale": [1.25, 1.1, 1]},
                              "components": [sprite("sprites/speech_bubble.svg", 13)]}]}]}


def sword_triggers(count):
    """One trigger per stage, above the dragon's nose and chest, where the blade of that stage's
    form reaches when the knight stands at the chest and swings it forward: its bottom at three
    quarters of the blade's reach, its top just above the tip. Only the blade reaches them (the
    SwordTrigger layer meets the Sword layer alone)."""
    out = []
    for i in range(count):
        length = SWORD_LENGTHS[min(i, len(SWORD_LENGTHS) - 1)]
        # Above the tip of the form before, so that blade never ends a later stage early.
        shorter = SWORD_LENGTHS[min(i - 1, len(SWORD_LENGTHS) - 1)] if i > 0 else 0
        y0 = max(HINGE_HEIGHT + 0.75 * length, HINGE_HEIGHT + shorter + 0.1)
        y1 = HINGE_HEIGHT + length + 0.25
        x0, x1 = -0.2, 0.6 * length
        last = i == count - 1
        trigger = {"type": "SwordTrigger", "_achievementId": f"COMPLETE_STAGE_{i + 1}"}
        if dragon_tutorial() is not None:
            trigger["_tutorial"] = dragon_tutorial()
        out.append({"id": Room.FIRST_SWORD_TRIGGER + i, "name": f"Sword trigger {i}", "layer": SWORD_TRIGGER, "components": [
            {"type": "BoxCollider", "_size": [x1 - x0, y1 - y0], "_offset": [(x0 + x1) / 2, (y0 + y1) / 2],
             "_isTrigger": True},
            {**trigger,
             "_headSprite": "sprites/dragon_head_talk.svg", "_eyeScale": 0.3,
             "_sfx": "sounds/sword_hit_1.wav", "_sfxVolume": 0.28,
             "_dialog": LAST_DRAGON_LINE if last else DRAGON_LINES[i % len(DRAGON_LINES)],
             # The other take than the greeting's, so the dragon never says the same twice running.
             "_dialogSfx": "sounds/dragon_roar.wav" if last else f"sounds/dragon_grumble_{(i + 1) % 2 + 1}.wav",
             "_dialogVolume": 0.16 if last else 0.15,
             "_blackSmithDialog": "" if last else SMITH_AFTER_STAGE[i % len(SMITH_AFTER_STAGE)],
             "_blackSmithDialogSfx": f"sounds/blacksmith_voice_{i % 3 + 1}.wav", "_blackSmithDialogVolume": 0.32}]})
    return out


def own_ids(first, build, *args):
    """Builds with ids counted from `first`, so that the objects made here do not move the ids of
    every scene written after them."""
    saved = next_id[0]
    next_id[0] = first
    try:
        return build(*args)
    finally:
        next_id[0] = saved


def dragon_room(stages, terrain):
    """The room beyond the active stage (StageManager moves it): the map's floor and wall and
    what stands in the room (`terrain`), the dragon lying with its chest at DRAGON_X, the
    greeting trigger in front. The map draws the floor, which hides the neck that hangs from the
    head, in front of the dragon."""
    head, eyes, fire = Room.HEAD, Room.EYE, Room.FIRE
    greeting = {"id": Room.GREETING, "name": "Greeting", "layer": TRIGGER, "transform": {"position": [DRAGON_X - 6.5, 0, 0]},
                "components": [{"type": "BoxCollider", "_size": [1, 12], "_offset": [0, 6], "_isTrigger": True},
                               {"type": "GreetingTrigger", "_greetingLines": GREETINGS[:stages - 1] + GREETINGS[-1:],
                                "_greetingSfxVolume": 0.15,
                                "_greetingSfx": [f"sounds/dragon_grumble_{i % 2 + 1}.wav" for i in range(stages)]},
                               # The room's own music from the greeting on, the game music again after the respawn.
                               {"type": "MusicZone", "_music": "music/music_dragon.wav", "_volume": 1.25}]}
    dragon = {"id": Room.DRAGON, "name": "Dragon", "layer": TRIGGER, "transform": {"position": [DRAGON_X, 0, 0]},
              "components": [
                  # Its range: the whole room, so walking back out of it closes its speech.
                  {"type": "BoxCollider", "_size": [ROOM_WALL + 1, 12], "_offset": [(ROOM_WALL - 1) / 2 - DRAGON_X, 6],
                   "_isTrigger": True},
                  {"type": "Dragon", "_headSpriteRenderer": Room.HEAD_PICTURE, "_head": head, "_eyes": eyes, "_fireAnimator": fire,
                   "_asleepSprite": "sprites/dragon_head_asleep.svg", "_awakeSprite": "sprites/dragon_head_awake.svg",
                   "_headSleepPosition": -HEAD_RISE, "_eyesSleepScale": 0.04, "_wakeSfx": ["sounds/dragon_wake.wav"], "_wakeSfxVolume": 0.16,
                   "_fireSfx": ["sounds/fire.wav"], "_fireSfxVolume": 0.24, "_dialogUI": Room.SPEECH,
                   "_swordTriggers": [Room.FIRST_SWORD_TRIGGER + i for i in range(stages)]}],
              "children": [
                  # Solid to the knight and its blade; low enough to climb with the longer forms.
                  {"id": oid(), "name": "Body", "components": [
                      {"type": "BoxCollider", "_size": [4.55, 1.5], "_offset": [0.05 + 4.55 / 2, 0.75], "_friction": 1.0},
                      sprite("sprites/dragon_body.svg", 5)]},
                  # The head's awake place; it lies HEAD_RISE lower, on the paw, while asleep.
                  {"id": oid(), "name": "Head place", "transform": {"position": [1.2, 0.35 + HEAD_RISE, 0]}, "children": [
                      {"id": head, "name": "Head", "transform": {"position": [0, -HEAD_RISE, 0]}, "children": [
                          {"id": Room.HEAD_PICTURE, "name": "Head picture", "components": [sprite("sprites/dragon_head_asleep.svg", 6)]},
                          {"id": oid(), "name": "Neck", "components": [sprite("sprites/dragon_neck.svg", 4)]},
                          {"id": eyes, "name": "Eye", "transform": {"position": [-0.78, 0.68, 0], "scale": [1, 0.1, 1]},
                           "components": [sprite("sprites/dragon_eye.svg", 7)]},
                          # The flame pours down from the mouth onto the knight at the chest.
                          {"id": fire, "name": "Fire", "transform": {"position": [-1.5, 0.36, 0],
                                                                      "rotation": [0, 0, 80], "scale": [1.5, 1.1, 1]},
                           "components": [sprite("sprites/fire_0.svg", 12),
                                          {"type": "SpriteAnimator", "_handleMovement": False, "_defaultAnim": "FireStart",
                                           "_animations": ["animations/dragon_fire_start.json",
                                                           "animations/dragon_fire_loop.json"]}]}]}]},
                  speech(Room.SPEECH, -1.0, 6.9),
                  *sword_triggers(stages)]}
    return {"id": Room.ROOM, "name": "Dragon room", "children": [*terrain, greeting, dragon]}


def blacksmith_dialog(path):
    write_text(path, json.dumps({
        "type": "DialogData", "_dialogScheme": "StageIndex", "_dialog": SMITH_LINES, "_dialogSfxVolume": 0.32,
        "_dialogSfx": [f"sounds/blacksmith_voice_{i % 3 + 1}.wav" for i in range(len(SMITH_LINES))]}, indent=1,
        allow_nan=False) + "\n")


def blacksmith(x):
    """The blacksmith at his anvil near the start, facing the way the knight goes. His range
    takes in the start checkpoint but not the knight's start, so he is quiet under the title and
    talks when the knight walks over or comes back to the checkpoint."""
    return {"id": Room.BLACKSMITH, "name": "Blacksmith", "layer": TRIGGER, "transform": {"position": [x, 0, 0]},
            "components": [
                {"type": "BoxCollider", "_size": [4.1, 4], "_offset": [0.25, 2], "_isTrigger": True},
                {"type": "BlackSmith", "_dialogUI": Room.BLACKSMITH_SPEECH, "_dialogData": "dialog/blacksmith.json",
                 "_flavorAnims": ["animations/blacksmith_hammer.json"], "_minFlavorAnimTime": 2.5,
                 "_maxFlavorAnimTime": 6},
                sprite("sprites/blacksmith_0.svg", 3),
                {"type": "SpriteAnimator", "_handleMovement": False, "_defaultAnim": "idle",
                 "_animations": ["animations/blacksmith_idle.json", "animations/blacksmith_hammer.json"]}],
            "children": [speech(Room.BLACKSMITH_SPEECH, 0.6, 2.6)]}


def one_way_platform(o):
    """A plank the blade and the knight pass from below and stand on from above."""
    cx, cy, w = o["x"] + o["w"] / 2, o["y"] + o["h"] / 2, o["w"]
    # One-way platforms stay on the Default layer, where the knight's ground check looks.
    return {"id": oid(), "name": o["name"], "transform": {"position": [cx, cy, 0]},
            "components": [{"type": "BoxCollider", "_size": [w, o["h"]], "_friction": 1.0},
                           {"type": "OneWayEffector", "_useOneWay": True, "_surfaceArc": 170}, WOOD],
            "children": [{"id": oid(), "name": f"{o['name']} {i}", "transform": {"position": [i, -0.35, 0]},
                          "components": [sprite("sprites/tile_platform_oneway.svg", 1)]}
                         for i in range(-int(w // 2), int(w // 2) + 1)]}


# Props count their ids apart, so that adding one moves no other object's id.
prop_ids = iter(range(23000, 24000))


def prop(name, x, y, path, props=None):
    """Scenery standing on the ground at (x, y) (its pivot is at its foot): only a picture, drawn
    behind the terrain's edge and the knight, so the physics never meets it. A prop with a
    motion of its own (see ambient_motion) carries its picture on a child that moves."""
    motion = ambient_motion(props or {})
    if not motion:
        return {"id": next(prop_ids), "name": name, "transform": {"position": [x, y, 0]},
                "components": [sprite(path, 0)]}
    place = next(prop_ids)
    return {"id": place, "name": name, "transform": {"position": [x, y, 0]},
            "children": [{"id": next(prop_ids), "name": f"{name} picture", "components": [sprite(path, 0), motion]}]}


def ambient_motion(p):
    """The map's motion properties of a prop as its behaviour: `shake` a jitter of that radius,
    `bobble` a hop of that height (`bobbleSpeed` radians a second), `lookAtPlayer` a turn towards
    the knight at that rate. None without one."""
    if "shake" in p:
        return {"type": "Shaker", "_shakeIntensity": float(p["shake"])}
    if "bobble" in p:
        return {"type": "Bobble", "_bobbleHeight": float(p["bobble"]), "_bobbleSpeed": float(p.get("bobbleSpeed", 10))}
    if "lookAtPlayer" in p:
        return {"type": "LookAtPlayer", "_lookAtLerpRate": float(p["lookAtPlayer"])}
    return None


# Tutorial prompts (ids 24000-25999): ten ids for each map object, counted from its id in the map,
# so that references between objects are known before either is made.
PROMPT_FONT, PROMPT_LINE = 0.28, 0.4  # world units
PROMPT_PLATE = (6.0, 1.5)  # the plate picture's size in world units, stretched to the text
PROMPT_KEY_CHARS = 6  # a key cap such as "[A]", "[RB]" or "[D-pad →]" counts as this many letters


def tutorial_id(map_object_id):
    return 24000 + 10 * map_object_id


def prompt_width(text):
    """The label's width for its longest line, key caps counted at their usual length."""
    longest = 0
    for line in text.split("\n"):
        keys = sum(line.count("{%d}" % k) for k in range(6))
        longest = max(longest, len(line) - 3 * keys + PROMPT_KEY_CHARS * keys)
    return round(max(3.0, longest * PROMPT_FONT * 0.52 + 0.3), 2)


def plate_size(text, width):
    return width + 0.4, (text.count("\n") + 1) * PROMPT_LINE + 0.4


def prompt_label(id_, text, at, width):
    """The prompt's words on a dark plate, hidden until the trigger fades them in (TextUI)."""
    h = (text.count("\n") + 1) * PROMPT_LINE
    pw, ph = plate_size(text, width)
    plate = [round(pw / PROMPT_PLATE[0], 3), round(ph / PROMPT_PLATE[1], 3), 1]
    return {"id": id_, "name": "Prompt", "transform": {"position": [at[0], at[1], 0]},
            "components": [{"type": "TextLabel", "_text": text, "_fontSize": PROMPT_FONT, "_rectSize": [width, h],
                            "_alignment": "Center", "_verticalAlignment": "Middle", "_color": list(CREAM),
                            "_sortingLayer": PROMPT_LAYER, "_order": 1},
                           {"type": "TextUI", "_visibleOnAwake": False, "_backdrop": id_ + 1}],
            "children": [{"id": id_ + 1, "name": "Plate", "transform": {"scale": plate},
                          "components": [sprite("sprites/prompt_plate.svg", 0, PROMPT_LAYER)]}]}


def map_error(o, what):
    """A fault in the map stops the script, naming the file and the place."""
    sys.exit(f"{LEVEL_MAP.path}: {o['where']}: {what}")


def tutorial_trigger(o, x, y):
    """A prompt's area (the map's rectangle, reached by the knight's body) and its label."""
    p = o["props"]
    text = p.get("text")
    if not isinstance(text, str) or not text.strip():
        map_error(o, "a TutorialTrigger needs its `text`")
    if o["w"] <= 0 or o["h"] <= 0:
        map_error(o, "a TutorialTrigger is a rectangle: its area")
    if not isinstance(o["id"], int) or isinstance(o["id"], bool) or o["id"] < 0:
        map_error(o, "a TutorialTrigger needs the id Tiled gives every object")
    id_ = tutorial_id(o["id"])
    need = tiled_map.prop
    width = float(need(o, "width", "number", prompt_width(text)))
    at = (float(need(o, "labelX", "number", o["w"] / 2)), float(need(o, "labelY", "number", 3.2)))
    return {"id": id_, "name": o["name"], "layer": TRIGGER, "transform": {"position": [x, y, 0]},
            "components": [{"type": "BoxCollider", "_size": [o["w"], o["h"]], "_offset": [o["w"] / 2, o["h"] / 2],
                            "_isTrigger": True},
                           {"type": "TutorialTrigger", "_text": id_ + 1, "_showDelay": float(need(o, "showDelay", "number", 0)),
                            "_showOnGameState": need(o, "showOnGameState", "bool", False),
                            "_showOnEntry": need(o, "showOnEntry", "bool", True),
                            "_completeOnExit": need(o, "completeOnExit", "bool", True)}],
            "children": [prompt_label(id_ + 1, text, at, width)]}


def tutorial_target(o, key):
    """The game id of the prompt a map object's object-reference property `key` names."""
    target = o["props"].get(key)
    prompts = {t["id"] for t in LEVEL_MAP.objects_of("TutorialTrigger")}
    if target not in prompts:
        map_error(o, f"`{key}` must name a TutorialTrigger of this map (object {target!r} is none)")
    return tutorial_id(target)


def tutorial_complete_trigger(o, x, y):
    if o["w"] <= 0 or o["h"] <= 0:
        map_error(o, "a TutorialCompleteTrigger is a rectangle: its area")
    return {"id": tutorial_id(o["id"]), "name": o["name"], "layer": TRIGGER, "transform": {"position": [x, y, 0]},
            "components": [{"type": "BoxCollider", "_size": [o["w"], o["h"]], "_offset": [o["w"] / 2, o["h"] / 2],
                            "_isTrigger": True},
                           {"type": "TutorialCompleteTrigger", "_target": tutorial_target(o, "target")}]}


def prompt_plates(level_map):
    """Each prompt's plate as a world rectangle (x0, y0, x1, y1), with the prompt's map record."""
    out = []
    for o in level_map.objects_of("TutorialTrigger"):
        p = o["props"]
        text = p.get("text", "")
        w, h = plate_size(text, float(p.get("width", prompt_width(text))))
        cx = o["x"] + float(p.get("labelX", o["w"] / 2))
        cy = o["y"] + float(p.get("labelY", 3.2))
        out.append(((cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2), o))
    return out


def check_prompt_plates(level_map):
    """Prompts near each other may be up at the same moment (one fading out as the next fades in):
    their plates must not cover each other."""
    plates = prompt_plates(level_map)
    for i, (a, oa) in enumerate(plates):
        for b, ob in plates[i + 1:]:
            if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]:
                sys.exit(f"{level_map.path}: {ob['where']}: its prompt's plate covers that of {oa['name']!r} ({oa['where']})")


def dragon_tutorial():
    """The prompt the dragon's sword triggers complete, if the room names one."""
    room = LEVEL_MAP.room
    return tutorial_target(room, "tutorial") if room and "tutorial" in room["props"] else None


def map_object(o, shift):
    """The game object for one object of the map's object layer, in its part's own x."""
    x, y = o["x"] - shift, o["y"]
    kind = o["class"]
    need = tiled_map.prop
    if kind == "Checkpoint":
        return cave_checkpoint(o, x, y)
    if kind in CAVE_CLASSES:
        return CAVE_CLASSES[kind](o, x, y)
    if kind == "CaveMouth":
        return cave_mouth(o["name"], x, need(o, "scene", "string"), need(o, "sceneName", "string"), need(o, "entry", "whole"),
                          y or 0)
    if kind == "EntryPoint":
        return entry_point(o["name"], x, y, need(o, "id", "whole"))
    if kind == "OneWayPlatform":
        return one_way_platform(dict(o, x=x))
    if kind == "Prop":
        for motion in ("shake", "bobble", "bobbleSpeed", "lookAtPlayer"):
            if motion in o["props"]:
                need(o, motion, "number")
        return prop(o["name"], x, y, need(o, "sprite", "string"), o["props"])
    if kind in PICKUPS or kind == "EntitySpawner":
        return map_pickup(o, x, y)
    if kind == "Enemy":
        return cave_enemy(o, x, y)
    if kind == "Blacksmith":
        return own_ids(21000, blacksmith, x)
    if kind == "TutorialTrigger":
        return tutorial_trigger(o, x, y)
    if kind == "TutorialCompleteTrigger":
        return tutorial_complete_trigger(o, x, y)
    if kind == "AchievementTrigger":
        return {"id": oid(), "name": o["name"], "layer": TRIGGER, "transform": {"position": [x, y, 0]},
                "components": [{"type": "BoxCollider", "_size": [o["w"], o["h"]], "_offset": [o["w"] / 2, o["h"] / 2],
                                "_isTrigger": True},
                               {"type": "AchievementTrigger", "_id": need(o, "achievement", "string"),
                                "_requiredSwordLength": need(o, "requiredSwordLength", "whole", -1)}]}
    raise tiled_map.MapError(f"{LEVEL_MAP.path}: {o['where']}: no game object for class {kind!r}")


PLACED = {"Stage", "DragonRoom", "CameraArea", "Spawn", "Dragon"}  # read by the level itself, not made objects


TINT_FADE = 8  # world units over which a stage's tint fades out towards its edges


def fade_tint_at_joins(tilemaps, level_map, part):
    """A stage's tint fades out towards its two edges, so neighbouring stages (or the dragon's
    room, which moves from one to the next) meet untinted instead of along a line."""
    if part.kind != "stage" or not part.tint:
        return
    st = level_map.stages[part.index]
    for obj in tilemaps:
        for c in obj["components"]:
            if c["type"] == "TilemapRenderer":
                c["_tintEdges"] = [st["x"], st["x"] + st["w"]]
                c["_tintFadeWidth"] = TINT_FADE


# Each stage's terrain (and the dragon's room's) is merged into boxes of its own, so where flat
# ground runs on over a stage's edge two boxes meet with their tops flush. The contact skin
# reaches a little above a box's top, so a knight or a blade sliding over such a join met the far
# box's side and stopped for good. At such a join each box reaches JOIN_BEVEL's run past the edge
# under the other's top, bevelled down by its drop: the two tops together stay level, and each
# box's side stands below the other's top, out of reach of anything resting on the ground.
JOIN_BEVEL = (0.2, 0.03)


def part_edge_tops(level_map, part):
    """The ground's height at the part's left and right edges (its own x), where it meets another
    part: {"left": (x, top), "right": (x, top)}; an edge without ground at it is left out."""
    if part.kind == "stage":
        st = level_map.stages[part.index]
        edges = {"left": st["x"], "right": st["x"] + st["w"]}
    elif part.kind == "room":
        edges = {"left": level_map.room["x"] - part.shift}  # its right end is a wall
    else:
        return {}
    boxes = [b for layer in level_map.layers if layer["solid"] for b in tiled_map.merged_boxes(part.cells[layer["name"]])]
    out = {}
    for side, x in edges.items():
        tops = [b[3] for b in boxes if abs((b[0] if side == "left" else b[2]) - x) < 1e-6]
        if tops:
            out[side] = (x, max(tops))
    return out


def flush_joins(level_map, part):
    """The part's edges whose ground runs on level into a neighbour's: each stage meets the next
    stage, and the last open one the dragon's room."""
    parts = {(p.kind, p.index): p for p in level_map.parts}
    mine = part_edge_tops(level_map, part)
    stages = [p for p in level_map.parts if p.kind == "stage"]
    neighbours = {"left": [], "right": []}
    if part.kind == "stage":
        if part.index > 0:
            neighbours["left"].append(parts[("stage", part.index - 1)])
        if part.index + 1 < len(stages):
            neighbours["right"].append(parts[("stage", part.index + 1)])
        if level_map.room:
            neighbours["right"].append(level_map.room_part)
    elif part.kind == "room":
        neighbours["left"] = stages
    out = {}
    for side, (x, top) in mine.items():
        other = "right" if side == "left" else "left"
        if neighbours[side] and all(part_edge_tops(level_map, n).get(other, (0, None))[1] == top
                                    for n in neighbours[side]):
            out[side] = (x, top)
    return out


def bevel_joins(level_map, part, objs):
    """Each box standing at a flush join of the part reaches past it, bevelled (see JOIN_BEVEL)."""
    joins = flush_joins(level_map, part)
    run, drop = JOIN_BEVEL
    for obj in objs:
        ox, oy = obj.get("transform", {}).get("position", [0, 0, 0])[:2]
        for child in obj.get("children", []):
            comps = child.get("components", [])
            if len(comps) != 1 or comps[0]["type"] != "BoxCollider" or comps[0].get("_isTrigger"):
                continue
            c = comps[0]
            (w, h), (cx, cy) = c["_size"], c["_offset"]
            x0, x1, top = ox + cx - w / 2, ox + cx + w / 2, oy + cy + h / 2
            left = "left" in joins and abs(joins["left"][0] - x0) < 1e-6 and joins["left"][1] == top
            right = "right" in joins and abs(joins["right"][0] - x1) < 1e-6 and joins["right"][1] == top
            if not (left or right):
                continue
            x0, x1 = x0 - (run if left else 0), x1 + (run if right else 0)
            mid, hw, hh = (x0 + x1) / 2, (x1 - x0) / 2, h / 2
            points = [[-hw, -hh], [hw, -hh]]
            points += [[hw, hh - drop], [hw - run, hh]] if right else [[hw, hh]]
            points += [[-hw + run, hh], [-hw, hh - drop]] if left else [[-hw, hh]]
            child["components"] = [{"type": "PolygonCollider", "_points": [[round(v, 4) for v in q] for q in points],
                                    "_offset": [round(mid - ox, 4), cy], "_friction": c["_friction"]}]


def part_objects(level_map, part):
    """A part's tile layers and the objects standing in it."""
    objs = tiled_map.tilemap_objects(part, level_map.layers, oid)
    fade_tint_at_joins(objs, level_map, part)
    bevel_joins(level_map, part, objs)
    for obj in objs:
        tiles = obj["components"][0]["_tiles"]
        obj["components"].append({"type": "GroundSurface", "_tileSurfaces": [surface_of(t) for t in tiles]})
    for o in level_map.objects:
        if o["class"] not in PLACED and level_map.part_at(o["x"] + o["w"] / 2, o["y"] + 0.01) is part:
            objs.append(map_object(o, part.shift))
    return objs


def camera_limits(level_map):
    """The camera rig stays where the view (centred CAMERA_LIFT above the rig) shows only the
    map's camera area."""
    area = level_map.only("CameraArea")
    half_w = VIEW_HALF * VIEW_ASPECT + 0.08
    lo = [round(area["x"] + half_w, 2), round(area["y"] + VIEW_HALF - CAMERA_LIFT, 2)]
    hi = [round(area["x"] + area["w"] - half_w, 2), round(area["y"] + area["h"] - VIEW_HALF - CAMERA_LIFT, 2)]
    return lo, hi


CAMERA_MIN, CAMERA_MAX = camera_limits(LEVEL_MAP)
# Past the map's left edge the world goes on as solid rock, out of the camera's sight: the
# brick wall there is one tile thick, and a long blade swung hard against it pried the knight
# through or over it into the void.
WORLD_END_DEPTH, WORLD_END_TOP = 10, 40  # world units


def world_end(level_map):
    x1 = level_map.origin_x
    return {"id": 91, "name": "World's end", "components": [
        {"type": "BoxCollider", "_size": [WORLD_END_DEPTH, WORLD_END_TOP - BOTTOM],
         "_offset": [x1 - WORLD_END_DEPTH / 2, (BOTTOM + WORLD_END_TOP) / 2], "_friction": 1.0}]}


stage_ids = [FIRST_STAGE_ID + s.index for s in LEVEL_MAP.parts if s.kind == "stage"]
# Each stage's air, by index, and its volume before the effects setting: each about 7.5 LU
# under the game music (where the stock wind bed sat at the stock ambience volume of 0.1), so
# the five are equally loud and walking on changes the colour of the air, not its level.
STAGE_AMBIENCE = [("meadow", 0.086), ("pines", 0.09), ("ruins", 0.102), ("grotto", 0.094), ("deadwood", 0.097)]


def ambience(starts, sounds):
    """Plays the air of the stage the knight stands in (stages starting at world x `starts`),
    cross-fading at the edges, and falls quiet as fast as a transition's fade (StageAmbience)."""
    return {"id": 95, "name": "Ambience", "components": [{
        "type": "StageAmbience", "_sourceA": 96, "_sourceB": 97, "_fadeTime": 2.5, "_fadeOutTime": 0.5,
        "_edgeMargin": 1, "_stageStarts": starts,
        "_stageSounds": [f"music/ambience_{name}.wav" for name, _ in sounds],
        "_stageVolumes": [volume for _, volume in sounds]}],
        "children": [source(96, "Ambience A", True), source(97, "Ambience B", True)]}


def stage_banner(level_map, place=""):
    """The name of the area the knight enters, for a moment low in the view, over the ground and
    clear of the speech bubbles and prompts above (StageBanner): the
    map's stage titles (a Stage's `title`), the dragon's room's (its `title`), or for a scene
    without stages the map's own `title`. On the level scene's own canvas, under the game's: the
    pause screen and the fader cover it."""
    names = [st["props"].get("title", "") for st in level_map.stages]
    room = level_map.room["props"].get("title", "") if level_map.room else ""
    return {"id": 92, "name": "Stage banner", "components": [
        {"type": "Canvas", "_sortOrder": 0, "_referenceResolution": [1244.44, 700]},
        {"type": "StageBanner", "_text": 94, "_plate": 93, "_showDelay": 2, "_stageStarts": [st["x"] for st in level_map.stages],
         "_stageNames": names or STAGE_TITLES, "_roomName": room, "_placeName": place}],
        # Siblings, so that each fades and switches its own object alone.
        "children": [{"id": 93, "name": "Plate", "active": False, "transform": {"position": [0, 92, 0]},
                      "components": [rect((0.5, 0), (0.5, 0), (600, 64)),
                                     {"type": "Image", "_color": list(PANEL), "_raycastTarget": False},
                                     {"type": "ImageUI", "_image": 93}]},
                     label("Name", 94, "{0}", 36, GOLD_TEXT, anchors=((0.5, 0), (0.5, 0)), box=(600, 64), at=(0, 92),
                           extra=[{"type": "TextUI", "_visibleOnAwake": False}])]}


def game_scene():
    """Once the level is there, the publisher's compliance panel and log go away (GameScene)."""
    return {"id": "game_scene", "name": "Game scene", "components": [{"type": "GameScene"}]}


STAGE_TITLES = [st["props"].get("title", "") for st in LEVEL_MAP.stages]  # the cave names them too
check_prompt_plates(LEVEL_MAP)
level = [
    {"id": 80, "name": "Scene", "components": [{"type": "SceneHelper", "_minBounds": 81, "_maxBounds": 82}],
     "children": [{"id": 81, "name": "Camera min", "transform": {"position": [*CAMERA_MIN, 0]}},
                  {"id": 82, "name": "Camera max", "transform": {"position": [*CAMERA_MAX, 0]}}]},
    {"id": 50, "name": "Stages", "components": [{
        "type": "StageManager", "_stages": stage_ids, "_dragonRoom": Room.ROOM, "_stageSpacing": STAGE_SPACING}],
     "children": [*[stage(p.index, part_objects(LEVEL_MAP, p)) for p in LEVEL_MAP.parts if p.kind == "stage"],
                  own_ids(20000, lambda: dragon_room(len(stage_ids), part_objects(LEVEL_MAP, LEVEL_MAP.room_part)))]},
    {"id": 90, "name": "World", "children": [*part_objects(LEVEL_MAP, LEVEL_MAP.world), world_end(LEVEL_MAP)]},
    ambience([st["x"] for st in LEVEL_MAP.stages], STAGE_AMBIENCE[:len(LEVEL_MAP.stages)]),
    game_scene(),
    stage_banner(LEVEL_MAP),
]
write("assets/scenes/sandbox.json", level)
blacksmith_dialog("assets/dialog/blacksmith.json")


# The side cave ------------------------------------------------------------------------------
# A small scene of its own, far from the open level (only one level scene is loaded at a time,
# but its bounds must not let the camera see past its rock). The knight comes in at its right
# end beside the way out, and finds a lit brazier on a ledge to the left.
# Drawn in assets/maps/side_cave.tmj: its rock, the braziers, the way out and the entry point.
try:
    CAVE_MAP = tiled_map.TiledMap("assets/maps/side_cave.tmj")
except tiled_map.MapError as e:
    sys.exit(str(e))
CAVE_X0, CAVE_X1 = CAVE_MAP.origin_x, CAVE_MAP.origin_x + CAVE_MAP.width
check_prompt_plates(CAVE_MAP)
CAVE_HALF_WIDTH = round(VIEW_HALF * VIEW_ASPECT + 0.08, 2)


def cave_backdrops(x0, x1, art="sprites/cave_backdrop.svg"):
    """The dark rock behind the cave, one picture per 40 units or so of cave, side by side."""
    copies = max(1, round((x1 - x0) / 40))
    width = (x1 - x0) / copies
    return [{"id": [85, 88, 89, 29990, 29991, 29992][k], "name": "Cave rock behind" + (f" {k + 1}" if k else ""),
             "transform": {"position": [x0 + width * (k + 0.5), 2, 0], "scale": [round(width * 0.055, 3), 2.4, 1]},
             "components": [sprite(art, -90, -1)]} for k in range(copies)]


cave = [
    {"id": 80, "name": "Scene", "components": [{"type": "SceneHelper", "_minBounds": 81, "_maxBounds": 82}],
     # The view sees no further than the rock laid here.
     "children": [{"id": 81, "name": "Camera min", "transform": {"position": [CAVE_X0 + CAVE_HALF_WIDTH, 0, 0]}},
                  {"id": 82, "name": "Camera max", "transform": {"position": [CAVE_X1 - CAVE_HALF_WIDTH, 0.5, 0]}}]},
    # The camera's area for the level's author, as a trigger no one else reaches.
    {"id": 83, "name": "Camera area", "layer": TRIGGER,
     "components": [{"type": "CompositeCollider", "_isTrigger": True}, {"type": "CameraBounds"}],
     "children": [{"id": 84, "name": "Area", "components": [
         {"type": "BoxCollider", "_size": [CAVE_X1 - CAVE_X0, 20], "_offset": [(CAVE_X0 + CAVE_X1) / 2, 0]}]}]},
    *cave_backdrops(CAVE_X0, CAVE_X1, CAVE_MAP.properties.get("backdrop", "sprites/cave_backdrop.svg")),
    *map_tint(part_objects(CAVE_MAP, CAVE_MAP.world), CAVE_MAP),
    *shop_panels(CAVE_MAP),
    # Drops in the dark, like the mushroom grotto's.
    ambience([CAVE_X0], [("grotto", dict(STAGE_AMBIENCE)["grotto"])]),
    stage_banner(CAVE_MAP, CAVE_MAP.properties.get("title", "")),
]
write("assets/scenes/side_cave.json", cave)


# The sword course ---------------------------------------------------------------------------
# One station per form, each 40 units long: flat ground, a ledge as high as the form reliably
# climbs, flat ground, a gap as wide as it reliably crosses (over a pit 2 deep), flat ground.
# The sizes are the reach table measured by tools/reach_sweep; the scenario tests play them.
# Before the first station, a one-way plank to stand and walk on.
# Counted ids start above the course's own (280-399), however few objects the scenes before made.
next_id[0] = max(next_id[0], 1000)
COURSE_LEDGES = [1.0, 2.0, 2.5, 3.0, 3.5]  # each form's ledge height, world units
COURSE_GAPS = [2.0, 2.75, 3.25, 3.5, 4.0]  # and gap width
COURSE_STATION = 40                         # world units a station
COURSE_LEDGE_AT, COURSE_LEDGE_TOP, COURSE_GAP_AT = 8, 6, 24  # world units: offsets into a station and the top width


def course_station(k):
    x0 = k * COURSE_STATION
    ledge, gap = x0 + COURSE_LEDGE_AT, x0 + COURSE_GAP_AT
    end = x0 + COURSE_STATION
    w = COURSE_GAPS[k]
    return {"id": 300 + k, "name": f"Form {k}", "children": [
        block(f"Form {k} ground", x0, gap, BOTTOM, 0, right=-2),
        block(f"Form {k} ledge", ledge, ledge + COURSE_LEDGE_TOP, 0, COURSE_LEDGES[k],
              "sprites/tile_wall_brick.svg", "sprites/tile_wall_brick.svg"),
        block(f"Form {k} pit floor", gap, gap + w, BOTTOM, -2),
        block(f"Form {k} far ground", gap + w, end, BOTTOM, 0, left=-2),
        # The form's blade planted at the start of its station, as a sign.
        {"id": oid(), "name": f"Form {k} sign", "transform": {"position": [x0 + 2, 1.0, 0], "rotation": [0, 0, 180]},
         "components": [sprite(f"sprites/sword_form_{k}.svg", 0)]},
    ]}


course = [
    {"id": 280, "name": "Scene", "components": [{"type": "SceneHelper", "_minBounds": 281, "_maxBounds": 282}],
     "children": [{"id": 281, "name": "Camera min", "transform": {"position": [*CAMERA_MIN, 0]}},
                  {"id": 282, "name": "Camera max", "transform": {"position": [
                      round(5 * COURSE_STATION - VIEW_HALF * VIEW_ASPECT - 0.08, 2), 20, 0]}}]},
    {"id": 290, "name": "Stages", "components": [{"type": "StageManager", "_stages": [291], "_stageSpacing": 0}],
     "children": [{"id": 291, "name": "Course", "children": [
         block("Start ground", -14, 0, BOTTOM, 0),
         {"id": oid(), "name": "Plank", "transform": {"position": [-9, 2.2, 0]},
          "components": [{"type": "BoxCollider", "_size": [4, 0.3], "_friction": 1.0},
                         {"type": "OneWayEffector", "_useOneWay": True, "_surfaceArc": 170}, WOOD],
          "children": [{"id": oid(), "name": f"Plank {i}", "transform": {"position": [i, -0.35, 0]},
                        "components": [sprite("sprites/tile_platform_oneway.svg", 1)]} for i in (-1.5, -0.5, 0.5, 1.5)]},
         *[course_station(k) for k in range(5)]]}]},
]
write("assets/scenes/sword_course.json", course)

if stale:
    sys.exit("out of date (run python3 tools/levels/make_levels.py): " + ", ".join(stale))
