#!/usr/bin/env python3
"""Writes the pictures Tiled shows for the tiles that are a slice of a sprite (a tile whose
`sprite` is `sprites/tile_ground_top.svg#top75` shows the top 75 % of that picture): the
sprite's SVG cut to its slice, in assets/maps/tiles/<picture>_<slice>.svg. Tiled draws a tile at
its picture's own size, standing on the cell's bottom, so with these it draws a 0.75-high step
0.75 high, as the game does. Run from the repository root after adding such a tile to a
tileset (then pick its picture in Tiled); the output is committed.

    python3 tools/levels/tile_pictures.py [--verify]

With --verify nothing is written: it fails naming each picture that is missing or differs."""
import json
import os
import re
import sys

ASSETS = "assets"
OUT_DIR = os.path.join(ASSETS, "maps", "tiles")
ROOT_TAG = re.compile(r"<svg\b[^>]*>")


class PictureError(Exception):
    pass


def _number(tag, name, where):
    m = re.search(rf'\s{name}="([0-9.]+)"', tag)
    if not m:
        raise PictureError(f"{where}: the <svg> element has no numeric {name}")
    return float(m.group(1))


def _fmt(v):
    return f"{v:g}"


def cut(svg_text, rect, where):
    """The SVG with its canvas cut to `rect` ([x, y, w, h] in the picture's pixels)."""
    m = ROOT_TAG.search(svg_text)
    if not m:
        raise PictureError(f"{where}: no <svg> element")
    tag = m.group(0)
    width, height = _number(tag, "width", where), _number(tag, "height", where)
    vb = re.search(r'\sviewBox="([^"]*)"', tag)
    vx, vy, vw, vh = (float(v) for v in vb.group(1).replace(",", " ").split()) if vb else (0, 0, width, height)
    sx, sy = vw / width, vh / height
    x, y, w, h = rect
    view = " ".join(_fmt(v) for v in (vx + x * sx, vy + y * sy, w * sx, h * sy))
    new = re.sub(r'\s(width|height|viewBox)="[^"]*"', "", tag)
    new = new[:-1].rstrip("/ ") + f' width="{_fmt(w)}" height="{_fmt(h)}" viewBox="{view}">'
    return svg_text[:m.start()] + new + svg_text[m.end():]


def pictures(tileset_paths):
    """{output path: SVG text} for every sliced sprite the tilesets' tiles name."""
    with open(os.path.join(ASSETS, "sprites", "sprites.json")) as f:
        sheet = json.load(f)["sprites"]
    out = {}
    for path in tileset_paths:
        with open(path) as f:
            tiles = json.load(f).get("tiles", [])
        for t in tiles:
            sprite = next((p["value"] for p in t.get("properties", []) if p.get("name") == "sprite"), None)
            if not isinstance(sprite, str) or "#" not in sprite:
                continue
            file, slice_ = sprite.split("#", 1)
            where = f"{path}: tile {t.get('id')} ({sprite})"
            rect = sheet.get(os.path.basename(file), {}).get("slices", {}).get(slice_, {}).get("rect")
            if not rect:
                raise PictureError(f"{where}: assets/sprites/sprites.json has no slice {slice_} of {file}")
            with open(os.path.join(ASSETS, file), encoding="utf-8") as f:
                text = cut(f.read(), rect, where)
            out[os.path.join(OUT_DIR, f"{os.path.splitext(os.path.basename(file))[0]}_{slice_}.svg")] = text
    return out


def main():
    verify = "--verify" in sys.argv[1:]
    tilesets = sorted(os.path.join(ASSETS, "maps", n) for n in os.listdir(os.path.join(ASSETS, "maps"))
                      if n.endswith(".tsj"))
    try:
        wanted = pictures(tilesets)
    except (OSError, ValueError, PictureError) as e:
        sys.exit(f"tile_pictures.py: {e}")
    stale = []
    for path, text in sorted(wanted.items()):
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if same:
            continue
        if verify:
            stale.append(path)
        else:
            os.makedirs(OUT_DIR, exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        sys.exit("out of date (run python3 tools/levels/tile_pictures.py): " + ", ".join(stale))
    if not verify:
        print(f"{len(wanted)} tile pictures in {OUT_DIR}")


if __name__ == "__main__":
    main()
