"""Reads a level drawn in Tiled (JSON map format, .tmj, orthogonal, with external .tsj tilesets)
and turns its tile layers into our level data: per part of the level (a stage, the dragon's
room, or the world around them) one object per tile layer with a TilemapRenderer, and the
layer's solid cells merged into a few box colliders.

Conventions of our maps (the level's author keeps to them in Tiled):
- One tile is one world unit. The map's properties `originX` and `topY` give the world x of
  its left edge and the world y of its top edge; world y grows upwards.
- Tilesets are image collections of our tile pictures. A tile's property `sprite` names the
  sprite drawn (e.g. `sprites/tile_ground_top.svg#top50`, a tile's top half); its picture in
  Tiled is that sprite at its own size (tools/levels/tile_pictures.py cuts the slices), so Tiled
  draws the level as the game does. Its solid part is its one collision shape, drawn in Tiled's
  collision editor: a rectangle a cell wide standing on the picture's bottom (its height over
  the map's tile height); a tile with the property `solid` false has none. The shape is data of
  its own, so Tiled rewriting a picture's size when it saves never moves a collider. Tiles
  flipped horizontally are drawn mirrored.
- Tile layers have the properties `solid` (bool, default true: its cells collide), `order`
  (order in the sorting layer, default 1), `physicsLayer` (default 0) and `friction`
  (default 1).
- Rectangles of class `Stage` (property `index`, and `tint`, a colour laid over its tiles) and `DragonRoom` (property `left`, the room's
  own x at the rectangle's left edge) say which part of the level a cell or object belongs to.
  Either may have a `title`, the name a player reads on entering it ("The Pines"); so may the map
  itself, for a scene without stages.
  Everything else belongs to the world around the stages.
- Points of class `Prop` (property `sprite`) are scenery standing there: a picture, no collider.
  Optional properties give it a little life: `shake` (the radius of a jitter, world units),
  `bobble` (the height of a hop; `bobbleSpeed` in radians a second) or `lookAtPlayer` (the
  rate at which it turns to face the knight).
- Rectangles of class `TutorialTrigger` are prompts: the rectangle is the area that shows the
  prompt when the knight enters it; property `text` (the prompt, with "{0}".."{5}" standing for
  the keys of walking left and right, turning the sword left and right, the checkpoint and the
  full reset), and optional `showDelay` (seconds), `showOnGameState` (bool, shows at the start of
  the run), `showOnEntry` (bool, default true), `completeOnExit` (bool, default true), `labelX`,
  `labelY` (the label's centre from the rectangle's bottom-left, world units; default its middle,
  3.2 up) and `width` (of the text, world units).
- Rectangles of class `TutorialCompleteTrigger` complete the prompt named by their `target`
  property (an object reference) when the knight enters them. The `DragonRoom`'s optional
  `tutorial` property (an object reference) names the prompt the sword in the dragon completes.
- Points of the pick-up classes `MoneyItem`, `RecoveryItem`, `StatIncreaseItem` and `AbilityUnlock`
  carry the item's fields as properties named without the underscore (`value`, `maxHp`,
  `ability`, ...); an `EntitySpawner` names its `spawnPrefab` (a template) and `spawnDelay`.
- Points of class `Enemy` are creatures standing there, feet on the point: the property `kind`
  (`charger`, `spitter` or `warden`) picks one, and any of its actor's, AI's or weapon's values
  may be set by its name without the underscore (`maxHP`, `minDetectionRange`, `state`,
  `attackPower`, ...).
- The trial cave's classes (tools/levels/make_levels.py turns them into game objects):
  rectangles of class `HazardArea` hurt whatever enters them (`damage` per entry, a whole number
  from 0) and send the knight back to the last brazier lit; their `look` is `spikes` or `fire`.
  Rectangles of class `DestroyOnCut` are curtains of vines that stop the knight and the creatures
  until a cut of `requiredCutLevel` (default 1) severs them. Points of class `ShopPoint` are the
  peddler's wares: `itemName`, `cost` (from 0), `stock` (negative for unlimited), `item` (the template
  thrown out on a sale: templates/potion.json, heart.json or whetstone.json) and `itemSprite`.
  A point of class `TrailReward` is the cave's reward on its altar (`rewardName`). A `Checkpoint`
  may have an `entry` (a whole number from 1): once lit it is where a hazard sends the knight back.
  `Enemy` kinds also include `cutter` (the mantis, whose sickle cuts) and `stroker` (the wisp,
  whose block of light appears `platformX`, `platformY` from its feet). The map's own `tint` (a
  colour) lies over its tiles and `backdrop` names the picture behind them.
Objects are returned as plain records (class, name, world position and size, properties) for
the level script to turn into game objects.

Bad input raises MapError naming the file and the place: values of the wrong kind or out of
range, files that are no regular files (a FIFO would hold the tool for good) or lie outside
the asset folder, and numbers JSON cannot hold as finite ones."""
import json
import math
import os
import stat

FLIP_X, FLIP_Y, FLIP_DIAGONAL, ROTATE_HEX = 0x80000000, 0x40000000, 0x20000000, 0x10000000
GID_MASK = 0x0FFFFFFF
# Far beyond any level of ours, and small enough that nothing built from them runs away.
MAX_SIDE, MAX_CELLS, MAX_TILE_PX, MAX_COORD = 100000, 1 << 24, 4096, 1e6
MAX_FILE_BYTES = 32 << 20


class MapError(Exception):
    pass


def _whole(v):
    return isinstance(v, int) and not isinstance(v, bool)


def _number(v):
    return (isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)
            and abs(v) <= MAX_COORD * 1000)


def _refuse_constant(name):
    raise ValueError(f"{name} is not a number JSON holds")


def _finite(text):
    v = float(text)
    if not math.isfinite(v):
        raise ValueError(f"the number {text} is too large")
    return v


def read_json(path):
    """The JSON document in `path`, a regular file of at most MAX_FILE_BYTES with finite
    numbers only; MapError naming the file otherwise."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    except OSError as e:
        raise MapError(f"{path}: {e.strerror}")
    try:
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            raise MapError(f"{path}: not a regular file")
        if st.st_size > MAX_FILE_BYTES:
            raise MapError(f"{path}: larger than {MAX_FILE_BYTES >> 20} MB")
        with os.fdopen(fd, "rb", closefd=False) as f:
            raw = f.read(MAX_FILE_BYTES + 1)
    finally:
        os.close(fd)
    try:
        return json.loads(raw.decode("utf-8"), parse_float=_finite, parse_constant=_refuse_constant)
    except (ValueError, UnicodeDecodeError) as e:
        raise MapError(f"{path}: {e}")
    except (RecursionError, MemoryError):
        raise MapError(f"{path}: nested too deep or too large to read")


def _inside(root, path):
    real = os.path.realpath(path)
    base = os.path.realpath(root)
    return os.path.commonpath([real, base]) == base and real != base


def _props(node, where):
    if not isinstance(node, dict):
        raise MapError(f"{where}: expected an object")
    out = {}
    props = node.get("properties", [])
    if not isinstance(props, list):
        raise MapError(f"{where}: properties must be a list")
    for p in props:
        if not isinstance(p, dict) or not isinstance(p.get("name"), str) or "value" not in p:
            raise MapError(f"{where}: a property without name or value")
        out[p["name"]] = p["value"]
    return out


def prop(o, name, kind, default=None):
    """Property `name` of map object `o`, checked: "whole", "number", "string" or "bool";
    `default` when absent (None: it is required)."""
    v = o["props"].get(name, default)
    ok = {"whole": _whole, "number": _number, "string": lambda x: isinstance(x, str) and x != "",
          "bool": lambda x: isinstance(x, bool)}[kind](v)
    if not ok:
        raise MapError(f"{o['file']}: {o['where']}: the property {name} must be a {kind}"
                       + ("" if default is None else " (or absent)"))
    return v


class Tile:
    def __init__(self, sprite, height, solid):
        self.sprite, self.height, self.solid = sprite, height, solid


class Part:
    """One part of the level: its cells per tile layer, in the part's own coordinates."""

    def __init__(self, kind, index, name, shift, tint=None):
        self.kind, self.index, self.name, self.shift = kind, index, name, shift  # shift: world x - own x
        self.tint = tint  # [r, g, b, a] laid over its tiles, or None
        self.cells = {}  # layer name -> {(x, y): (tile, mirrored)}, x and y of the cell's bottom-left


class TiledMap:
    def __init__(self, path, asset_root=None):
        """The map at `path`; its tilesets and sprites must lie in `asset_root` (by default the
        folder above the map's own: assets/maps/level.tmj belongs to assets)."""
        self.path = path
        self.asset_root = asset_root or os.path.dirname(os.path.dirname(os.path.abspath(path)))
        data = read_json(path)
        if not isinstance(data, dict):
            raise MapError(f"{path}: not a JSON object")
        self._read(data)

    def error(self, where, what):
        raise MapError(f"{self.path}: {where}: {what}")

    def _read(self, data):
        if data.get("orientation") != "orthogonal":
            self.error("orientation", "only orthogonal maps are read")
        if data.get("infinite", False) is not False:
            self.error("infinite", "the map must be finite (false)")
        self.width, self.height = data.get("width"), data.get("height")
        self.tile_px = data.get("tileheight")
        if not all(_whole(v) and 0 < v <= MAX_SIDE for v in (self.width, self.height)) \
                or not (_whole(self.tile_px) and 0 < self.tile_px <= MAX_TILE_PX) \
                or data.get("tilewidth") != self.tile_px or not _whole(data.get("tilewidth")):
            self.error("width/height/tilewidth/tileheight", f"whole numbers from 1 (at most {MAX_SIDE} cells and "
                                                            f"{MAX_TILE_PX} pixels) with square tiles")
        if self.width * self.height > MAX_CELLS:
            self.error("width/height", f"more than {MAX_CELLS} cells")
        props = _props(data, f"{self.path}: properties")
        origin, top = props.get("originX"), props.get("topY")
        if not (_number(origin) and _number(top) and abs(origin) <= MAX_COORD and abs(top) <= MAX_COORD):
            self.error("properties", "originX and topY (numbers within a million) are required")
        self.origin_x, self.top_y = float(origin), float(top)
        self.properties = props
        self.tiles = {}  # gid -> Tile
        tilesets, layers = data.get("tilesets", []), data.get("layers", [])
        if not isinstance(tilesets, list) or not isinstance(layers, list):
            self.error("tilesets/layers", "lists are required")
        for i, ts in enumerate(tilesets):
            self._read_tileset(ts, f"tilesets[{i}]")
        self.layers, self.objects = [], []
        for i, layer in enumerate(layers):
            if not isinstance(layer, dict):
                self.error(f"layers[{i}]", "expected an object")
            name = layer.get("name", "?")
            where = f"layers[{i}] ({name if isinstance(name, str) else '?'})"
            if layer.get("type") == "tilelayer":
                self._read_tile_layer(layer, where)
            elif layer.get("type") == "objectgroup":
                objects = layer.get("objects", [])
                if not isinstance(objects, list):
                    self.error(where, "objects must be a list")
                for j, o in enumerate(objects):
                    self.objects.append(self._read_object(o, f"{where}.objects[{j}]"))
            else:
                self.error(where, f"layer type {str(layer.get('type'))[:40]!r} is not read")
        self._split_into_parts()

    def _read_tileset(self, ts, where):
        if not isinstance(ts, dict):
            self.error(where, "expected an object")
        where = f"{self.path}: {where}"
        first = ts.get("firstgid")
        if not _whole(first) or not 1 <= first <= GID_MASK:
            raise MapError(f"{where}: firstgid must be a whole number from 1 to {GID_MASK}")
        source = ts.get("source")
        if source is not None:
            if not isinstance(source, str) or not source:
                raise MapError(f"{where}: source must name a file")
            file = os.path.join(os.path.dirname(self.path), source)
            if os.path.isabs(source) or not _inside(self.asset_root, file):
                raise MapError(f"{where}: the tileset {source} leaves the asset folder")
            ts = read_json(file)
            if not isinstance(ts, dict):
                raise MapError(f"{file}: not a JSON object")
            where = file
        tiles = ts.get("tiles", [])
        if not isinstance(tiles, list):
            raise MapError(f"{where}: tiles must be a list")
        for j, t in enumerate(tiles):
            tp = _props(t, f"{where}: tiles[{j}]")
            sprite, tid, solid = tp.get("sprite"), t.get("id"), tp.get("solid", True)
            if not isinstance(sprite, str) or not sprite:
                raise MapError(f"{where}: tiles[{j}]: needs a `sprite` property")
            path = sprite.split("#")[0]
            if os.path.isabs(path) or not path or not _inside(self.asset_root, os.path.join(self.asset_root, path)):
                raise MapError(f"{where}: tiles[{j}]: the sprite {sprite} is not in the asset folder")
            if not _whole(tid) or not 0 <= tid <= GID_MASK - first:
                raise MapError(f"{where}: tiles[{j}]: id must be a whole number from 0 that keeps the gid below 2^28")
            if not isinstance(solid, bool):
                raise MapError(f"{where}: tiles[{j}]: solid must be true or false")
            h = self._solid_height(t, solid, f"{where}: tiles[{j}] (id {tid})")
            self.tiles[first + tid] = Tile(sprite, h / self.tile_px, solid)

    def _solid_height(self, t, solid, where):
        """The height in pixels of a tile's collision shape (0 for a tile that is not solid)."""
        group = t.get("objectgroup") or {}
        shapes = group.get("objects", []) if isinstance(group, dict) else None
        if not isinstance(shapes, list):
            raise MapError(f"{where}: objectgroup must hold a list of objects")
        if not solid:
            if shapes:
                raise MapError(f"{where}: a tile whose `solid` is false has no collision shape")
            return 0
        if len(shapes) != 1:
            raise MapError(f"{where}: needs one collision shape, a rectangle drawn in Tiled's collision editor "
                           f"(it has {len(shapes)})")
        r = shapes[0]
        nums = [r.get(k) for k in ("x", "y", "width", "height")] if isinstance(r, dict) else [None]
        if not isinstance(r, dict) or any(r.get(k) for k in ("ellipse", "point", "polygon", "polyline", "text", "rotation")) \
                or not all(_number(v) for v in nums):
            raise MapError(f"{where}: the collision shape must be an unturned rectangle")
        x, y, w, h = nums
        if x != 0 or w != self.tile_px or not 0 < h <= self.tile_px or y + h != t.get("imageheight"):
            raise MapError(f"{where}: the collision shape must be a cell wide ({self.tile_px}), at most a cell "
                           f"high and stand on the picture's bottom (imageheight {t.get('imageheight')})")
        return h

    def _read_tile_layer(self, layer, where):
        if layer.get("width") != self.width or layer.get("height") != self.height \
                or not _whole(layer.get("width")) or not _whole(layer.get("height")):
            self.error(where, "a tile layer must be as large as the map")
        data = layer.get("data")
        if not isinstance(data, list) or len(data) != self.width * self.height:
            self.error(where, f"data must list {self.width * self.height} cells (uncompressed, as JSON)")
        offsets = layer.get("offsetx", 0), layer.get("offsety", 0)
        if not all(_number(v) for v in offsets) or any(offsets):
            self.error(where, "layer offsets are not used by our maps")
        props = _props(layer, f"{self.path}: {where}")
        for key, kind in (("solid", bool), ("order", int), ("physicsLayer", int), ("friction", (int, float))):
            v = props.get(key)
            if v is not None and (not isinstance(v, kind) or (kind is not bool and isinstance(v, bool))
                                  or (kind is not bool and not _number(v))):
                self.error(where, f"the property {key} is not a {'bool' if kind is bool else 'number'}")
        if not 0 <= props.get("physicsLayer", 0) < 32 or not 0 <= props.get("friction", 1.0) <= 1000:
            self.error(where, "physicsLayer must be 0..31 and friction 0..1000")
        cells = {}
        for i, raw in enumerate(data):
            if not _whole(raw) or not 0 <= raw <= 0xFFFFFFFF:
                self.error(f"{where}.data[{i}]", "not a tile id")
            gid = raw & GID_MASK
            if gid == 0:
                continue
            if raw & (FLIP_Y | FLIP_DIAGONAL | ROTATE_HEX):
                self.error(f"{where}.data[{i}]", "only horizontal flips are drawn")
            if gid not in self.tiles:
                self.error(f"{where}.data[{i}]", f"tile id {gid} is in no tileset")
            col, row = i % self.width, i // self.width
            x, y = self.origin_x + col, self.top_y - row - 1
            cells[(x, y)] = (self.tiles[gid], bool(raw & FLIP_X))
        self.layers.append({"name": layer.get("name", f"Layer {len(self.layers)}"), "cells": cells,
                            "solid": bool(props.get("solid", True)), "order": int(props.get("order", 1)),
                            "physicsLayer": int(props.get("physicsLayer", 0)),
                            "friction": float(props.get("friction", 1.0))})

    def _read_object(self, o, where):
        if not isinstance(o, dict):
            self.error(where, "expected an object")
        kind = o.get("class") or o.get("type") or ""
        name = o.get("name") or kind
        if not isinstance(kind, str) or not isinstance(name, str):
            self.error(where, "class and name must be strings")
        x, y, w, h = o.get("x"), o.get("y"), o.get("width", 0), o.get("height", 0)
        limit = MAX_COORD * self.tile_px
        if not all(_number(v) and abs(v) <= limit for v in (x, y, w, h)) or w < 0 or h < 0:
            self.error(where, "x and y (and a size from 0) are required numbers within the level")
        if not _number(o.get("rotation", 0)) or o.get("rotation", 0):
            self.error(where, "objects are not turned in our maps")
        s = self.tile_px
        # World units: the rectangle's left, bottom, width and height (a point has no size).
        return {"class": kind, "name": name, "where": where, "file": self.path, "id": o.get("id"),
                "x": round(self.origin_x + x / s, 4), "y": round(self.top_y - (y + h) / s, 4),
                "w": round(w / s, 4), "h": round(h / s, 4),
                "props": _props(o, f"{self.path}: {where}")}

    # The parts of the level ---------------------------------------------------------------
    def _split_into_parts(self):
        self.stages, self.room = [], None
        for o in self.objects:
            if o["class"] == "Stage":
                if not _whole(o["props"].get("index")):
                    self.error(o["where"], "a Stage needs a whole-number `index`")
                self.stages.append(o)
            elif o["class"] == "DragonRoom":
                if self.room:
                    self.error(o["where"], "a second dragon's room")
                self.room = o
        self.stages.sort(key=lambda o: o["props"]["index"])
        if [s["props"]["index"] for s in self.stages] != list(range(len(self.stages))):
            self.error("Stage objects", "stage indices must run 0, 1, 2, ... without gaps")
        self.parts = [Part("stage", s["props"]["index"], s["name"], 0, self._color(s, "tint")) for s in self.stages]
        self.world = Part("world", None, "World", 0)
        self.parts.append(self.world)
        if self.room:
            shift = self.room["x"] - float(prop(self.room, "left", "number", 0))
            self.room_part = Part("room", None, self.room["name"], shift)
            self.parts.append(self.room_part)
        for layer in self.layers:
            for part in self.parts:
                part.cells[layer["name"]] = {}
            for (x, y), cell in layer["cells"].items():
                part = self.part_at(x + 0.5, y + 0.5)
                part.cells[layer["name"]][(x - part.shift, y)] = cell

    def _color(self, o, key):
        """A colour property ("#AARRGGBB" or "#RRGGBB", as Tiled writes them) as [r, g, b, a]."""
        v = o["props"].get(key)
        if v is None:
            return None
        try:
            digits = v.lstrip("#")
            if len(digits) == 6:
                digits = "ff" + digits
            if len(digits) != 8:
                raise ValueError
            a, r, g, b = (int(digits[i:i + 2], 16) / 255 for i in range(0, 8, 2))
        except (AttributeError, ValueError):
            self.error(o["where"], f"{key} is not a colour like #ffrrggbb")
        return [round(r, 3), round(g, 3), round(b, 3), round(a, 3)]

    @staticmethod
    def _inside(o, x, y):
        return o["x"] <= x < o["x"] + o["w"] and o["y"] <= y < o["y"] + o["h"]

    def part_at(self, x, y):
        """The part of the level that world point x, y belongs to."""
        if self.room and self._inside(self.room, x, y):
            return self.room_part
        for s, part in zip(self.stages, self.parts):
            if self._inside(s, x, y):
                return part
        return self.world

    def objects_of(self, kind):
        return [o for o in self.objects if o["class"] == kind]

    def only(self, kind):
        """The one object of class `kind`; MapError when there is none or more."""
        found = self.objects_of(kind)
        if len(found) != 1:
            self.error("objects", f"exactly one {kind} is needed, found {len(found)}")
        return found[0]

    @property
    def room_part(self):
        if not self.room:
            self.error("objects", "a DragonRoom is needed")
        return self._room_part

    @room_part.setter
    def room_part(self, part):
        self._room_part = part


def merged_boxes(cells):
    """The solid cells as a few boxes (x0, y0, x1, y1). Each row's cells of one height join into
    runs, from the top row down; a box above a run of whole cells that holds its columns grows
    down through it, and what is left of the run starts new boxes. The level's terrain then
    becomes columns standing on the map's bottom: every top face and every side face is one
    box's, with no joins along it for a blade or a boot to catch on."""
    rows = {}
    for (x, y), (tile, _mirrored) in cells.items():
        if tile.solid:
            rows.setdefault(y, []).append((x, tile.height))
    boxes, open_boxes = [], []  # open: boxes whose bottom is the row just done
    for y in sorted(rows, reverse=True):
        runs = []
        for x, h in sorted(rows[y]):
            if runs and runs[-1][1] == x and runs[-1][2] == h:
                runs[-1][1] = x + 1
            else:
                runs.append([x, x + 1, h])
        now_open = []
        for x0, x1, h in runs:
            pieces = [(x0, x1)]
            if h == 1:
                for box in open_boxes:
                    if box[1] == y + 1 and x0 <= box[0] and box[2] <= x1:
                        box[1] = y
                        now_open.append(box)
                        pieces = [q for a, b in pieces for q in ((a, min(b, box[0])), (max(a, box[2]), b)) if q[0] < q[1]]
            for a, b in pieces:
                box = [a, y, b, y + h]
                boxes.append(box)
                now_open.append(box)
        open_boxes = now_open
    return [tuple(b) for b in boxes]


def tilemap_objects(part, layers, next_id):
    """One object per tile layer of `part` that has cells: a TilemapRenderer over the cells'
    bounding box, with its merged colliders as children."""
    out = []
    for layer in layers:
        cells = part.cells[layer["name"]]
        if not cells:
            continue
        xs = [x for x, _ in cells]
        ys = [y for _, y in cells]
        x0, y0 = min(xs), min(ys)
        w, h = int(max(xs) - x0) + 1, int(max(ys) - y0) + 1
        palette, grid = [], [0] * (w * h)
        for (x, y), (tile, mirrored) in cells.items():
            if tile.sprite not in palette:
                palette.append(tile.sprite)
            k = palette.index(tile.sprite) + 1
            grid[(h - 1 - int(y - y0)) * w + int(x - x0)] = -k if mirrored else k
        children = []
        if layer["solid"]:
            for i, (bx0, by0, bx1, by1) in enumerate(merged_boxes(cells)):
                children.append({"id": next_id(), "name": f"{layer['name']} solid {i}", "layer": layer["physicsLayer"],
                                 "components": [{"type": "BoxCollider", "_size": [bx1 - bx0, by1 - by0],
                                                 "_offset": [(bx0 + bx1) / 2 - x0, (by0 + by1) / 2 - y0],
                                                 "_friction": layer["friction"]}]})
        obj = {"id": next_id(), "name": f"{part.name} {layer['name']}",
               "transform": {"position": [x0, y0, 0]},
               "components": [{"type": "TilemapRenderer", "_order": layer["order"], "_tiles": palette,
                               "_width": w, "_height": h, "_cells": grid}],
               "children": children}
        if part.tint:
            obj["components"][0]["_color"] = part.tint
        out.append(obj)
    return out
