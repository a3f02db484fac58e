"""Checks of the level map reader: solid cells merge into boxes that cover them exactly, bad
maps and tile shapes are refused naming the place, and the level's maps and tileset saved again
the way Tiled saves them make the same level data, byte for byte. Run by the tests (python3
tools/levels/test_tiled_map.py)."""
import json
import os
import re
import shutil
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
    def write(self, data, tiles=None):
        d = tempfile.mkdtemp()
        with open(os.path.join(d, "t.tsj"), "w") as f:
            json.dump({"tiles": tiles or [tile(**shape())]}, f)
        m = {"orientation": "orthogonal", "width": 2, "height": 1, "tilewidth": 32, "tileheight": 32,
             "properties": [{"name": "originX", "value": 0}, {"name": "topY", "value": 1}],
             "tilesets": [{"firstgid": 1, "source": "t.tsj"}],
             "layers": [{"type": "tilelayer", "name": "T", "width": 2, "height": 1, "data": data}]}
        path = os.path.join(d, "m.tmj")
        with open(path, "w") as f:
            json.dump(m, f)
        return path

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
