#!/usr/bin/env python3
"""Writes assets/scenes/sandbox.json: flat ground, a step, a wall, a gap and a one-way plank,
with the knight and its hinged sword, for trying the engine and the sword by hand.
Run from the repository root; the output is committed."""
import json

PLAYER, SWORD, ONE_WAY = 1, 3, 5
objects = []
next_id = [100]


def oid():
    next_id[0] += 1
    return next_id[0]


def sprite(path, order=0, layer=0):
    return {"type": "SpriteRenderer", "_sprite": path, "_sortingLayer": layer, "_order": order}


def tile_row(name, x0, x1, y, path, order=1):
    return [{"id": oid(), "name": f"{name} {x}", "transform": {"position": [x + 0.5, y + 0.5, 0]},
             "components": [sprite(path, order)]} for x in range(x0, x1)]


def block(name, x0, x1, y0, y1, top, fill):
    """A solid block of tiles from x0..x1, y0..y1 (world units) with one collider."""
    children = []
    for y in range(y0, y1):
        children += tile_row(name, x0, x1, y, top if y == y1 - 1 else fill)
    for c in children:  # children are placed relative to the block at the origin
        pass
    return {"id": oid(), "name": name,
            "components": [{"type": "BoxCollider", "_size": [x1 - x0, y1 - y0],
                            "_offset": [(x0 + x1) / 2, (y0 + y1) / 2], "_friction": 1.0}],
            "children": children}


objects.append({"id": 1, "name": "Camera", "transform": {"position": [2, 3.5, -10]},
                "components": [{"type": "Camera", "_size": 8, "_background": [0.55, 0.72, 0.88, 1]}]})
objects.append({"id": 2, "name": "Background", "transform": {"position": [2, 3.5, 5], "scale": [1.65, 1.65, 1]},
                "components": [sprite("sprites/background.svg", -100, -1)]})
objects.append(block("Ground left", -14, 6, -3, 0, "sprites/tile_ground_top.svg", "sprites/tile_ground_fill.svg"))
objects.append(block("Step", 3, 5, 0, 1, "sprites/tile_ground_top.svg", "sprites/tile_ground_fill.svg"))
objects.append(block("Ground right", 8, 26, -3, 0, "sprites/tile_ground_top.svg", "sprites/tile_ground_fill.svg"))
objects.append(block("Wall", 11, 13, 0, 2, "sprites/tile_wall_brick.svg", "sprites/tile_wall_brick.svg"))
objects.append({"id": oid(), "name": "Plank", "layer": ONE_WAY, "transform": {"position": [-4, 2.7, 0]},
                "components": [{"type": "BoxCollider", "_size": [3, 0.3], "_friction": 1.0},
                               {"type": "OneWayEffector", "_useOneWay": True, "_surfaceArc": 170}],
                "children": [{"id": oid(), "name": f"Plank {i}", "transform": {"position": [i, -0.35, 0]},
                              "components": [sprite("sprites/tile_platform_oneway.svg", 1)]} for i in (-1, 0, 1)]})
objects.append({"id": oid(), "name": "Checkpoint", "transform": {"position": [-9, 0, 0]},
                "components": [sprite("sprites/checkpoint_lit.svg", 0)]})
objects.append({"id": 10, "name": "Knight", "layer": PLAYER, "transform": {"position": [-6, 0.05, 0]},
                "components": [
                    {"type": "RigidBody", "_mass": 2.5, "_freezeRotation": True, "_linearDrag": 0.5},
                    {"type": "BoxCollider", "_size": [0.8, 1.2], "_offset": [0, 0.6], "_friction": 0},
                    sprite("sprites/knight_idle_0.svg", 10)]})
objects.append({"id": 11, "name": "Sword", "layer": SWORD, "transform": {"position": [-6, 0.45, 0]},
                "components": [
                    {"type": "RigidBody", "_mass": 1},
                    {"type": "BoxCollider", "_size": [0.1, 1.2], "_offset": [0, 0.6], "_friction": 2.0},
                    {"type": "HingeJoint", "_connectedBody": 10, "_anchor": [0, 0], "_connectedAnchor": [0, 0.4],
                     "_autoConfigureConnectedAnchor": False},
                    sprite("sprites/sword_form_0.svg", 11)]})
objects.append({"id": oid(), "name": "Title", "transform": {"position": [2, 9.6, 0]},
                "components": [{"type": "TextLabel", "_text": "Hinge Knight <size=50%>sandbox</size>",
                                "_fontSize": 1.1, "_alignment": "Center", "_color": [0.18, 0.12, 0.1, 1]}]})
objects.append({"id": 30, "name": "HUD", "components": [{"type": "Canvas", "_sortOrder": 1}],
                "children": [{"id": 31, "name": "Pause", "transform": {"position": [-80, -80, 0]},
                              "components": [{"type": "RectTransform", "_anchorMin": [1, 1], "_anchorMax": [1, 1],
                                              "_sizeDelta": [110, 110]},
                                             {"type": "Image", "_sprite": "sprites/icon_pause.svg"},
                                             {"type": "Button"}]}]})

with open("assets/scenes/sandbox.json", "w") as f:
    json.dump({"objects": objects}, f, indent=1)
    f.write("\n")
