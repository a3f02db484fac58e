"""Checks of the level map reader: solid cells merge into boxes that cover them exactly, bad
maps and tile shapes are refused naming the place, and the level's maps and tileset saved again
the way Tiled saves them make the same level data, byte for byte. Run by the tests (python3
tools/levels/test_tiled_map.py)."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tiled_map  # noqa: E402

FULL, HALF = tiled_map.Tile("a", 1.0, True), tiled_map.Tile("a#top50", 0.5, True)
DECOR = tiled_map.Tile("d", 1.0, False)


def cells_of(rows, x0=0, top=0):
    """A picture of cells, top row first: '#' a whole solid cell, 'h' a half one, 'd' decoration."""
    out = {}
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            tile = {"#": FULL, "h": HALF, "d": DECOR}.get(ch)
            if tile:
                out[(x0 + c, top - r - 1)] = (tile, False)
    return out


def area(boxes):
    return sum((x1 - x0) * (y1 - y0) for x0, y0, x1, y1 in boxes)


class MergedBoxes(unittest.TestCase):
    def check_cover(self, cells, boxes):
        solid = sum(t.height for t, _ in cells.values() if t.solid)
        self.assertAlmostEqual(area(boxes), solid, msg="the boxes cover the solid cells, without overlap")
        for (x, y), (tile, _) in cells.items():
            if tile.solid:
                inside = [b for b in boxes if b[0] <= x + 0.5 < b[2] and b[1] <= y + tile.height / 2 < b[3]]
                self.assertEqual(len(inside), 1, (x, y))

    def test_terrain_becomes_columns_with_whole_faces(self):
        # A step and a slice-topped wall on flat ground over a half-deep pit.
        cells = cells_of(["...........h.",
                          ".##........#.",
                          "#######..####",
                          "#######hh####",
                          "#############"], top=2)
        boxes = tiled_map.merged_boxes(cells)
        self.check_cover(cells, boxes)
        # Every box reaches the ground's bottom: no join along any top or side face.
        self.assertTrue(all(b[1] == -3 for b in boxes), boxes)
        self.assertIn((11, -3, 12, 1.5), boxes)  # the wall, its slice on top
        self.assertIn((7, -3, 9, -1.5), boxes)   # the pit floor, half a cell below the ground
        self.assertEqual(len(boxes), 7)  # 0-1, the step 1-3, 3-7, the pit 7-9, 9-11, the wall 11-12, 12-13

    def test_a_shelf_in_the_air_and_decoration(self):
        cells = cells_of(["dd####", "......", "######"], top=3)
        boxes = tiled_map.merged_boxes(cells)
        self.check_cover(cells, boxes)
        self.assertEqual(sorted(boxes), [(0, 0, 6, 1), (2, 2, 6, 3)])


def shape(x=0, y=0, w=32, h=32, **extra):
    return {"objectgroup": {"objects": [{"id": 1, "x": x, "y": y, "width": w, "height": h, "rotation": 0, **extra}]}}


def tile(height=32, sprite="s.svg", **extra):
    t = {"id": 0, "imageheight": height, "properties": [{"name": "sprite", "value": sprite}]}
    t.update(extra)
    return t


class BadMaps(unittest.TestCase):
    def write(self, data, tiles=None, change=None, text=None):
        """A map in <asset folder>/maps/m.tmj with its tileset t.tsj beside it; `change` edits the
        map's document, `text` replaces its file."""
        d = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, d, True)
        os.mkdir(os.path.join(d, "maps"))
        with open(os.path.join(d, "maps", "t.tsj"), "w") as f:
            json.dump({"tiles": tiles or [tile(**shape())]}, f)
        m = {"orientation": "orthogonal", "width": 2, "height": 1, "tilewidth": 32, "tileheight": 32,
             "properties": [{"name": "originX", "value": 0}, {"name": "topY", "value": 1}],
             "tilesets": [{"firstgid": 1, "source": "t.tsj"}],
             "layers": [{"type": "tilelayer", "name": "T", "width": 2, "height": 1, "data": data},
                        {"type": "objectgroup", "objects": [{"class": "Spawn", "x": 0, "y": 0}]}]}
        if change:
            change(m, d)
        path = os.path.join(d, "maps", "m.tmj")
        with open(path, "w") as f:
            f.write(text if text is not None else json.dumps(m))
        return path

    def test_each_bad_value_or_file_is_its_own_error_naming_the_place(self):
        def tileset(**kw):
            def change(m, d):
                t = tile(**shape())
                t.update(kw)
                with open(os.path.join(d, "maps", "t.tsj"), "w") as f:
                    json.dump({"tiles": [t]}, f)
            return change

        def fifo(m, d):
            os.remove(os.path.join(d, "maps", "t.tsj"))
            os.mkfifo(os.path.join(d, "maps", "t.tsj"))

        def outside(m, d):
            with open(os.path.join(os.path.dirname(d), os.path.basename(d) + "_outside.tsj"), "w") as f:
                json.dump({"tiles": []}, f)
            self.addCleanup(os.remove, os.path.join(os.path.dirname(d), os.path.basename(d) + "_outside.tsj"))
            m["tilesets"][0]["source"] = "../../" + os.path.basename(d) + "_outside.tsj"

        def layer(**kw):
            return lambda m, d: m["layers"][0].update(kw)

        def obj(**kw):
            return lambda m, d: m["layers"][1]["objects"][0].update(kw)

        good = json.dumps({"orientation": "orthogonal", "width": 2, "height": 1, "tilewidth": 32, "tileheight": 32,
                           "properties": [{"name": "originX", "value": 0}, {"name": "topY", "value": 1}],
                           "tilesets": [], "layers": []})
        cases = [
            ("an orientation that is a number", {"change": lambda m, d: m.update(orientation=5)}, "orientation"),
            ("infinite as a string", {"change": lambda m, d: m.update(infinite="no")}, "infinite"),
            ("a layer's width as a string", {"change": layer(width="2")}, "layers[0] (T): a tile layer must be as large"),
            ("a map 2^62 cells wide", {"change": lambda m, d: m.update(width=2 ** 62)}, "width/height"),
            ("firstgid at INT64_MAX", {"change": lambda m, d: m["tilesets"][0].update(firstgid=2 ** 63 - 1)},
             "tilesets[0]: firstgid"),
            ("a tile id at INT64_MAX", {"change": tileset(id=2 ** 63 - 1)}, "tiles[0]: id"),
            ("a gid of 2^32 and more", {"data": [1, 2 ** 32 + 1]}, "data[1]: not a tile id"),
            ("originX of 1e400", {"text": good.replace('"value": 0', '"value": 1e400')}, "too large"),
            ("NaN for topY", {"text": good.replace('"value": 1', '"value": NaN')}, "NaN"),
            ("nested a hundred thousand deep", {"text": "[" * 100000 + "]" * 100000}, "nested too deep"),
            ("a FIFO as the tileset", {"change": fifo}, "t.tsj: not a regular file"),
            ("a tileset out of the asset folder", {"change": outside}, "leaves the asset folder"),
            ("a sprite out of the asset folder", {"change": tileset(properties=[{"name": "sprite",
                                                                                   "value": "../../../etc/passwd"}])},
             "is not in the asset folder"),
            ("a tile's solid as a string", {"change": tileset(properties=[{"name": "sprite", "value": "s.svg"},
                                                                          {"name": "solid", "value": "no"}])},
             "solid must be true or false"),
            ("a layer's order as a string", {"change": layer(properties=[{"name": "order", "value": "front"}])},
             "the property order"),
            ("an object's x as a list", {"change": obj(x=[1])}, "objects[0]: x and y"),
            ("an object's properties as a number", {"change": obj(properties=5)}, "properties must be a list"),
            ("a map that is a list", {"text": "[1, 2]"}, "not a JSON object"),
        ]
        for what, kw, words in cases:
            with self.subTest(what):
                path = self.write(kw.get("data", [1, 0]), change=kw.get("change"), text=kw.get("text"))
                signal.alarm(5)  # a FIFO used to hold the reader for good
                try:
                    with self.assertRaises(tiled_map.MapError) as e:
                        tiled_map.TiledMap(path)
                finally:
                    signal.alarm(0)
                self.assertIn(words, str(e.exception))
                self.assertIn(".t", str(e.exception), "the file is named")

    def test_the_level_tool_asks_for_exactly_one_of_its_objects(self):
        m = tiled_map.TiledMap(self.write([1, 0]))
        self.assertEqual(m.only("Spawn")["class"], "Spawn")
        for kind in ("Dragon", "CameraArea"):
            with self.assertRaises(tiled_map.MapError) as e:
                m.only(kind)
            self.assertIn(f"exactly one {kind} is needed, found 0", str(e.exception))
        with self.assertRaises(tiled_map.MapError):
            m.room_part  # noqa: B018 (no dragon's room in this map)
        spawn = m.only("Spawn")
        spawn["props"]["entry"] = "3"
        with self.assertRaises(tiled_map.MapError) as e:
            tiled_map.prop(spawn, "entry", "whole")
        self.assertIn("objects[0]: the property entry must be a whole", str(e.exception))

    def test_faults_name_their_place(self):
        self.assertEqual(len(tiled_map.TiledMap(self.write([1, 0])).layers[0]["cells"]), 1)
        for data, words in (([1, 5], "layers[0] (T).data[1]: tile id 5 is in no tileset"),
                            ([1], "data must list 2 cells"),
                            ([1, 0x40000001], "only horizontal flips are drawn")):
            with self.assertRaises(tiled_map.MapError) as e:
                tiled_map.TiledMap(self.write(data))
            self.assertIn(words, str(e.exception))
        with self.assertRaises(tiled_map.MapError) as e:
            tiled_map.TiledMap(self.write([1, 0], tiles=[{"id": 0, "imageheight": 32}]))
        self.assertIn("needs a `sprite` property", str(e.exception))

    def test_a_tile_is_as_solid_as_its_collision_shape(self):
        for t, height in ((tile(**shape()), 1.0), (tile(16, "s.svg#top50", **shape(h=16)), 0.5),
                          (tile(32, **shape(y=8, h=24)), 0.75),
                          (tile(properties=[{"name": "sprite", "value": "s"}, {"name": "solid", "value": False}]), 0)):
            got = tiled_map.TiledMap(self.write([1, 0], tiles=[t])).tiles[1]
            self.assertEqual(got.height, height, t)
        two = shape()
        two["objectgroup"]["objects"].append(dict(two["objectgroup"]["objects"][0], id=2))
        for t, words in ((tile(), "needs one collision shape, a rectangle drawn in Tiled's collision editor (it has 0)"),
                         (tile(**two), "(it has 2)"),
                         (tile(**shape(ellipse=True)), "must be an unturned rectangle"),
                         (tile(**shape(rotation=90)), "must be an unturned rectangle"),
                         (tile(**shape(w=16)), "must be a cell wide (32)"),
                         (tile(32, **shape(h=16)), "stand on the picture's bottom (imageheight 32)"),
                         (tile(properties=[{"name": "sprite", "value": "s"}, {"name": "solid", "value": False}],
                               **shape()), "a tile whose `solid` is false has no collision shape")):
            with self.assertRaises(tiled_map.MapError) as e:
                tiled_map.TiledMap(self.write([1, 0], tiles=[t]))
            self.assertIn("t.tsj: tiles[0] (id 0): ", str(e.exception))
            self.assertIn(words, str(e.exception))


REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def picture_size(path):
    """An SVG's width and height, as Tiled reads them."""
    with open(path, encoding="utf-8") as f:
        tag = re.search(r"<svg\b[^>]*>", f.read()).group(0)
    return tuple(int(float(re.search(rf'\s{k}="([0-9.]+)"', tag).group(1))) for k in ("width", "height"))


def save_as_tiled_does(path):
    """What Tiled writes when it saves a map or a tileset: its own key order and escapes, and
    each tile's imagewidth and imageheight set to its picture's real size."""
    with open(path) as f:
        doc = json.load(f)
    for t in doc.get("tiles", []):
        t["imagewidth"], t["imageheight"] = picture_size(os.path.join(os.path.dirname(path), t["image"]))
    with open(path, "w") as f:
        f.write(json.dumps(doc, indent=1, sort_keys=True).replace("/", "\\/"))


class TiledRoundTrip(unittest.TestCase):
    def test_saving_the_maps_in_tiled_leaves_the_level_data_as_it_is(self):
        with tempfile.TemporaryDirectory() as d:
            for part in os.listdir(os.path.join(REPO, "assets")):
                if part not in ("music", "sounds"):  # nothing the level tool reads
                    src = os.path.join(REPO, "assets", part)
                    (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, os.path.join(d, "assets", part))
            maps = os.path.join(d, "assets", "maps")
            for name in os.listdir(maps):
                if name.endswith((".tmj", ".tsj")):
                    save_as_tiled_does(os.path.join(maps, name))
            run = subprocess.run([sys.executable, os.path.join(REPO, "tools", "levels", "make_levels.py"), "--verify"],
                                 cwd=d, capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
