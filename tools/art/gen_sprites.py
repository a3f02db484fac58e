#!/usr/bin/env python3
"""Writes every sprite in assets/sprites/ as a self-contained SVG.

The SVGs are committed; this script is how they were made and how to remake
them after a palette or shape change:  python3 tools/art/gen_sprites.py [OUT_DIR]

SDL_image's SVG reader has limits we stay inside: gradients use
userSpaceOnUse coordinates, no filters, no text, no <use>, no external refs.

Sections (each opens with a "# ----- name" banner): palette, then the drawing
helpers; knight; sword; tiles; checkpoint; cave; UI; background; title logo and
icon; dragon; dragon in parts; achievements and the finish; stage props;
pick-ups and feedback; cave enemies; main (the list of files written).
"""
import math
import os
import sys

# ---------------------------------------------------------------- palette
INK = "#2b1f1a"          # outline: warm near-black reads better than pure black
INK_SOFT = "#4a3a30"
STEEL_HI = "#eef1f4"
STEEL = "#b9c0c8"
STEEL_MID = "#8d96a1"
STEEL_DK = "#5d6570"
RED_HI = "#e2604a"
RED = "#c0392b"
RED_DK = "#7e2219"
GOLD_HI = "#f7d77a"
GOLD = "#e0aa3e"
GOLD_DK = "#9c6b1e"
STONE_HI = "#b5aea2"
STONE = "#948c80"
STONE_DK = "#6a6258"
STONE_DKR = "#4b443d"
MOSS_HI = "#a5cf58"
MOSS = "#74a23c"
MOSS_DK = "#4b7128"
DIRT_HI = "#9a6e49"
DIRT = "#7a5437"
DIRT_DK = "#573a26"
WOOD_HI = "#c89058"
WOOD = "#a06a38"
WOOD_DK = "#6e4522"
PARCH_HI = "#fbf1d6"
PARCH = "#efdfb4"
PARCH_DK = "#cdb27a"
LEATHER = "#6b3f24"
LEATHER_HI = "#8f5a35"
FIRE_HI = "#fff3b0"
FIRE = "#ffb238"
FIRE_DK = "#e2531e"

OUT = 2.5  # outline width in px at the sprite's native size


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{d}{body}</svg>\n')


def lin(gid, x1, y1, x2, y2, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' if len(st) == 2 else
                f'<stop offset="{o}" stop-color="{c}" stop-opacity="{st[2]}"/>'
                for st in stops for o, c in [st[:2]])
    return (f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" '
            f'x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>')


def rad(gid, cx, cy, r, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' if len(st) == 2 else
                f'<stop offset="{o}" stop-color="{c}" stop-opacity="{st[2]}"/>'
                for st in stops for o, c in [st[:2]])
    return (f'<radialGradient id="{gid}" gradientUnits="userSpaceOnUse" '
            f'cx="{cx}" cy="{cy}" r="{r}" fx="{cx}" fy="{cy}">{s}</radialGradient>')


def vgrad(gid, y1, y2, top, bottom, mid=None):
    stops = [(0, top), (1, bottom)] if mid is None else [(0, top), (0.5, mid), (1, bottom)]
    return lin(gid, 0, y1, 0, y2, stops)


def path(d, fill, stroke=INK, sw=OUT, extra=""):
    st = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"' if stroke else ""
    return f'<path d="{d}" fill="{fill}"{st}{extra}/>'


def rect(x, y, w, h, fill, stroke=INK, sw=OUT, rx=0, extra=""):
    st = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"' if stroke else ""
    r = f' rx="{rx}" ry="{rx}"' if rx else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}"{r} fill="{fill}"{st}{extra}/>'


def circle(cx, cy, r, fill, stroke=INK, sw=OUT, extra=""):
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}"{st}{extra}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=INK, sw=OUT, extra=""):
    st = f' stroke="{stroke}" stroke-width="{sw}"' if stroke else ""
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{fill}"{st}{extra}/>'


def line(x1, y1, x2, y2, stroke, sw, extra=""):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{stroke}" '
            f'stroke-width="{sw}" stroke-linecap="round"{extra}/>')


def poly(pts, fill, stroke=INK, sw=OUT, extra=""):
    p = " ".join(f"{x:.2f},{y:.2f}" for x, y in pts)
    st = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"' if stroke else ""
    return f'<polygon points="{p}" fill="{fill}"{st}{extra}/>'


def g(content, transform=None, opacity=None):
    t = f' transform="{transform}"' if transform else ""
    o = f' opacity="{opacity}"' if opacity is not None else ""
    return f"<g{t}{o}>{content}</g>"


# ---------------------------------------------------------------- knight
# 80x120 px, feet on the bottom edge, facing right. The sword hinge sits at
# (40, 80): 0.4 units above the feet on the centre line.
KW, KH = 80, 120
HINGE = (40, 80)


def knight_defs():
    return (vgrad("steel", 10, 60, STEEL_HI, STEEL_DK, STEEL)
            + vgrad("tabard", 48, 96, RED_HI, RED_DK, RED)
            + vgrad("leg", 86, 118, STEEL, STEEL_DK)
            + vgrad("legdk", 86, 118, STEEL_MID, "#454b54")
            + vgrad("bootdk", 108, 120, LEATHER, "#4a2b18")
            + vgrad("boot", 108, 120, LEATHER_HI, LEATHER)
            + vgrad("plume", 0, 30, RED_HI, RED_DK)
            + vgrad("gold", 74, 86, GOLD_HI, GOLD_DK))


def leg(hip, foot, back=False):
    """A leg drawn as a thick outlined stroke with a boot at the foot."""
    hx, hy = hip
    fx, fy = foot
    kx = (hx + fx) / 2 + 3  # knee pushed forward so the leg bends the right way
    ky = (hy + fy) / 2
    # the far leg is darker instead of translucent so nothing shows through it
    lg, bt = ("url(#legdk)", "url(#bootdk)") if back else ("url(#leg)", "url(#boot)")
    d = f"M{hx},{hy} Q{kx},{ky} {fx},{fy - 5}"
    s = (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="13" stroke-linecap="round"/>'
         f'<path d="{d}" fill="none" stroke="{lg}" stroke-width="8" stroke-linecap="round"/>')
    # knee cop
    s += circle(kx - 0.5, ky, 3.2, STEEL_MID if back else STEEL, sw=1.6)
    # boot, toe pointing right
    s += path(f"M{fx - 7},{fy - 8} L{fx + 4},{fy - 8} Q{fx + 11},{fy - 6} {fx + 11},{fy - 1} "
              f"L{fx + 11},{fy} L{fx - 7},{fy} Z", bt, sw=2.2)
    return s


def knight(bob=0.0, back_leg=((34, 92), (34, 120)), front_leg=((46, 92), (46, 120)),
           plume=0.0, fall=False):
    b = bob
    parts = []
    parts.append(leg(*back_leg, back=True))
    parts.append(leg(*front_leg))

    body = []
    # back pauldron (behind the tabard)
    body.append(ellipse(23, 54, 9, 8, "url(#steel)", sw=2.2))
    # tabard / torso: slightly flared skirt
    body.append(path("M24,48 L56,48 Q60,49 60,54 L62,92 Q40,97 18,92 L20,54 Q20,49 24,48 Z",
                     "url(#tabard)"))
    # tabard emblem: a parchment chevron (a stylised upturned blade)
    body.append(path("M33,58 L40,52 L47,58 L47,64 L40,58 L33,64 Z", PARCH, stroke=INK_SOFT, sw=1.2))
    body.append(line(40, 60, 40, 72, PARCH, 2.4))
    # a soft vertical fold
    body.append(line(29, 76, 28, 90, RED_DK, 1.6, ' opacity="0.6"'))
    body.append(line(51, 76, 52, 90, RED_DK, 1.6, ' opacity="0.6"'))
    # belt with the hinge boss on it
    body.append(path("M19,77 L61,77 L61,84 L19,84 Z", LEATHER, sw=2))
    body.append(circle(HINGE[0], HINGE[1], 6.5, "url(#gold)", sw=2.2))
    body.append(circle(HINGE[0], HINGE[1], 2.2, GOLD_DK, stroke=None))
    # front pauldron
    body.append(ellipse(56, 53, 10, 8.5, "url(#steel)", sw=2.2))
    body.append(path("M48,55 Q56,60 65,55", "none", stroke=STEEL_DK, sw=1.4))

    # great helm, visor looking right
    helm = []
    pl = plume
    helm.append(path(f"M38,14 Q{30 - pl * 0.4},{2 - pl} {14 - pl},{6 - pl * 1.2} "
                     f"Q{22 - pl * 0.5},{10 - pl * 0.3} {18 - pl * 0.6},{18 - pl * 0.4} "
                     f"Q28,12 36,20 Z", "url(#plume)", sw=2.2))
    helm.append(path("M24,22 Q24,12 40,12 Q57,12 57,24 L57,42 Q57,49 50,49 L30,49 Q23,49 23,42 Z",
                     "url(#steel)"))
    # visor band + slit
    helm.append(path("M38,26 L57,26 L57,33 L38,33 Z", STEEL_MID, stroke=INK, sw=1.8))
    helm.append(rect(42, 28.4, 14, 2.6, INK, stroke=None, rx=1))
    # breathing holes
    for i in range(3):
        helm.append(circle(47 + i * 3.5, 39, 1.0, INK, stroke=None))
    # crest ridge + highlight
    helm.append(path("M40,12 L40,48", "none", stroke=STEEL_DK, sw=1.4))
    helm.append(path("M28,20 Q30,15 36,14", "none", stroke=STEEL_HI, sw=2.2))

    if fall:
        # arms would flail; the knight has none free, so the pauldrons ride up instead
        body = [b_.replace('cy="54"', 'cy="51"').replace('cy="53"', 'cy="50"') for b_ in body]

    parts.append(g("".join(body) + "".join(helm), transform=f"translate(0,{b})"))
    return svg(KW, KH, "".join(parts), knight_defs())


def knight_frames():
    out = {}
    out["knight_idle_0"] = knight(bob=0)
    out["knight_idle_1"] = knight(bob=1.2, plume=1.5,
                                  back_leg=((34, 93), (34, 120)), front_leg=((46, 93), (46, 120)))
    # walk cycle: contact, passing, contact (other leg), passing
    out["knight_walk_0"] = knight(bob=1.0, back_leg=((36, 93), (24, 120)), front_leg=((44, 93), (56, 120)), plume=2)
    out["knight_walk_1"] = knight(bob=-1.0, back_leg=((37, 91), (42, 114)), front_leg=((43, 91), (38, 120)), plume=0)
    out["knight_walk_2"] = knight(bob=1.0, back_leg=((36, 93), (56, 120)), front_leg=((44, 93), (24, 120)), plume=2)
    out["knight_walk_3"] = knight(bob=-1.0, back_leg=((37, 91), (38, 120)), front_leg=((43, 91), (44, 114)), plume=0)
    out["knight_fall"] = knight(bob=-2.0, back_leg=((35, 90), (25, 113)), front_leg=((45, 90), (56, 116)),
                                plume=3, fall=True)
    return out


# ---------------------------------------------------------------- sword
# 40x120 px. Pivot (the hinge) is the bottom centre (20, 120). The blade core is
# 10 px wide on the centre line. Rows 0-20 hold the tip, rows 90-120 the hilt;
# rows 20-90 are plain and vertical-only so the engine may stretch them.
SW, SH = 40, 120


def sword(form):
    cx = SW / 2
    defs = []
    parts = []
    blade_pal = [
        (STEEL, STEEL_MID, STEEL_DK, "#d2d6db"),            # 0 iron
        (STEEL_HI, STEEL, STEEL_DK, "#ffffff"),             # 1 polished steel
        ("#e6f0ff", "#a9bfdc", "#5f7396", "#ffffff"),       # 2 blued steel
        ("#e9fbff", "#8fe0f0", "#3f8aa6", "#ffffff"),       # 3 enchanted
        ("#fff0c0", "#ff9a3c", "#b8321a", "#fff6d8"),       # 4 dragonfire
    ][form]
    hi, mid, dk, edge = blade_pal
    # horizontal gradient across the blade: reads as a bevelled edge and is
    # unaffected by vertical stretching
    defs.append(lin("blade", cx - 5, 0, cx + 5, 0, [(0, hi), (0.45, mid), (0.55, dk), (1, mid)]))
    defs.append(vgrad("guard", 88, 98, GOLD_HI if form >= 2 else STEEL_HI, GOLD_DK if form >= 2 else STEEL_DK))
    defs.append(vgrad("grip", 98, 112, LEATHER_HI, LEATHER))

    if form >= 3:
        # a soft glow halo around the blade
        glow = "#9ff3ff" if form == 3 else "#ffb24a"
        parts.append(path(f"M{cx - 8},90 L{cx - 8},20 L{cx},0 L{cx + 8},20 L{cx + 8},90 Z",
                          glow, stroke=None, extra=' opacity="0.35"'))

    # blade: straight sides, tip starts at row 16
    tip_y = 2
    parts.append(path(f"M{cx - 5},92 L{cx - 5},18 L{cx},{tip_y} L{cx + 5},18 L{cx + 5},92 Z",
                      "url(#blade)", sw=2))
    # edge highlight
    parts.append(line(cx - 3.2, 88, cx - 3.2, 19, edge, 1.0, ' opacity="0.8"'))
    if form >= 1:
        # fuller: a groove down the middle, vertical so it stretches cleanly
        parts.append(line(cx, 86, cx, 24, dk, 1.6))
    if form >= 3:
        # runes near both ends, kept out of the stretched middle
        rune = "#e8ffff" if form == 3 else "#fff2b0"
        for y in (80, 84):
            parts.append(line(cx - 1.8, y, cx + 1.8, y - 2, rune, 1.1))
        parts.append(circle(cx, 14, 1.3, rune, stroke=None))
    if form == 4:
        parts.append(path(f"M{cx},4 L{cx + 2.5},14 L{cx},11 L{cx - 2.5},14 Z", FIRE_HI, stroke=None))

    # crossguard
    if form == 0:
        parts.append(rect(cx - 13, 90, 26, 6, "url(#guard)", sw=2, rx=1.5))
    elif form == 1:
        parts.append(path(f"M{cx - 16},91 Q{cx - 17},95 {cx - 14},97 L{cx + 14},97 Q{cx + 17},95 {cx + 16},91 "
                          f"Q{cx},93 {cx - 16},91 Z", "url(#guard)", sw=2))
        parts.append(circle(cx - 16, 92, 2.4, STEEL_HI, sw=1.6))
        parts.append(circle(cx + 16, 92, 2.4, STEEL_HI, sw=1.6))
    elif form == 2:
        parts.append(path(f"M{cx - 18},84 Q{cx - 16},94 {cx - 6},95 L{cx + 6},95 Q{cx + 16},94 {cx + 18},84 "
                          f"Q{cx + 12},91 {cx},90 Q{cx - 12},91 {cx - 18},84 Z", "url(#guard)", sw=2))
        parts.append(rect(cx - 6, 91, 12, 7, "url(#guard)", sw=1.8, rx=2))
        parts.append(circle(cx, 94.5, 2.4, "#3f7fd6", sw=1.2))
    elif form == 3:
        # swept wing guard
        for sgn in (-1, 1):
            parts.append(path(f"M{cx},93 Q{cx + sgn * 10},96 {cx + sgn * 19},82 Q{cx + sgn * 17},92 "
                              f"{cx + sgn * 8},97 Z", "url(#guard)", sw=1.8))
        parts.append(rect(cx - 7, 91, 14, 7, "url(#guard)", sw=1.8, rx=3))
        parts.append(circle(cx, 94.5, 2.6, "#5ff0ff", sw=1.2))
    else:
        # flame-tongued guard of the dragon blade
        for sgn in (-1, 1):
            parts.append(path(f"M{cx},92 Q{cx + sgn * 8},98 {cx + sgn * 19},86 Q{cx + sgn * 14},88 "
                              f"{cx + sgn * 16},80 Q{cx + sgn * 9},88 {cx + sgn * 6},84 "
                              f"Q{cx + sgn * 6},92 {cx},92 Z", "url(#guard)", sw=1.8))
        parts.append(rect(cx - 7, 90, 14, 8, "url(#guard)", sw=1.8, rx=3))
        parts.append(ellipse(cx, 94, 3.2, 2.2, "#e02a1a", sw=1.2))
        parts.append(ellipse(cx, 94, 0.8, 2.0, INK, stroke=None))

    # grip with wrap lines
    parts.append(rect(cx - 3.5, 97, 7, 15, "url(#grip)", sw=2, rx=1.5))
    for y in (101, 105, 109):
        parts.append(line(cx - 3, y, cx + 3, y - 1.5, INK_SOFT, 1.0))
    # pommel sits on the hinge
    pom = [STEEL, STEEL, GOLD, GOLD, GOLD][form]
    parts.append(circle(cx, 114.5, 4.6, pom, sw=2))
    parts.append(circle(cx - 1.3, 113.3, 1.4, "#ffffff", stroke=None, extra=' opacity="0.7"'))
    return svg(SW, SH, "".join(parts), "".join(defs))


# ---------------------------------------------------------------- tiles
T = 100  # a tile is one world unit at 100 px per unit


def pebbles(seed, n, y0, y1, cols, margin=8):
    """Deterministic pebbles kept clear of the tile edges so tiles join cleanly."""
    s = ""
    r = seed
    for _ in range(n):
        r = (r * 1103515245 + 12345) & 0x7fffffff
        x = margin + (r % (T - 2 * margin))
        r = (r * 1103515245 + 12345) & 0x7fffffff
        y = y0 + (r % max(1, (y1 - y0)))
        r = (r * 1103515245 + 12345) & 0x7fffffff
        rx = 3 + r % 5
        ry = rx * 0.65
        c = cols[r % len(cols)]
        s += ellipse(x, y, rx, ry, c, stroke=DIRT_DK, sw=1.4)
        s += ellipse(x - rx * 0.3, y - ry * 0.35, rx * 0.4, ry * 0.3, STONE_HI, stroke=None, extra=' opacity="0.7"')
    return s


def tile_ground_fill():
    # flat base colour so stacked fill tiles show no banding
    defs = ""
    body = rect(0, 0, T, T, DIRT, stroke=None)
    # faint strata, full width so they line up with neighbours
    body += path("M0,34 Q25,30 50,34 T100,34", "none", stroke=DIRT_DK, sw=1.5, extra=' opacity="0.35"')
    body += path("M0,72 Q25,76 50,72 T100,72", "none", stroke=DIRT_DK, sw=1.5, extra=' opacity="0.35"')
    body += pebbles(7, 6, 10, 92, [STONE, STONE_DK])
    return svg(T, T, body, defs)


def tile_ground_top():
    # dirt shades from the moss's shadow to the plain fill colour by mid-tile,
    # so a fill tile below continues it seamlessly
    defs = (lin("dirt", 0, 18, 0, 55, [(0, DIRT_DK), (1, DIRT)])
            + vgrad("moss", 0, 30, MOSS_HI, MOSS_DK, MOSS))
    body = rect(0, 0, T, T, "url(#dirt)", stroke=None)
    body += path("M0,72 Q25,76 50,72 T100,72", "none", stroke=DIRT_DK, sw=1.5, extra=' opacity="0.35"')
    body += pebbles(11, 5, 40, 92, [STONE, STONE_DK])
    # moss cap: flat top at y=4 (the walkable surface) and rounded drips below;
    # the drip pattern repeats exactly over the tile width so neighbours join
    depth = [22, 27, 21, 25, 30, 22, 26, 21, 28, 24]
    seg = T / len(depth)
    d = f"M-4,4 L{T + 4},4 L{T + 4},20 L{T},20"
    for i in reversed(range(len(depth))):
        x0 = (i + 1) * seg
        x1 = i * seg
        d += f" Q{(x0 + x1) / 2:.1f},{depth[i] + 6} {x1:.1f},20"
    d += " L-4,20 Z"
    body += path(d, "url(#moss)", sw=2.2)
    body += rect(-4, 0, T + 8, 6, MOSS_HI, stroke=None)
    body += line(-2, 1.4, T + 2, 1.4, INK, 2.8)
    # light tufts on the moss
    for x in (8, 30, 52, 76):
        body += path(f"M{x},13 Q{x + 3},7 {x + 5},12 Q{x + 7},6 {x + 10},12", "none", stroke=MOSS_HI, sw=1.8)
    for x in (19, 64, 90):
        body += path(f"M{x},17 Q{x + 4},14 {x + 8},17", "none", stroke=MOSS_DK, sw=1.4)
    return svg(T, T, body, defs)



def side_rim(top):
    """The right-hand face of a ground block seen from the side: a darker band of packed dirt
    with stones and roots, outlined at the very edge. `top` is where the band starts."""
    defs = lin("rim", 80, 0, T, 0, [(0, DIRT), (1, DIRT_DK)])
    b = rect(80, top, T - 80, T - top, "url(#rim)", stroke=None)
    for y, rx in ((top + 14, 5), (top + 40, 4), (top + 63, 6), (top + 86, 4)):
        if y < T - 4:
            b += ellipse(T - 9, y, rx, rx * 0.7, STONE_DK, stroke=DIRT_DK, sw=1.2)
    b += path(f"M{T - 2},{top + 6} q-8,10 -4,22 q3,8 -5,16", "none", stroke=LEATHER, sw=1.6, extra=' opacity="0.7"')
    b += line(T - 1.4, top, T - 1.4, T + 2, INK, 2.8)
    return defs, b


def tile_ground_edge():
    # the fill tile with the block's right face; mirrored for the left
    defs, rim = side_rim(-2)
    body = rect(0, 0, T, T, DIRT, stroke=None)
    body += path("M0,34 Q25,30 50,34 T100,34", "none", stroke=DIRT_DK, sw=1.5, extra=' opacity="0.35"')
    body += path("M0,72 Q25,76 50,72 T100,72", "none", stroke=DIRT_DK, sw=1.5, extra=' opacity="0.35"')
    body += pebbles(7, 5, 10, 92, [STONE, STONE_DK], margin=12)
    return svg(T, T, body + rim, defs)


def tile_ground_top_edge():
    # the top tile with the moss cap rolling over the block's right corner
    defs, rim = side_rim(16)
    moss = ('M-4,4 L92,4 Q100,4 99,14 L98,44 Q96,52 92,44 L90,30 Q84,36 78,26 Q70,30 62,22 '
            'Q50,30 40,22 Q30,28 20,22 Q10,30 0,22 L-4,22 Z')
    top = tile_ground_top()
    inner = top[top.index("</defs>") + 7:top.rindex("</svg>")]
    tdefs = top[top.index("<defs>") + 6:top.index("</defs>")]
    body = inner + rim + path(moss, "url(#moss)", sw=2.2)
    body += rect(-4, 0, 96, 6, MOSS_HI, stroke=None)
    body += path("M-2,1.4 L92,1.4 Q98.6,1.4 98.6,10 L98.6,44", "none", stroke=INK, sw=2.8)
    return svg(T, T, body, tdefs + defs)


def tile_wall_brick():
    defs = ""
    body = rect(0, 0, T, T, STONE_DKR, stroke=None)
    rows = 4
    h = T / rows
    for r in range(rows):
        y = r * h
        offset = 0 if r % 2 == 0 else -25
        defs += vgrad(f"b{r}", y, y + h, STONE_HI, STONE_DK, STONE)
        for k in range(-1, 3):
            x = offset + k * 50
            bx, bw = x + 2, 46
            if bx + bw < 0 or bx > T:
                continue
            shade = ["", ' opacity="0.92"', "", ' opacity="0.86"'][(r + k) % 4]
            body += rect(bx, y + 2, bw, h - 4, f"url(#b{r})", stroke=INK_SOFT, sw=1.4, rx=3, extra=shade)
            # chip / crack detail, kept inside the brick
            if (r + k) % 3 == 0:
                cx = bx + 14
                if 6 < cx < T - 10:
                    body += path(f"M{cx},{y + 5} l2,3 l-1,3 l3,2 l1,3", "none", stroke=STONE_DK, sw=1.1,
                                 extra=' opacity="0.8"')
    # light moss in the mortar of the top row gives the stone some life
    body += path("M8,25 q4,-3 8,0 q4,3 8,0", "none", stroke=MOSS, sw=2, extra=' opacity="0.7"')
    body += path("M60,75 q4,-3 8,0", "none", stroke=MOSS, sw=2, extra=' opacity="0.7"')
    return svg(T, T, body, defs)


def tile_platform():
    # the walkable top is y=0; everything below the plank is transparent
    defs = vgrad("plank", 0, 26, WOOD_HI, WOOD_DK, WOOD)
    body = rect(-4, 2, T + 8, 22, "url(#plank)", sw=2.4)
    body += line(-2, 8, T + 2, 8, WOOD_DK, 1.2, ' opacity="0.6"')
    body += path("M10,15 Q30,12 48,16 M56,18 Q74,14 92,17", "none", stroke=WOOD_DK, sw=1.2, extra=' opacity="0.7"')
    body += line(-2, 4.5, T + 2, 4.5, WOOD_HI, 1.4, ' opacity="0.9"')
    # nails and a rope lashing in the middle of the tile
    for x in (14, 86):
        body += circle(x, 13, 2, STEEL_MID, sw=1.2)
    body += rect(44, 0.5, 12, 25, PARCH_DK, stroke=INK_SOFT, sw=1.4, rx=2)
    for y in (5, 11, 17):
        body += line(44.5, y + 4, 55.5, y, LEATHER, 1.4)
    # shadow under the plank gives it thickness without a repeating support
    body += rect(-4, 25, T + 8, 4, INK, stroke=None, extra=' opacity="0.25"')
    return svg(T, T, body, defs)


def tile_step_block():
    defs = (vgrad("block", 0, T, STONE_HI, STONE_DK, STONE)
            + vgrad("moss", 0, 16, MOSS_HI, MOSS_DK))
    body = rect(2, 2, T - 4, T - 4, "url(#block)", sw=2.6, rx=6)
    # bevel: lighter top-left inner edge, darker bottom-right
    body += path("M8,92 L8,10 Q8,8 10,8 L92,8", "none", stroke=STONE_HI, sw=3)
    body += path("M92,10 L92,90 Q92,92 90,92 L10,92", "none", stroke=STONE_DKR, sw=3, extra=' opacity="0.7"')
    # carved inset
    body += rect(22, 24, 56, 52, "none", stroke=STONE_DK, sw=2, rx=4)
    body += path("M40,50 L50,36 L60,50 L50,64 Z", STONE_DK, stroke=STONE_DKR, sw=1.6)
    body += path("M44,50 L50,42 L56,50", "none", stroke=STONE_HI, sw=1.4)
    # a bit of moss on the top
    body += path("M6,6 Q18,2 30,6 Q34,14 26,13 Q20,17 14,12 Q8,14 6,6 Z", "url(#moss)", stroke=MOSS_DK, sw=1.4)
    body += path("M68,5 Q80,2 94,6 Q92,11 84,10 Q76,13 68,5 Z", "url(#moss)", stroke=MOSS_DK, sw=1.4)
    return svg(T, T, body, defs)


# ---------------------------------------------------------------- checkpoint
# 60x140 px, pivot bottom centre: a stone post carrying a brazier and a pennant.
CW, CH = 60, 140


def checkpoint(lit):
    """The post; a lit one carries its flame as a picture of its own (checkpoint_flame), which
    the game sets flickering above the bowl."""
    defs = (vgrad("post", 40, CH, STONE_HI, STONE_DK, STONE)
            + vgrad("bowl", 34, 52, STEEL if lit else STEEL_MID, STEEL_DK)
            + vgrad("flag", 0, 40, RED_HI if lit else "#8c7f76", RED_DK if lit else "#5c524b"))
    b = ""
    # pennant on a thin pole behind the brazier
    b += line(48, 60, 48, 6, INK, 4.5) + line(48, 60, 48, 6, WOOD, 2.2)
    if lit:
        b += path("M49,8 L59,12 Q55,17 59,22 L49,26 Z", "url(#flag)", sw=1.8)
    else:
        b += path("M49,8 Q52,18 49,30 Q46,26 47,18 Z", "url(#flag)", sw=1.8)  # hangs limp
    # post
    b += path("M20,132 L22,52 L38,52 L40,132 Z", "url(#post)")
    b += line(24, 70, 36, 70, STONE_DK, 1.4) + line(23, 96, 37, 96, STONE_DK, 1.4)
    b += path("M12,138 L14,128 L46,128 L48,138 Z", STONE_DK)
    # brazier bowl
    b += path("M10,38 L50,38 Q48,52 30,54 Q12,52 10,38 Z", "url(#bowl)")
    b += rect(8, 35, 44, 5, STEEL if lit else STEEL_MID, sw=2, rx=2)
    if lit:
        for x, y in ((18, 35), (26, 34), (34, 35), (42, 35)):
            b += circle(x, y, 3.2, FIRE_DK, sw=1.2)  # glowing coals under the flame
    else:
        # cold coals and a thin wisp of smoke
        for x, y in ((18, 35), (26, 34), (34, 35), (42, 35), (22, 32), (31, 31), (38, 32)):
            b += circle(x, y, 3.2, "#3d3632", sw=1.2)
        b += path("M30,28 Q24,20 31,14 Q37,8 30,2", "none", stroke="#b8b0a8", sw=2, extra=' opacity="0.5"')
    return svg(CW, CH, b, defs)


def checkpoint_flame():
    """80x112, pivot (40, 101) on the bowl's rim: the flame and its halo."""
    defs = (rad("glow", 40, 82, 30, [(0, FIRE_HI, 0.8), (0.5, FIRE, 0.35), (1, FIRE, 0)])
            + vgrad("flame", 70, 108, FIRE_HI, FIRE_DK, FIRE))
    b = circle(40, 82, 30, "url(#glow)", stroke=None)
    flame = ("M18,37 Q14,26 20,20 Q21,27 25,26 Q22,14 30,6 Q31,16 36,18 Q38,12 37,10 Q46,20 43,37 Z",
             "M24,37 Q22,30 27,26 Q28,31 31,30 Q30,22 34,18 Q40,28 37,37 Z")
    b += g(path(flame[0], "url(#flame)", stroke=FIRE_DK, sw=1.8) + path(flame[1], FIRE_HI, stroke=None),
           transform="translate(10,64)")
    return svg(80, 112, b, defs)


def checkpoint_flash():
    """200x200, pivot centre: the flare a brazier throws as it lights."""
    defs = rad("flash", 100, 100, 100, [(0, "#ffffff", 0.95), (0.25, FIRE_HI, 0.8), (0.6, FIRE, 0.35),
                                         (1, FIRE_DK, 0)])
    b = circle(100, 100, 100, "url(#flash)", stroke=None)
    b += circle(100, 100, 78, "none", stroke=FIRE_HI, sw=5, extra=' opacity="0.7"')
    return svg(200, 200, b, defs)


# ---------------------------------------------------------------- cave
# The side cave: its mouth in the open level (240x300 px, pivot bottom centre), and the dark
# rock behind the cave's inside (1920x1080, pivot centre, stretched over the cave).
def cave_mouth():
    defs = (vgrad("rock", 0, 300, STONE_HI, STONE_DKR, STONE)
            + rad("dark", 120, 250, 150, [(0, "#050404", 1), (0.6, "#1a1412", 1), (1, "#3a302a", 1)]))
    b = path("M4,300 L10,170 Q18,60 70,28 Q120,0 170,28 Q222,60 230,170 L236,300 Z", "url(#rock)")
    for x, y, r in ((40, 120, 9), (196, 110, 8), (62, 60, 6), (178, 54, 7), (24, 220, 8), (214, 236, 9)):
        b += circle(x, y, r, STONE_DK, stroke=None)
    b += path("M50,300 L54,190 Q60,100 120,84 Q180,100 186,190 L190,300 Z", "url(#dark)")
    # a few stalactite teeth on the lip of the opening
    b += poly([(86, 96), (94, 96), (90, 116)], STONE_DK, sw=1.6)
    b += poly([(140, 92), (150, 95), (144, 118)], STONE_DK, sw=1.6)
    return svg(240, 300, b, defs)


def cave_backdrop():
    w, h = 1920, 1080
    defs = vgrad("cave", 0, h, "#3b312c", "#161110", "#261e1b")
    b = rect(0, 0, w, h, "url(#cave)", stroke=None)
    # far rock: soft blotches and hanging teeth, all dim so the level reads in front
    for i, (x, r) in enumerate(((150, 160), (520, 210), (900, 170), (1290, 230), (1700, 180))):
        b += ellipse(x, 620 + (i % 2) * 80, r * 1.6, r, "#2c2420", stroke=None)
    for x in range(60, w, 140):
        d = 90 + (x * 37) % 120
        b += poly([(x - 34, 0), (x + 34, 0), (x + 4, d)], "#1f1916", stroke=None)
    for x, y in ((300, 300), (760, 210), (1180, 340), (1560, 260)):
        b += circle(x, y, 4, "#8fb6c0", stroke=None, extra=' opacity="0.35"')  # damp glints
    return svg(w, h, b, defs)


# ---------------------------------------------------------------- UI
def ui_panel():
    # 96x96, nine-slice at 24 px: decorated corners, plain edges, plain centre
    S = 96
    defs = (vgrad("parch", 0, S, PARCH_HI, PARCH_DK, PARCH)
            + vgrad("frame", 0, S, WOOD_HI, WOOD_DK)
            + vgrad("cap", 0, 24, GOLD_HI, GOLD_DK))
    b = rect(3, 3, S - 6, S - 6, "url(#frame)", sw=3, rx=8)
    b += rect(12, 12, S - 24, S - 24, PARCH, stroke=INK_SOFT, sw=2, rx=3)
    # corner plates
    for cx, cy in ((12, 12), (S - 12, 12), (12, S - 12), (S - 12, S - 12)):
        b += path(f"M{cx - 9},{cy} L{cx},{cy - 9} L{cx + 9},{cy} L{cx},{cy + 9} Z", GOLD, sw=2)
        b += circle(cx, cy, 2.6, GOLD_HI, stroke=GOLD_DK, sw=1.2)
    return svg(S, S, b, defs)


def ui_button(pressed):
    W, H = 240, 72
    dy = 4 if pressed else 0
    defs = vgrad("face", dy, H - 6 + dy, "#d4574a" if not pressed else "#a63a2e",
                 "#7a2018" if not pressed else "#651a13", RED if not pressed else "#8e2d23")
    b = ""
    if not pressed:
        b += rect(4, 10, W - 8, H - 12, INK, stroke=None, rx=14)  # drop shadow / depth
    b += rect(4, 3 + dy, W - 8, H - 12, "url(#face)", sw=3, rx=14)
    b += rect(10, 8 + dy, W - 20, H - 22, "none", stroke=GOLD, sw=2, rx=10)
    if not pressed:
        b += path(f"M20,{14} L{W - 20},{14}", "none", stroke="#f08a7a", sw=3, extra=' opacity="0.7"')
    return svg(W, H, b, defs)


def icon(glyph, disc=True):
    S = 96
    defs = (vgrad("disc", 0, S, "#5a4a40", "#2e2420")
            + vgrad("glyph", 20, 76, PARCH_HI, PARCH_DK))
    b = ""
    if disc:
        b += circle(48, 48, 44, "url(#disc)", sw=3, extra=' fill-opacity="0.85"')
        b += circle(48, 48, 39, "none", stroke=GOLD, sw=2.2)
    b += glyph
    return svg(S, S, b, defs)


GL = "url(#glyph)"


def arc_arrow(clockwise):
    # an arc of ~270 degrees with an arrowhead, around the centre
    r = 22
    c = 48
    if clockwise:
        a0, a1 = math.radians(180), math.radians(180 + 240)
    else:
        a0, a1 = math.radians(0), math.radians(-240)
    pts = []
    steps = 24
    for i in range(steps + 1):
        a = a0 + (a1 - a0) * i / steps
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in pts)
    s = (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="13" stroke-linecap="round" stroke-linejoin="round"/>'
         f'<path d="{d}" fill="none" stroke="{PARCH}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>')
    # arrowhead tangent to the arc end
    ex, ey = pts[-1]
    sgn = 1 if clockwise else -1
    tx, ty = -math.sin(a1) * sgn, math.cos(a1) * sgn  # direction of travel
    nx, ny = math.cos(a1), math.sin(a1)
    tip = (ex + tx * 14, ey + ty * 14)
    l = (ex + nx * 12 - tx * 2, ey + ny * 12 - ty * 2)
    rr = (ex - nx * 12 - tx * 2, ey - ny * 12 - ty * 2)
    s += poly([tip, l, rr], PARCH, sw=2.6)
    # a small blade in the middle tells this is the sword, not the camera
    s += path("M48,32 L50.5,37 L50.5,51 L45.5,51 L45.5,37 Z", STEEL_HI, sw=1.8)
    s += rect(41.5, 51, 13, 3.5, GOLD, sw=1.6, rx=1.5)
    s += rect(46.5, 54.5, 3, 5, LEATHER_HI, sw=1.4)
    return s


def speaker():
    return path("M22,40 L34,40 L50,26 L50,70 L34,56 L22,56 Z", GL, sw=3)


def ui_icons():
    out = {}
    out["icon_pause"] = icon(rect(30, 26, 13, 44, GL, sw=3, rx=3) + rect(53, 26, 13, 44, GL, sw=3, rx=3))
    out["icon_play"] = icon(path("M36,24 L72,48 L36,72 Z", GL, sw=3.5))
    out["icon_mute"] = icon(speaker()
                            + line(58, 38, 76, 58, INK, 11) + line(76, 38, 58, 58, INK, 11)
                            + line(58, 38, 76, 58, "#e8705e", 6) + line(76, 38, 58, 58, "#e8705e", 6))
    waves = ""
    for r in (10, 20):
        d = f"M{52 + r * 0.5:.1f},{48 - r} Q{58 + r},48 {52 + r * 0.5:.1f},{48 + r}"
        waves += (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="9" stroke-linecap="round"/>'
                  f'<path d="{d}" fill="none" stroke="{PARCH}" stroke-width="4.5" stroke-linecap="round"/>')
    out["icon_unmute"] = icon(speaker() + waves)
    arrow_r = "M22,40 L48,40 L48,24 L76,48 L48,72 L48,56 L22,56 Z"
    out["icon_walk_right"] = icon(path(arrow_r, GL, sw=3.5))
    out["icon_walk_left"] = icon(g(path(arrow_r, GL, sw=3.5), transform="translate(96,0) scale(-1,1)"))
    out["icon_sword_ccw"] = icon(arc_arrow(False))
    out["icon_sword_cw"] = icon(arc_arrow(True))
    # checkpoint: a small lit brazier
    cp = (line(48, 70, 48, 52, INK, 10) + line(48, 70, 48, 52, STONE_HI, 6)
          + path("M28,48 L68,48 Q66,58 48,60 Q30,58 28,48 Z", STEEL, sw=3)
          + path("M36,47 Q32,36 38,30 Q40,37 44,36 Q42,24 49,16 Q51,27 55,29 Q58,22 57,20 Q66,32 61,47 Z",
                 FIRE, stroke=INK, sw=2.6)
          + path("M42,47 Q41,40 46,36 Q47,41 50,40 Q50,33 53,30 Q58,38 55,47 Z", FIRE_HI, stroke=None)
          + rect(34, 70, 28, 6, STONE, sw=2.4, rx=2))
    out["icon_checkpoint"] = icon(cp)
    return out


# ---------------------------------------------------------------- background
# Four layers, each 1920 px wide and repeating seamlessly across its width (every wave has a
# whole number of periods in it): the sky, fixed to the view; the dragon's mountain; the far
# ridge with the castle; the near hills with trees. The ridge layers carry their ground colour
# 600 px further down, so the sky never shows under them when the camera rises.
BW, BH, SKIRT = 1920, 1080, 600


def ridge(y, amp, waves, phase, fill):
    """A hill line across the whole width, closed below at the skirt's bottom."""
    pts = [(0, BH + SKIRT)]
    for i in range(0, 129):
        x = i * BW / 128
        t = x / BW * math.pi * 2
        pts.append((x, y + amp * math.sin(t * waves + phase) + amp * 0.4 * math.sin(t * waves * 3 + phase * 1.7)))
    pts.append((BW, BH + SKIRT))
    return poly(pts, fill, stroke=None)


def ridge_y(x, y, amp, waves, phase):
    t = x / BW * math.pi * 2
    return y + amp * math.sin(t * waves + phase) + amp * 0.4 * math.sin(t * waves * 3 + phase * 1.7)


def bg_sky():
    defs = (vgrad("sky", 0, BH * 0.8, "#6f9fd0", "#f6d7a6", "#a9c4df")
            + rad("sun", 1660, 330, 420, [(0, "#fff6d6", 0.95), (0.18, "#ffe6a8", 0.6), (1, "#ffe6a8", 0)]))
    b = rect(0, 0, BW, BH, "url(#sky)", stroke=None)
    b += circle(1660, 330, 420, "url(#sun)", stroke=None)
    b += circle(1660, 330, 70, "#fff4cf", stroke=None, extra=' opacity="0.9"')
    for cx, cy, k in ((300, 200, 1.0), (900, 130, 0.7), (1500, 170, 0.85), (700, 330, 0.5)):
        for dx, dy, rx, ry in ((0, 0, 110, 34), (-70, 12, 70, 26), (80, 10, 80, 28), (20, -22, 60, 30)):
            b += ellipse(cx + dx * k, cy + dy * k, rx * k, ry * k, "#ffffff", stroke=None, extra=' opacity="0.55"')
    return svg(BW, BH, b, defs)


def bg_mountains():
    defs = vgrad("mtn", 300, 900, "#8c8fa4", "#a6abbd") + vgrad("mtnfar", 500, 900, "#a3a9bd", "#b7bccb")
    b = ridge(700, 45, 3, 0.8, "url(#mtnfar)")
    # the dragon's mountain far away, smoke rising from its crater: the dragon is home
    b += path("M960,900 L1240,380 Q1262,352 1284,382 L1330,440 L1380,400 L1640,900 Z", "url(#mtn)", stroke=None)
    b += rect(900, 880, 800, SKIRT + 200, "#a6abbd", stroke=None)
    b += path("M1240,380 Q1262,352 1284,382 Q1262,372 1240,380 Z", "#6e7186", stroke=None)
    for i, (dx, r, o) in enumerate(((0, 16, 0.45), (-12, 22, 0.38), (6, 28, 0.3), (24, 34, 0.22), (10, 40, 0.15))):
        b += circle(1262 + dx, 340 - i * 48, r, "#d9d3cf", stroke=None, extra=f' opacity="{o}"')
    return svg(BW, BH + SKIRT, b, defs)


def bg_ridge_far():
    defs = vgrad("hill1", 560, 1000, "#a8b8c4", "#93a4b4")
    castle = ("M420,600 L420,540 L432,540 L432,528 L444,528 L444,540 L456,540 L456,500 L470,486 L484,500 "
              "L484,540 L496,540 L496,528 L508,528 L508,540 L520,540 L520,600 Z")
    base = ridge_y(470, 660, 40, 2, 0.4)
    b = path(castle, "#8193a4", stroke=None, extra=f' transform="translate(0,{base - 590:.1f})"')
    b += rect(462, base - 78, 16, 22, "#f3d78a", stroke=None, extra=' opacity="0.6"')  # a lit window
    b += ridge(660, 40, 2, 0.4, "url(#hill1)")
    return svg(BW, BH + SKIRT, b, defs)


def bg_hills_near():
    defs = vgrad("hill2", 700, 1100, "#7f9a8a", "#667f72") + vgrad("hill3", 820, 1200, "#5d7f4a", "#3f5a33")
    b = ridge(780, 45, 2, 2.0, "url(#hill2)")
    for x in (150, 230, 700, 760, 1220, 1500, 1580, 1800):
        yy = ridge_y(x, 780, 45, 2, 2.0)
        b += rect(x - 3, yy - 14, 6, 16, "#4d5f48", stroke=None)
        b += ellipse(x, yy - 26, 22, 32, "#5c7a64", stroke=None)
    b += ridge(900, 40, 3, 4.0, "url(#hill3)")
    return svg(BW, BH + SKIRT, b, defs)


# ---------------------------------------------------------------- title logo and icon
# The name in our own block letters: thick strokes, outlined, gold faced, with a sword under
# it hinged at the left, as the knight's is. Letters are strokes in a 0..1 cell (y down).
LETTERS = {
    "H": (0.9, ["M0,0 L0,1", "M1,0 L1,1", "M0,0.5 L1,0.5"]),
    "I": (0.5, ["M0.5,0 L0.5,1", "M0.05,0 L0.95,0", "M0.05,1 L0.95,1"]),
    "N": (0.9, ["M0,1 L0,0 L1,1 L1,0"]),
    "G": (0.95, ["M1,0.12 Q0.9,0 0.5,0 Q0,0 0,0.5 Q0,1 0.5,1 Q1,1 1,0.6 L1,0.52 L0.55,0.52"]),
    "E": (0.8, ["M1,0 L0,0 L0,1 L1,1", "M0,0.5 L0.75,0.5"]),
    "K": (0.9, ["M0,0 L0,1", "M1,0 L0.05,0.58", "M0.32,0.4 L1,1"]),
    "T": (0.9, ["M0,0 L1,0", "M0.5,0 L0.5,1"]),
    " ": (0.35, []),
    # digits, for the stage signposts
    "1": (0.6, ["M0.1,0.25 L0.55,0 L0.55,1", "M0.1,1 L0.95,1"]),
    "2": (0.8, ["M0.05,0.22 Q0.2,0 0.5,0 Q0.95,0 0.95,0.3 Q0.95,0.55 0.5,0.75 L0.05,1 L0.95,1"]),
    "3": (0.8, ["M0.05,0.1 Q0.5,-0.05 0.85,0.15 Q1,0.38 0.45,0.47 Q1,0.55 0.92,0.82 Q0.7,1.05 0.05,0.9"]),
    "4": (0.85, ["M0.72,1 L0.72,0 L0.05,0.68 L1,0.68"]),
    "5": (0.8, ["M0.9,0 L0.15,0 L0.1,0.45 Q0.55,0.32 0.88,0.52 Q1,0.75 0.82,0.92 Q0.5,1.06 0.05,0.9"]),
}


def cell_path(d, x, y, w, h):
    """A letter's stroke path from its unit cell to pixels."""
    out = []
    for tok in d.replace(",", " ").split():
        out.append(tok)
    res, nums = [], []
    for tok in out:
        if tok[0].isalpha():
            res.append(tok[0])
            tok = tok[1:]
            if not tok:
                continue
        nums.append(float(tok))
        if len(nums) == 2:
            res.append(f"{x + nums[0] * w:.1f},{y + nums[1] * h:.1f}")
            nums = []
    return " ".join(res)


def lettering(text, x, y, h, gap, face, ink_w, face_w, shadow=True):
    w = h * 0.58
    strokes = []
    cx = x
    for ch in text:
        width, parts = LETTERS[ch]
        strokes += [cell_path(d, cx, y, w * width, h) for d in parts]
        cx += w * width + gap
    common = ' stroke-linejoin="bevel" stroke-linecap="square" fill="none"'
    b = ""
    if shadow:
        b += "".join(f'<path d="{d}" stroke="{INK}" stroke-width="{ink_w}" opacity="0.35" '
                     f'transform="translate(5,7)"{common}/>' for d in strokes)
    b += "".join(f'<path d="{d}" stroke="{INK}" stroke-width="{ink_w}"{common}/>' for d in strokes)
    b += "".join(f'<path d="{d}" stroke="{face}" stroke-width="{face_w}"{common}/>' for d in strokes)
    return b, cx - gap - x


def title_logo():
    W, H = 1200, 300
    defs = (vgrad("face", 30, 170, GOLD_HI, GOLD_DK, GOLD)
            + vgrad("blade", 214, 244, STEEL_HI, STEEL_DK, STEEL)
            + vgrad("plate", 0, H, "#3a2a22", "#1f1612"))
    # measure, then centre
    _, width = lettering("HINGE KNIGHT", 0, 0, 124, 20, "x", 1, 1, shadow=False)
    x0 = (W - width) / 2
    b = rect(10, 8, W - 20, H - 16, "url(#plate)", stroke=GOLD_DK, sw=5, rx=36, extra=' fill-opacity="0.82"')
    b += rect(24, 22, W - 48, H - 44, "none", stroke=GOLD, sw=2.5, rx=26, extra=' opacity="0.8"')
    letters, _ = lettering("HINGE KNIGHT", x0, 56, 124, 20, "url(#face)", 30, 18)
    b += letters
    # the sword: hinge disc at the left, blade across, crossguard and grip near the hinge
    sy = 232
    b += path(f"M150,{sy - 10} L1010,{sy - 10} L1060,{sy} L1010,{sy + 10} L150,{sy + 10} Z", "url(#blade)", sw=3.5)
    b += line(160, sy, 1000, sy, STEEL_MID, 2.5, ' opacity="0.8"')
    b += rect(126, sy - 26, 14, 52, GOLD, sw=3, rx=4)
    b += rect(86, sy - 7, 40, 14, LEATHER_HI, sw=3, rx=3)
    b += circle(76, sy, 20, GOLD, sw=3.5)
    b += circle(76, sy, 7, GOLD_DK, sw=2)
    return svg(W, H, b, defs)


def app_icon():
    S = 256
    defs = (vgrad("bg", 0, S, "#6f9fd0", "#f6d7a6", "#a9c4df")
            + vgrad("steel", 40, 200, STEEL_HI, STEEL_DK, STEEL)
            + vgrad("face", 60, 200, GOLD_HI, GOLD_DK, GOLD))
    b = rect(8, 8, S - 16, S - 16, "url(#bg)", sw=8, rx=48)
    b += rect(12, 180, S - 24, S - 192, MOSS, stroke=None, rx=44)
    b += rect(12, 180, S - 24, 40, MOSS, stroke=None)
    b += rect(12, 180, S - 24, 8, MOSS_DK, stroke=None)
    b += rect(8, 8, S - 16, S - 16, "none", sw=8, rx=48)
    # a helmet seen from the side, and the long blade swung up from its hinge
    b += path("M60,210 L200,40 L214,54 L84,226 Z", "url(#steel)", sw=6)
    b += circle(70, 214, 16, GOLD, sw=6)
    b += path("M100,196 Q100,110 150,110 Q200,110 200,196 Z", "url(#steel)", sw=7)
    b += rect(118, 146, 70, 12, INK, stroke=None, rx=4)
    b += path("M150,110 Q150,76 190,70 Q176,92 168,112 Z", RED, sw=5)
    return svg(S, S, b, defs)


# ---------------------------------------------------------------- dragon
# 480x280 px (4.8 x 2.8 units at 100 px/unit), pivot bottom centre, lying on the
# ground and facing left, towards the way the knight comes in.
DW, DH = 480, 280
SCALE_HI = "#5f9a7c"
SCALE = "#3f7460"
SCALE_DK = "#2a4f43"
BELLY_HI = "#f3dc9a"
BELLY = "#dcb766"
WING = "#7c3a3a"
WING_DK = "#54262a"


def z_glyph(x, y, w):
    d = f"M{x},{y} L{x + w},{y} L{x},{y + w} L{x + w},{y + w}"
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{w * 0.34:.1f}" stroke-linejoin="round" stroke-linecap="round"/>'
            f'<path d="{d}" fill="none" stroke="{PARCH_HI}" stroke-width="{w * 0.17:.1f}" stroke-linejoin="round" stroke-linecap="round"/>')


def dragon(awake):
    defs = (vgrad("body", 90, 280, SCALE_HI, SCALE_DK, SCALE)
            + vgrad("belly", 170, 280, BELLY_HI, BELLY)
            + vgrad("wing", 50, 180, "#9a4a44", WING_DK, WING)
            + vgrad("horn", 160, 210, PARCH_HI, PARCH_DK)
            + rad("eye", 118, 216, 9, [(0, "#fff6b0"), (1, "#f0a020")]))
    b = ""
    # tail root behind the body
    b += path("M420,240 C470,230 478,268 440,276 L400,276 Z", "url(#body)")
    # body mound
    b += path("M120,276 C105,170 200,92 300,96 C400,100 462,180 452,276 Z", "url(#body)")
    # scales: rows of soft arcs that keep the middle of the body from looking flat
    for row, (y0, x0, x1) in enumerate(((150, 230, 400), (185, 215, 430), (220, 235, 440))):
        x = x0 + (row % 2) * 14
        while x < x1:
            b += path(f"M{x - 12},{y0 + 4} Q{x},{y0 - 6} {x + 12},{y0 + 4}", "none", stroke=SCALE_DK, sw=2,
                      extra=' opacity="0.55"')
            x += 28
    # folded wing on the back
    b += path("M215,150 C230,95 280,55 330,62 C370,66 405,92 420,120 "
              "C400,118 390,132 392,146 C372,136 356,146 356,162 C336,152 318,162 318,178 "
              "C296,168 276,176 272,190 C250,176 228,170 215,150 Z", "url(#wing)")
    for ex, ey in ((392, 146), (356, 162), (318, 178), (272, 190)):
        b += path(f"M300,80 Q{(300 + ex) / 2 + 6},{(80 + ey) / 2 - 4} {ex},{ey}", "none", stroke=WING_DK, sw=2.4)
    b += path("M215,150 C230,95 280,55 330,62", "none", stroke="#b4605a", sw=3)
    # back spines, following the body's right-hand outline
    p0, p1, p2, p3 = (300, 96), (400, 100), (462, 180), (452, 276)
    for i in range(6):
        t = 0.28 + i * 0.11
        u = 1 - t
        x = u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]
        y = u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]
        dx = 3 * u * u * (p1[0] - p0[0]) + 6 * u * t * (p2[0] - p1[0]) + 3 * t * t * (p3[0] - p2[0])
        dy = 3 * u * u * (p1[1] - p0[1]) + 6 * u * t * (p2[1] - p1[1]) + 3 * t * t * (p3[1] - p2[1])
        ang = math.degrees(math.atan2(dy, dx))
        sz = 15 - i * 1.5
        b += g(poly([(-sz * 0.7, 2), (sz * 0.2, -sz * 1.5), (sz * 0.7, 2)], "#c9573f", sw=2),
               transform=f"translate({x:.1f},{y:.1f}) rotate({ang:.1f})")
    # neck
    b += path("M140,210 C150,170 190,140 235,128 L262,200 C220,214 190,236 178,266 Z", "url(#body)")
    # belly plates along the underside of the neck
    b += path("M166,268 C168,226 188,190 222,158 L238,170 C212,198 196,230 192,268 Z", "url(#belly)", sw=2.2)
    for k in range(5):
        y = 176 + k * 19
        b += line(214 - k * 9, y - 6, 236 - k * 11, y + 6, BELLY, 2)
    # head resting on the ground
    b += path("M178,206 C150,190 104,190 72,208 C46,222 32,242 42,258 C56,272 140,274 186,262 Z", "url(#body)")
    # brow ridge and horns swept back
    b += path("M150,202 C172,180 196,168 222,164 C204,176 190,190 178,210 Z", "url(#horn)", sw=2.2)
    b += path("M132,200 C146,186 160,178 178,176 C166,186 156,196 150,206 Z", "url(#horn)", sw=2.2)
    # jaw and nostril
    b += path("M46,252 C80,258 128,258 168,248", "none", stroke=INK, sw=2.4)
    b += ellipse(58, 232, 5, 3.2, SCALE_DK, sw=1.8)
    # teeth peeking from the jaw
    for x in (70, 88):
        b += poly([(x, 253), (x + 5, 253), (x + 2.5, 261)], PARCH_HI, sw=1.4)
    if awake:
        b += ellipse(118, 216, 11, 8, "url(#eye)", sw=2.2)
        b += ellipse(119, 216, 2.2, 6.5, INK, stroke=None)
        b += path("M102,206 Q118,198 134,206", "none", stroke=INK, sw=3)  # angry brow
        # a curl of smoke from the nostril
        b += circle(40, 222, 8, "#9a928c", stroke=None, extra=' opacity="0.6"')
        b += circle(28, 208, 11, "#aaa29c", stroke=None, extra=' opacity="0.45"')
        b += circle(20, 190, 14, "#bbb4ae", stroke=None, extra=' opacity="0.3"')
    else:
        b += path("M106,214 Q118,224 130,214", "none", stroke=INK, sw=3)  # eye shut
        b += path("M110,222 Q118,226 126,222", "none", stroke=SCALE_DK, sw=1.6)
        b += z_glyph(60, 150, 18) + z_glyph(34, 112, 24) + z_glyph(4, 66, 30)
    # front paw under the chin
    b += path("M150,276 C150,258 176,250 206,256 C226,260 232,270 230,276 Z", "url(#body)")
    for x in (160, 176, 192):
        b += poly([(x, 276), (x - 8, 276), (x - 6, 268)], PARCH_HI, sw=1.4)
    # tail curled in front along the ground, ending in a spade beside the paw
    b += path("M440,250 C400,244 320,248 262,262 L262,274 C320,278 400,278 446,276 Z", "url(#body)")
    b += poly([(266, 262), (246, 252), (234, 268), (246, 282), (266, 274)], "#c9573f", sw=2.2)
    return svg(DW, DH, b, defs)


def fire_breath():
    # 320x120, pivot at the right middle (the dragon's mouth); the flame reaches left
    W, H = 320, 120
    defs = (lin("f_out", W, 0, 0, 0, [(0, FIRE_DK), (0.7, "#c8401a"), (1, "#c8401a", 0.0)])
            + lin("f_mid", W, 0, 0, 0, [(0, FIRE), (0.8, FIRE_DK), (1, FIRE_DK, 0.0)])
            + lin("f_in", W, 0, 0, 0, [(0, FIRE_HI), (1, FIRE, 0.0)]))
    b = path("M320,60 C270,30 200,8 120,14 C80,18 40,30 8,54 C30,56 40,64 12,76 C50,96 90,108 140,104 "
             "C220,100 280,84 320,60 Z", "url(#f_out)", stroke=None)
    b += path("M320,60 C280,40 220,26 160,30 C120,34 80,44 50,60 C80,66 90,74 64,84 "
              "C110,94 200,92 320,60 Z", "url(#f_mid)", stroke=None)
    b += path("M320,60 C290,48 250,42 210,46 C180,50 150,56 130,62 C160,70 220,76 320,60 Z", "url(#f_in)",
              stroke=None)
    for cx, cy, r in ((70, 40, 6), (40, 84, 5), (110, 100, 4), (20, 60, 4)):
        b += circle(cx, cy, r, FIRE, stroke=None, extra=' opacity="0.6"')
    return svg(W, H, b, defs)



# ---------------------------------------------------------------- dragon in parts
# The playable dragon is built of pieces the game moves: the body lying on the ground, a long
# neck hanging from the head (hidden in the ground and behind the body while the head is down),
# the head in three moods, and the eye, which the game opens and closes by its vertical scale.
def dragon_body():
    """480x280, pivot bottom left (0, 280): the chest faces left at the pivot."""
    defs = (vgrad("body", 90, 280, SCALE_HI, SCALE_DK, SCALE)
            + vgrad("belly", 150, 280, BELLY_HI, BELLY)
            + vgrad("wing", 50, 180, "#9a4a44", WING_DK, WING))
    b = path("M400,240 C460,226 476,268 436,276 L380,276 Z", "url(#body)")
    # the mound rises steeply at the chest, so the knight meets a face, not a ramp
    b += path("M6,276 C0,200 40,130 130,110 C220,92 330,96 400,130 C448,156 466,220 452,276 Z", "url(#body)")
    b += path("M10,276 C8,226 26,186 60,162 L84,178 C58,200 48,236 50,276 Z", "url(#belly)", sw=2.2)
    for k in range(5):
        y = 190 + k * 18
        b += line(30 - k * 2, y - 4, 60 - k * 2, y + 6, BELLY, 2)
    for row, (y0, x0, x1) in enumerate(((150, 120, 380), (185, 100, 420), (222, 110, 430))):
        x = x0 + (row % 2) * 14
        while x < x1:
            b += path(f"M{x - 12},{y0 + 4} Q{x},{y0 - 6} {x + 12},{y0 + 4}", "none", stroke=SCALE_DK, sw=2,
                      extra=' opacity="0.55"')
            x += 28
    b += path("M150,140 C170,86 230,52 290,58 C340,62 380,90 396,124 "
              "C374,120 362,134 364,148 C344,138 326,148 326,164 C304,154 284,164 282,180 "
              "C258,170 236,176 230,190 C206,176 170,168 150,140 Z", "url(#wing)")
    for ex, ey in ((364, 148), (326, 164), (282, 180), (230, 190)):
        b += path(f"M260,76 Q{(260 + ex) / 2 + 6},{(76 + ey) / 2 - 4} {ex},{ey}", "none", stroke=WING_DK, sw=2.4)
    b += path("M150,140 C170,86 230,52 290,58", "none", stroke="#b4605a", sw=3)
    for i, (x, y, ang) in enumerate(((300, 100, 10), (340, 110, 24), (376, 128, 38), (410, 150, 52),
                                     (436, 182, 66), (450, 216, 80))):
        sz = 15 - i * 1.5
        b += g(poly([(-sz * 0.7, 2), (sz * 0.2, -sz * 1.5), (sz * 0.7, 2)], "#c9573f", sw=2),
               transform=f"translate({x},{y}) rotate({ang})")
    # front paw at the chest, claws towards the knight
    b += path("M2,276 C4,254 34,246 70,252 C92,256 98,268 96,276 Z", "url(#body)")
    for x in (14, 30, 46):
        b += poly([(x, 276), (x - 9, 276), (x - 6, 267)], PARCH_HI, sw=1.4)
    b += path("M440,250 C400,244 320,250 262,264 L262,276 C320,278 400,278 446,276 Z", "url(#body)")
    b += poly([(266, 264), (246, 254), (234, 269), (246, 282), (266, 275)], "#c9573f", sw=2.2)
    return svg(DW, DH, b, defs)


def dragon_neck():
    """200x600, pivot at the nape (70, 12): it hangs from the head. An S of a neck: it bows
    forward under the jaw, then sweeps back and widens into the shoulders, where the body covers
    it; its front carries the belly plates down to the chest's, its back the spines."""
    W, H = 200, 600
    NAPE_X = 70

    def centre(y):  # the neck's middle line, px
        t = y / H
        return NAPE_X - 26 * math.sin(math.pi * min(t, 0.5) * 2) * (1 - t) + 70 * max(0.0, t - 0.3) ** 1.4

    def half(y):
        return 30 + 42 * min(1.0, y / 300) + 14 * max(0.0, (y - 300) / 300)

    ys = [i * 20 for i in range(H // 20 + 1)]
    front = [(centre(y) - half(y), y) for y in ys]
    back = [(centre(y) + half(y), y) for y in ys]
    d = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in front + back[::-1]) + " Z"
    defs = lin("neck", 0, 0, W, 0, [(0, SCALE_HI), (0.5, SCALE), (1, SCALE_DK)]) + lin(
        "plates", 0, 0, 120, 0, [(0, BELLY_HI), (1, BELLY)])
    b = path(d, "url(#neck)")
    # the belly plates: a band along the front edge, ribbed across
    inner = [(centre(y) - half(y) * 0.35, y) for y in ys]
    b += path("M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in front + inner[::-1]) + " Z", "url(#plates)", sw=2)
    for y in range(26, H, 24):
        x0, x1 = centre(y) - half(y) + 2, centre(y) - half(y) * 0.35 - 1
        b += line(x0, y, x1, y + 5, BELLY, 2)
    # scales in soft rows over the side, and the spines down the back
    for y in range(40, H, 30):
        for k in (0.0, 0.45):
            x = centre(y) + half(y) * k
            b += path(f"M{x - 11:.1f},{y + 5} Q{x:.1f},{y - 4} {x + 11:.1f},{y + 5}", "none", stroke=SCALE_DK, sw=2,
                      extra=' opacity="0.5"')
    for y in range(24, H - 40, 46):
        x = centre(y) + half(y) - 2
        sz = 12 + 6 * y / H
        b += poly([(x, y), (x + sz, y + sz * 0.7), (x, y + sz * 1.4)], "#c9573f", sw=2)
    return svg(W, H, b, defs)


def dragon_head(mood):
    """220x150, facing left, pivot at the nape (170, 130) where the neck hangs. No eye: the
    eye is its own picture over the socket at (92, 62). mood: asleep, awake or talk."""
    W, H = 220, 150
    defs = (vgrad("head", 30, 150, SCALE_HI, SCALE_DK, SCALE) + vgrad("horn", 20, 70, PARCH_HI, PARCH_DK)
            + vgrad("mouth", 80, 130, "#7a1f1a", "#3a0d0b"))
    b = ""
    # horns swept back over the nape
    b += path("M120,52 C150,22 186,10 214,14 C190,26 170,44 156,66 Z", "url(#horn)", sw=2.2)
    b += path("M100,48 C118,28 140,18 162,18 C146,32 132,46 124,62 Z", "url(#horn)", sw=2.2)
    jaw_drop = {"asleep": 0, "awake": 4, "talk": 22}[mood]
    if jaw_drop > 8:
        b += path(f"M16,96 C50,{100 + jaw_drop} 110,{108 + jaw_drop} 160,104 L150,92 C100,96 50,92 16,90 Z",
                  "url(#mouth)", sw=2)
        for x in (34, 54, 74, 94):
            b += poly([(x, 94), (x + 8, 94), (x + 4, 104)], PARCH_HI, sw=1.2)
            b += poly([(x + 6, 100 + jaw_drop * 0.8), (x + 14, 100 + jaw_drop * 0.8), (x + 10, 90 + jaw_drop * 0.8)],
                      PARCH_HI, sw=1.2)
    # lower jaw
    b += path(f"M18,{96 + jaw_drop * 0.6} C50,{112 + jaw_drop} 120,{122 + jaw_drop * 0.5} 186,132 "
              f"L190,110 C140,104 80,100 18,{92 + jaw_drop * 0.4} Z", "url(#head)")
    # skull and snout
    b += path("M8,86 C2,70 14,56 40,52 C70,46 96,36 128,40 C168,44 196,70 200,104 C202,124 192,136 176,138 "
              "C150,110 90,100 18,98 C10,96 8,92 8,86 Z", "url(#head)")
    b += ellipse(26, 66, 5, 3.4, SCALE_DK, sw=1.8)  # nostril
    b += ellipse(92, 62, 17, 13, SCALE_DK, stroke=INK, sw=2)  # eye socket
    if mood == "asleep":
        b += path("M74,58 Q92,50 110,58", "none", stroke=INK, sw=3)  # heavy lid
        for x in (40, 64):
            b += poly([(x, 97), (x + 6, 97), (x + 3, 105)], PARCH_HI, sw=1.4)
    elif mood == "awake":
        b += path("M70,46 Q92,36 116,50", "none", stroke=INK, sw=4)  # raised brow
        for x in (40, 64, 88):
            b += poly([(x, 99), (x + 6, 99), (x + 3, 108)], PARCH_HI, sw=1.4)
        b += circle(12, 50, 7, "#9a928c", stroke=None, extra=' opacity="0.6"')
        b += circle(6, 34, 9, "#aaa29c", stroke=None, extra=' opacity="0.4"')
    else:
        b += path("M70,54 Q92,38 118,44", "none", stroke=INK, sw=4.5)  # frown
        b += circle(18, 44, 5, "#ffb238", stroke=None, extra=' opacity="0.7"')  # an ember at the nostril
    # scales along the neck side of the head
    for x, y in ((150, 70), (166, 86), (176, 104), (140, 90)):
        b += path(f"M{x - 10},{y + 4} Q{x},{y - 5} {x + 10},{y + 4}", "none", stroke=SCALE_DK, sw=2, extra=' opacity="0.55"')
    return svg(W, H, b, defs)


def dragon_eye():
    """30x120, pivot centre: drawn tall because the game shows it at a y scale of 0.1 (shut) to
    0.25 (open, a round eye 0.3 units across)."""
    W, H = 30, 120
    defs = rad("iris", 15, 60, 58, [(0, "#fff6b0"), (0.6, "#f6c23a"), (1, "#e07a16")])
    b = ellipse(15, 60, 13.5, 58, "url(#iris)", stroke=INK, sw=2.5)
    b += ellipse(15, 60, 3.2, 50, INK, stroke=None)
    b += ellipse(9, 36, 3, 10, "#ffffff", stroke=None, extra=' opacity="0.8"')
    return svg(W, H, b, defs)


def fire_frame(i):
    """The flame, 360x160 with its pivot at the right middle (the mouth); frames 0-2 roll out,
    3-4 flicker at full length."""
    W, H = 360, 160
    reach = (0.35, 0.7, 1.0, 0.96, 1.0)[i]
    wob = (0, 6, -4, 8, -7)[i]
    x0 = W - (W - 8) * reach
    def X(t):
        return W - (W - x0) * t
    defs = (lin(f"f_out{i}", W, 0, x0, 0, [(0, FIRE_DK), (0.75, "#c8401a"), (1, "#c8401a", 0.0)])
            + lin(f"f_mid{i}", W, 0, x0, 0, [(0, FIRE), (0.8, FIRE_DK), (1, FIRE_DK, 0.0)])
            + lin(f"f_in{i}", W, 0, x0, 0, [(0, FIRE_HI), (1, FIRE, 0.0)]))
    cy = H / 2
    b = path(f"M{W},{cy} C{X(0.2)},{cy - 34 - wob} {X(0.5)},{cy - 64 + wob} {X(0.75)},{cy - 58} "
             f"C{X(0.9)},{cy - 50} {X(0.97)},{cy - 30} {X(1)},{cy - 4 + wob} C{X(0.93)},{cy + 4} {X(0.9)},{cy + 16} "
             f"{X(0.98)},{cy + 30} C{X(0.8)},{cy + 58 - wob} {X(0.5)},{cy + 62} {X(0.3)},{cy + 44} "
             f"C{X(0.15)},{cy + 32} {X(0.05)},{cy + 14} {W},{cy} Z", f"url(#f_out{i})", stroke=None)
    b += path(f"M{W},{cy} C{X(0.25)},{cy - 24} {X(0.55)},{cy - 40 - wob} {X(0.8)},{cy - 26} "
              f"C{X(0.9)},{cy - 18} {X(0.86)},{cy + 2} {X(0.92)},{cy + 12} C{X(0.7)},{cy + 38 + wob} "
              f"{X(0.4)},{cy + 34} {W},{cy} Z", f"url(#f_mid{i})", stroke=None)
    b += path(f"M{W},{cy} C{X(0.3)},{cy - 12} {X(0.55)},{cy - 16} {X(0.7)},{cy - 4 + wob * 0.5} "
              f"C{X(0.55)},{cy + 14} {X(0.3)},{cy + 12} {W},{cy} Z", f"url(#f_in{i})", stroke=None)
    for k, (t, dy, r) in enumerate(((0.85, -50, 6), (0.95, 40, 5), (0.7, 56, 4), (1.0, -20, 4))):
        if t <= reach + 0.05:
            b += circle(X(min(t, 1)) - (k * 7 + i * 5) % 15, cy + dy + (i * 9 % 13) - 6, r, FIRE, stroke=None,
                        extra=' opacity="0.6"')
    return svg(W, H, b, defs)


def speech_bubble():
    """520x190: a parchment bubble 520x150 with its tail below; pivot the bubble's centre (260, 75)."""
    W, H = 520, 190
    defs = vgrad("bub", 0, 150, PARCH_HI, PARCH)
    b = path("M24,4 L496,4 C510,4 516,10 516,24 L516,126 C516,140 510,146 496,146 L300,146 "
             "L262,186 L270,146 L24,146 C10,146 4,140 4,126 L4,24 C4,10 10,4 24,4 Z", "url(#bub)", sw=4)
    b += path("M20,16 L500,16", "none", stroke="#ffffff", sw=3, extra=' opacity="0.5"')
    return svg(W, H, b, defs)


def prompt_plate():
    """600x150, pivot centre: the dark plate behind a tutorial prompt, stretched to its text."""
    W, H = 600, 150
    defs = vgrad("plate", 0, H, "#3a2a22", "#1f1612")
    b = rect(4, 4, W - 8, H - 8, "url(#plate)", stroke=GOLD_DK, sw=4, rx=26, extra=' fill-opacity="0.9"')
    b += rect(12, 12, W - 24, H - 24, "none", stroke=GOLD, sw=2, rx=19, extra=' opacity="0.55"')
    return svg(W, H, b, defs)


def blacksmith(frame):
    """120x150, feet at the bottom centre (60, 150), facing right towards his anvil; frame 0 the
    hammer raised, frame 1 the hammer on the anvil."""
    W, H = 120, 150
    SKIN, BEARD, APRON = "#e2a878", "#8a4a26", "#5b3a26"
    defs = vgrad("apron", 70, 140, LEATHER_HI, APRON) + vgrad("anvil", 100, 150, STEEL_MID, STEEL_DK)
    b = ""
    # anvil in front of him
    b += path("M76,112 L118,112 C116,118 108,120 104,122 L100,134 L112,146 L80,146 L90,134 L88,122 "
              "C82,120 76,118 76,112 Z", "url(#anvil)", sw=2)
    b += rect(96, 108, 12, 5, FIRE if frame == 1 else FIRE_DK, sw=1.5, rx=2)  # the glowing blade being worked
    # legs and boots
    b += rect(30, 118, 12, 26, LEATHER, sw=2) + rect(50, 118, 12, 26, LEATHER, sw=2)
    b += rect(26, 140, 18, 8, INK_SOFT, sw=2, rx=3) + rect(48, 140, 18, 8, INK_SOFT, sw=2, rx=3)
    # broad body with the apron
    b += path("M20,72 C20,56 34,50 46,50 C60,50 72,56 72,72 L70,122 L22,122 Z", RED_DK)
    b += path("M28,70 L64,70 L66,124 L26,124 Z", "url(#apron)", sw=2)
    b += rect(40, 84, 12, 8, GOLD_DK, sw=1.5, rx=2)
    # head, bald with a big beard
    b += circle(46, 36, 16, SKIN)
    b += path("M30,40 C30,66 62,66 62,40 C56,50 36,50 30,40 Z", BEARD, sw=2)
    b += circle(52, 32, 2.2, INK, stroke=None) + path("M46,26 Q52,22 58,26", "none", stroke=BEARD, sw=3)
    b += ellipse(58, 38, 4, 3, "#d48a60", sw=1.5)  # nose
    # arm and hammer
    if frame == 0:
        b += path("M58,62 C70,56 80,44 84,32", "none", stroke=SKIN, sw=9)
        b += line(84, 34, 96, 12, WOOD, 5)
        b += rect(86, 2, 22, 14, STEEL_DK, sw=2, rx=2, extra=' transform="rotate(28 97 9)"')
    else:
        b += path("M58,62 C72,70 84,84 92,92", "none", stroke=SKIN, sw=9)
        b += line(90, 92, 104, 100, WOOD, 5)
        b += rect(94, 94, 14, 20, STEEL_DK, sw=2, rx=2, extra=' transform="rotate(-60 101 104)"')
        for dx, dy in ((-10, -12), (4, -16), (16, -8)):
            b += circle(102 + dx, 104 + dy, 2.4, FIRE_HI, stroke=None)  # sparks
    return svg(W, H, b, defs)


def star(cx, cy, r_out, r_in):
    """The ten corners of a five-pointed star, point up."""
    return [(cx + (r_out if i % 2 == 0 else r_in) * math.cos(math.radians(-90 + i * 36)),
             cy + (r_out if i % 2 == 0 else r_in) * math.sin(math.radians(-90 + i * 36))) for i in range(10)]


# ---------------------------------------------------------------- achievements and the finish
def medal(kind):
    # 96x96: a gold medal on a red ribbon; the emblem says what kind of feat it was.
    S = 96
    defs = (rad("mface", 44, 52, 34, [(0, GOLD_HI), (0.7, GOLD), (1, GOLD_DK)])
            + vgrad("ribbon", 0, 40, RED_HI, RED_DK))
    b = poly([(30, 4), (46, 4), (54, 40), (38, 40)], "url(#ribbon)", sw=2.4)
    b += poly([(66, 4), (50, 4), (42, 40), (58, 40)], "url(#ribbon)", sw=2.4)
    b += circle(48, 60, 31, "url(#mface)", sw=3)
    b += circle(48, 60, 24, "none", stroke=GOLD_DK, sw=2)
    if kind == "stage":
        # the knight's blade, point up
        b += path("M48,38 L52,45 L52,68 L44,68 L44,45 Z", STEEL_HI, sw=2)
        b += rect(38, 68, 20, 5, GOLD_DK, sw=1.8, rx=2)
        b += rect(45.5, 73, 5, 8, LEATHER_HI, sw=1.6)
    elif kind == "time":
        # a clock face with its hands at speed
        b += circle(48, 60, 17, PARCH_HI, sw=2.2)
        for i in range(12):
            a = math.radians(i * 30)
            b += line(48 + 13 * math.sin(a), 60 - 13 * math.cos(a), 48 + 15.5 * math.sin(a), 60 - 15.5 * math.cos(a),
                      INK_SOFT, 1.6)
        b += line(48, 60, 48, 47, INK, 3) + line(48, 60, 57, 64, INK, 3)
        b += circle(48, 60, 2.4, RED, stroke=None)
        for dy in (-8, 0, 8):  # speed lines
            b += line(14, 60 + dy, 24, 60 + dy, PARCH_HI, 3, extra=' opacity="0.85"')
    else:
        # a star for the hidden feats
        b += poly(star(48, 61, 17, 7.5), GOLD_HI, stroke=GOLD_DK, sw=2.2)
    b += path("M30,48 Q36,36 50,34", "none", stroke=GOLD_HI, sw=3, extra=' opacity="0.7"')
    return svg(S, S, b, defs)


def confetti_pieces():
    # White shapes: the burst tints each piece, so one picture serves every colour.
    out = {}
    out["confetti_strip"] = svg(16, 40, rect(2, 2, 12, 36, "#ffffff", stroke="#d8d8d8", sw=1.5, rx=2))
    out["confetti_star"] = svg(32, 32, poly(star(16, 17, 14, 6), "#ffffff", stroke="#d8d8d8", sw=1.5))
    out["confetti_curl"] = svg(24, 40, path("M12,3 Q22,10 12,20 Q2,30 12,37", "none", stroke="#ffffff", sw=6))
    return out


def trophy():
    # 240x220: the cup for a finished run, with laurels.
    W, H = 240, 220
    defs = (lin("cup", 70, 0, 170, 0, [(0, GOLD_DK), (0.35, GOLD_HI), (0.6, GOLD), (1, GOLD_DK)])
            + vgrad("base", 170, 215, WOOD_HI, WOOD_DK)
            + vgrad("leaf", 40, 200, MOSS_HI, MOSS_DK))
    b = ""
    for side in (-1, 1):  # laurel branches on an arc around the cup, from the foot upwards
        for i in range(7):
            a = math.radians(100 + 16 * i)
            x = 120 - side * 92 * math.cos(a)
            y = 112 + 92 * math.sin(a)
            along = math.degrees(a) - 180  # a leaf lies along its branch
            rot = along if side < 0 else -along
            b += g(ellipse(0, 0, 8, 17, "url(#leaf)", sw=2), transform=f"translate({x:.1f},{y:.1f}) rotate({rot:.1f})")
    b += path("M72,30 Q52,30 50,52 Q50,82 84,92", "none", stroke=INK, sw=10)
    b += path("M72,30 Q52,30 50,52 Q50,82 84,92", "none", stroke=GOLD, sw=5)
    b += path("M168,30 Q188,30 190,52 Q190,82 156,92", "none", stroke=INK, sw=10)
    b += path("M168,30 Q188,30 190,52 Q190,82 156,92", "none", stroke=GOLD, sw=5)
    b += path("M68,22 L172,22 Q172,104 128,122 L128,150 L112,150 L112,122 Q68,104 68,22 Z", "url(#cup)", sw=3)
    b += ellipse(120, 22, 52, 8, GOLD_DK, sw=2.5)
    b += path("M88,34 Q86,78 110,104", "none", stroke=GOLD_HI, sw=5, extra=' opacity="0.75"')
    b += path("M96,150 L144,150 L150,168 L90,168 Z", GOLD, sw=2.6)
    b += rect(78, 168, 84, 40, "url(#base)", sw=3, rx=4)
    b += rect(92, 178, 56, 20, PARCH, stroke=GOLD_DK, sw=2, rx=2)
    b += poly(star(120, 62, 16, 7), PARCH_HI, stroke=GOLD_DK, sw=2)  # a star on the cup
    return svg(W, H, b, defs)


# ---------------------------------------------------------------- stage props
# Scenery that stands on the ground behind the knight (no colliders): a signpost with the
# stage's number in pips and each stage's own plant or stone, so a player knows where they are.
# Bottom edge = the ground.
def prop_sign(n):
    """The stage's number, large, and an arrow the way the dragon lies, on a board a player
    reads from across the view."""
    w, h = 150, 140
    body = rect(69, 56, 12, 84, WOOD_DK)
    body += rect(6, 6, w - 12, 64, WOOD, rx=6)
    body += rect(12, 12, w - 24, 52, "none", stroke=WOOD_DK, sw=2, rx=4, extra=' opacity="0.6"')
    body += line(14, 18, w - 14, 18, WOOD_HI, 2)
    digit, _ = lettering(str(n), 22, 17, 40, 0, PARCH_HI, 12, 6, shadow=False)
    body += digit
    # the arrow: a shaft and a head pointing right
    body += path("M66,32 L108,32 L108,22 L132,38 L108,54 L108,44 L66,44 Z", GOLD, sw=3)
    return svg(w, h, body)


def prop_bush():
    w, h = 130, 76
    body = ellipse(40, 50, 34, 24, MOSS_DK) + ellipse(88, 48, 36, 26, MOSS_DK)
    body += ellipse(64, 36, 34, 28, MOSS) + ellipse(54, 30, 14, 9, MOSS_HI, stroke=None)
    for x, y in ((30, 46), (78, 30), (100, 52), (58, 58)):
        body += circle(x, y, 4, RED_HI, sw=1.2)
    body += rect(8, 70, 114, 6, DIRT_DK, stroke=None)
    return svg(w, h, body)


def prop_pine():
    w, h = 130, 270
    body = rect(57, 200, 16, 70, WOOD_DK)
    for i, (y, half) in enumerate(((150, 60), (100, 48), (55, 36))):
        body += poly([(65 - half, y + 60), (65, y - 40), (65 + half, y + 60)], MOSS_DK if i == 0 else MOSS)
        body += poly([(65, y - 34), (65 + half * 0.5, y + 30), (65 + 6, y + 30)], MOSS_HI, stroke=None)
    return svg(w, h, body)


def prop_pillar():
    w, h = 90, 230
    body = rect(8, 212, 74, 18, STONE_DK)
    body += path("M18 212 L18 50 L40 38 L52 56 L72 44 L72 212 Z", STONE)
    for x in (30, 45, 60):
        body += line(x, 64, x, 206, STONE_DK, 2)
    body += path("M22 120 L34 130 L28 146", "none", STONE_DKR, 2)
    body += ellipse(30, 212, 16, 6, MOSS, sw=1.5) + ellipse(66, 50, 9, 5, MOSS, sw=1.5)
    return svg(w, h, body)


def prop_mushrooms():
    w, h = 120, 90
    body = ""
    for cx, top, r in ((34, 30, 26), (84, 48, 20), (104, 66, 12)):
        body += rect(cx - r * 0.3, top + r * 0.4, r * 0.6, 90 - top - r * 0.4, PARCH, rx=3)
        body += path(f"M{cx - r} {top + r * 0.6} Q{cx} {top - r} {cx + r} {top + r * 0.6} Z", RED)
        body += circle(cx - r * 0.35, top + r * 0.05, r * 0.15, PARCH_HI, sw=1) + circle(cx + r * 0.3, top + r * 0.25, r * 0.12, PARCH_HI, sw=1)
    return svg(w, h, body)


def prop_dead_tree():
    w, h = 160, 240
    body = path("M66 240 L70 150 L40 100 L30 60 M70 150 L74 110 L104 70 L118 40 M74 110 L72 60 L80 30 "
                "M40 100 L18 92 M104 70 L132 72", "none", INK, 14)
    body += path("M66 240 L70 150 L40 100 L30 60 M70 150 L74 110 L104 70 L118 40 M74 110 L72 60 L80 30 "
                 "M40 100 L18 92 M104 70 L132 72", "none", STONE_DKR, 9)
    body += path("M58 240 Q70 226 82 240 Z", STONE_DKR)
    return svg(w, h, body)


# Small lives for the scenery: the game makes the birds hop, the fireflies bob and the owl turn
# to watch the knight (its picture faces right; the game mirrors it).
def prop_bird():
    """40x32, feet at the bottom centre: a round songbird facing right."""
    w, h = 40, 32
    body = line(17, 26, 15, 31, INK, 2) + line(23, 26, 25, 31, INK, 2)
    body += path("M4,14 L12,10 L10,18 Z", "#7a4a2c", sw=1.8)  # tail
    body += ellipse(19, 18, 11, 9, "#b5673a", sw=2)
    body += ellipse(20, 21, 7, 5, PARCH, stroke=None)  # breast
    body += circle(28, 11, 6.5, "#b5673a", sw=2)
    body += poly([(33, 10), (39, 12), (33, 14)], GOLD, sw=1.4)
    body += circle(29.5, 9.5, 1.6, INK, stroke=None)
    body += path("M12,15 Q18,11 24,16", "none", stroke="#7a4a2c", sw=2)  # wing
    return svg(w, h, body)


def prop_firefly():
    """40x40, pivot centre: a glowing mote for the dark of the cave."""
    defs = rad("fly", 20, 20, 20, [(0, "#ffffff", 1), (0.2, "#fffbd0", 1), (0.45, "#e8f27a", 0.55),
                                   (1, "#c8e040", 0)])
    return svg(40, 40, circle(20, 20, 20, "url(#fly)", stroke=None), defs)


def prop_butterfly():
    """44x34, pivot centre: wings open, seen from the side a little."""
    w, h = 44, 34
    body = path("M22,16 C14,2 2,2 4,12 C5,18 14,20 22,18 Z", "#e07a3a", sw=2)
    body += path("M22,18 C12,20 6,28 12,31 C17,33 21,26 22,20 Z", "#f0b04a", sw=2)
    body += path("M22,16 C30,4 40,4 40,12 C40,18 31,20 22,18 Z", "#e07a3a", sw=2, extra=' opacity="0.85"')
    body += circle(10, 11, 2.4, PARCH_HI, stroke=None) + circle(34, 11, 2.2, PARCH_HI, stroke=None, extra=' opacity="0.85"')
    body += line(22, 10, 22, 24, INK, 3)
    body += path("M22,10 Q19,4 16,3", "none", stroke=INK, sw=1.4) + path("M22,10 Q25,4 28,3", "none", stroke=INK, sw=1.4)
    return svg(w, h, body)


def prop_owl():
    """60x76, feet at the bottom centre, facing right."""
    w, h = 60, 76
    defs = vgrad("owl", 6, 70, "#8a6a4a", "#5a4030")
    body = path("M14,70 C6,50 8,22 20,12 L24,4 L30,12 L36,12 L42,4 L46,14 C56,26 56,52 48,70 Z", "url(#owl)")
    body += path("M20,66 C14,52 16,38 24,32 L24,66 Z", "#6e5038", stroke=None, extra=' opacity="0.8"')  # wing
    body += ellipse(38, 50, 9, 14, "#c8a878", stroke=None)  # breast
    for y in (42, 50, 58):
        body += path(f"M33,{y} Q38,{y + 3} 43,{y}", "none", stroke="#8a6a4a", sw=1.6)
    body += circle(31, 24, 8, PARCH_HI, sw=2) + circle(45, 24, 8, PARCH_HI, sw=2)  # eyes, turned our way
    body += circle(33, 24, 4, GOLD, sw=1.2) + circle(47, 24, 4, GOLD, sw=1.2)
    body += circle(34, 24, 2, INK, stroke=None) + circle(48, 24, 2, INK, stroke=None)
    body += poly([(38, 30), (44, 31), (39, 36)], GOLD_DK, sw=1.4)  # beak
    body += line(24, 70, 24, 75, GOLD_DK, 3) + line(38, 70, 38, 75, GOLD_DK, 3)
    return svg(w, h, body, defs)


def prop_sprites():
    files = {f"prop_sign_{n}": prop_sign(n) for n in range(1, 6)}
    files.update(prop_bird=prop_bird(), prop_firefly=prop_firefly(), prop_butterfly=prop_butterfly(),
                 prop_owl=prop_owl())
    files.update(prop_bush=prop_bush(), prop_pine=prop_pine(), prop_pillar=prop_pillar(),
                 prop_mushrooms=prop_mushrooms(), prop_dead_tree=prop_dead_tree())
    return files


# ---------------------------------------------------------------- pick-ups and feedback
def item_coin():
    # 48x48, pivot centre: a gold coin seen a little from the side, a crown stamped on it.
    defs = rad("coinface", 20, 18, 24, [(0, GOLD_HI), (0.65, GOLD), (1, GOLD_DK)])
    b = ellipse(26, 25, 17, 19, GOLD_DK, sw=2.5)
    b += ellipse(23, 24, 16, 19, "url(#coinface)", sw=2.5)
    b += ellipse(23, 24, 11, 13.5, "none", stroke=GOLD_DK, sw=1.8)
    b += poly([(16, 29), (16, 19), (20, 23), (23, 17), (26, 23), (30, 19), (30, 29)], GOLD_HI, stroke=GOLD_DK, sw=1.6)
    b += path("M13,16 Q16,9 23,8", "none", stroke=PARCH_HI, sw=2.5, extra=' opacity="0.8"')
    return svg(48, 48, b, defs)


def item_coin_pouch():
    # 64x64, pivot centre: a leather purse tied with a cord, coins showing at its mouth.
    defs = rad("pouch", 28, 36, 30, [(0, LEATHER_HI), (1, LEATHER)])
    b = path("M14,56 Q4,38 20,26 L44,26 Q60,38 50,56 Q32,64 14,56 Z", "url(#pouch)", sw=2.5)
    b += ellipse(24, 22, 7, 6, GOLD, stroke=GOLD_DK, sw=1.8) + ellipse(38, 21, 7, 6, GOLD_HI, stroke=GOLD_DK, sw=1.8)
    b += path("M18,27 Q32,33 46,27", "none", stroke=PARCH_DK, sw=3.5)
    b += circle(32, 31, 3, PARCH_DK, sw=1.5)
    b += path("M18,44 Q20,36 27,33", "none", stroke=LEATHER_HI, sw=2.5, extra=' opacity="0.9"')
    return svg(64, 64, b, defs)


def item_potion():
    # 48x64, pivot centre: a round flask of red draught with a cork.
    defs = rad("draught", 20, 40, 20, [(0, RED_HI), (0.7, RED), (1, RED_DK)])
    b = rect(19, 6, 10, 8, WOOD_HI, sw=2, rx=2)
    b += path("M18,14 L30,14 L30,24 Q42,30 42,42 Q42,58 24,58 Q6,58 6,42 Q6,30 18,24 Z", "#dfe9ee", sw=2.5)
    b += path("M9,40 Q24,34 39,40 Q40,55 24,55 Q8,55 9,40 Z", "url(#draught)", stroke=None)
    b += path("M12,36 Q13,29 19,27", "none", stroke="#ffffff", sw=2.5, extra=' opacity="0.8"')
    b += circle(30, 46, 2.2, RED_HI, stroke=None)
    return svg(48, 64, b, defs)


def item_heart():
    # 56x52, pivot centre: a red heart with a gold rim, for a larger life.
    defs = rad("heart", 20, 16, 30, [(0, RED_HI), (0.7, RED), (1, RED_DK)])
    d = "M28,48 Q6,32 5,18 Q5,5 16,5 Q24,5 28,13 Q32,5 40,5 Q51,5 51,18 Q50,32 28,48 Z"
    b = path(d, GOLD_DK, sw=6) + path(d, "url(#heart)", stroke=GOLD, sw=2.5)
    b += path("M11,17 Q12,10 18,10", "none", stroke=PARCH_HI, sw=3, extra=' opacity="0.85"')
    return svg(56, 52, b, defs)


def item_crystal():
    # 48x72, pivot centre: a blue crystal standing on its point, the ability's stone.
    defs = lin("crystal", 8, 8, 40, 64, [(0, "#d9f1ff"), (0.45, "#6fb8ef"), (1, "#2c5f9e")])
    b = poly([(24, 4), (42, 24), (24, 68), (6, 24)], "url(#crystal)", sw=2.5)
    b += poly([(24, 4), (30, 24), (24, 68), (18, 24)], "#9fd3f7", stroke="#2c5f9e", sw=1.4, extra=' opacity="0.9"')
    b += line(6, 24, 42, 24, "#2c5f9e", 1.4)
    b += poly([(13, 20), (20, 10), (19, 21)], "#ffffff", stroke=None, extra=' opacity="0.8"')
    return svg(48, 72, b, defs)


def particle_glow():
    # 24x24, pivot centre: a soft white spark; each emitter tints it.
    defs = rad("glow", 12, 12, 12, [(0, "#ffffff"), (0.45, "#ffffff", 0.85), (1, "#ffffff", 0)])
    return svg(24, 24, circle(12, 12, 12, "url(#glow)", stroke=None), defs)


# ---------------------------------------------------------------- cave enemies
# The trial cave's creatures, each facing right with its feet on the bottom edge (pivot bottom
# centre), in six poses: idle (two frames), move (two), tell (the attack announced), attack,
# hurt and death. 100 px per unit, like the knight.
CHITIN_HI = "#6f7fa8"
CHITIN = "#3d4866"
CHITIN_DK = "#232a3d"
TOAD_HI = "#b6d36a"
TOAD = "#7c9c3c"
TOAD_DK = "#4a6326"
GLOB_HI = "#f4ffd0"
GLOB = "#b8f05a"
GLOB_DK = "#5f9a1e"
WARN = "#ff6a3a"


def beetle(pose, step=0):
    """130x100: a horned cave beetle. Horns lowered and glowing in the tell, thrust out in the
    attack, a white flash when hurt, on its back when dead."""
    defs = (rad("shell", 52, 38, 60, [(0, CHITIN_HI), (0.6, CHITIN), (1, CHITIN_DK)])
            + rad("horn", 112, 55, 30, [(0, "#f1e6c8"), (1, "#a8946a")]))
    lean = {"idle": 0, "move": 0, "tell": -6, "attack": 8, "hurt": -3, "death": 0}[pose]
    bob = (step % 2) * 2
    b = ""
    if pose == "death":
        body = ellipse(62, 74, 46, 22, "url(#shell)")
        for i in range(3):
            x = 36 + i * 24
            body += path(f"M{x},60 L{x - 6},42 L{x + 4},34", "none", stroke=INK, sw=5)
        body += path("M100,78 Q120,72 124,84", "none", stroke="#c8b88e", sw=7)
        return svg(130, 100, body + ellipse(62, 96, 50, 4, INK, stroke=None, extra=' opacity="0.35"'), defs)
    # legs: three a side, stepping in the move frames
    for i in range(3):
        x = 30 + i * 28
        swing = (6 if (i + step) % 2 else -6) if pose == "move" else 0
        b += path(f"M{x},70 L{x - 8 + swing},86 L{x - 4 + swing},99", "none", stroke=INK, sw=6)
        b += path(f"M{x},70 L{x - 8 + swing},86 L{x - 4 + swing},99", "none", stroke=CHITIN_DK, sw=3)
    shell = path(f"M14,{76 - bob} Q10,{38 - bob} 52,{30 - bob} Q88,{26 - bob} 98,{58 - bob} "
                 f"L100,{78 - bob} Q56,{86 - bob} 14,{76 - bob} Z", "url(#shell)")
    shell += path(f"M56,{31 - bob} Q60,{56 - bob} 58,{80 - bob}", "none", stroke=CHITIN_DK, sw=2)
    shell += path(f"M26,{50 - bob} Q34,{38 - bob} 50,{36 - bob}", "none", stroke="#aab6d6", sw=3,
                  extra=' opacity="0.7"')
    head = ellipse(100, 66 - bob, 14, 12, CHITIN_DK)
    eye_c = WARN if pose in ("tell", "attack") else "#f2d45c"
    head += circle(106, 62 - bob, 3.2, eye_c, sw=1.2)
    reach = {"attack": 10, "tell": -4}.get(pose, 0)
    horn = path(f"M104,{60 - bob} Q{122 + reach},{48 - bob} {127 + reach},{30 - bob} "
                f"Q{121 + reach},{54 - bob} 108,{72 - bob} Z", "url(#horn)", sw=2.2)
    horn += path(f"M106,{70 - bob} Q{120 + reach},{70 - bob} {126 + reach},{62 - bob} "
                 f"Q{118 + reach},{78 - bob} 104,{76 - bob} Z", "url(#horn)", sw=2)
    if pose == "tell":
        horn += circle(124, 34 - bob, 7, WARN, stroke=None, extra=' opacity="0.55"')
    core = g(shell + head + horn, transform=f"rotate({lean} 60 80)")
    if pose == "hurt":
        core = g(core, opacity=0.75) + g(shell.replace("url(#shell)", "#ffffff"), transform=f"rotate({lean} 60 80)",
                                         opacity=0.45)
    shadow = ellipse(60, 97, 48, 4, INK, stroke=None, extra=' opacity="0.35"')
    return svg(130, 100, shadow + b + core, defs)


def horns_swipe():
    """140x80, pivot (20, 55): the rush of air and grit ahead of a charging beetle."""
    defs = lin("rush", 0, 0, 140, 0, [(0, "#ffffff", 0), (0.6, "#f1e6c8", 0.55), (1, "#ffffff", 0.9)])
    b = path("M20,40 Q80,22 136,38 Q92,40 20,58 Z", "url(#rush)", stroke=None)
    b += path("M30,62 Q84,50 132,56", "none", stroke="#f1e6c8", sw=3, extra=' opacity="0.6"')
    b += path("M40,30 Q90,16 128,26", "none", stroke="#ffffff", sw=2, extra=' opacity="0.5"')
    return svg(140, 80, b, defs)


def spitter(pose, step=0):
    """100x90: a squat cave toad that spits glowing globs from its throat sac."""
    defs = (rad("toad", 44, 40, 56, [(0, TOAD_HI), (0.6, TOAD), (1, TOAD_DK)])
            + rad("sac", 74, 60, 16, [(0, GLOB_HI), (1, GLOB)]))
    if pose == "death":
        b = ellipse(50, 80, 42, 10, "url(#toad)")
        b += path("M26,76 L34,70 M30,70 L30,78", "none", stroke=INK, sw=3)
        return svg(100, 90, b, defs)
    squash = {"idle": step * 2, "move": 3 - step * 5, "tell": -8, "attack": 6, "hurt": 4}[pose]
    top = 22 + squash
    b = ellipse(50, 87, 40, 3.5, INK, stroke=None, extra=' opacity="0.35"')
    b += path(f"M10,88 Q4,{top + 30} 30,{top + 6} Q52,{top - 6} 76,{top + 8} Q96,{top + 26} 90,88 Z", "url(#toad)")
    for x in (22, 40, 60):
        b += circle(x, top + 30, 4, TOAD_DK, stroke=None, extra=' opacity="0.6"')
    sac_r = {"tell": 15, "attack": 7}.get(pose, 10)
    b += circle(76, top + 44, sac_r, "url(#sac)", sw=2)
    b += ellipse(70, top + 6, 9, 8, "#f7f2c2") + circle(73, top + 6, 3.5, INK, stroke=None)
    mouth = "M80,{y} Q90,{y2} 96,{y}".format(y=top + 24, y2=top + 30 if pose != "attack" else top + 36)
    b += path(mouth, "none" if pose != "attack" else GLOB_DK, sw=2.5)
    b += path(f"M16,88 Q18,80 26,80 M84,88 Q84,80 78,80", "none", stroke=TOAD_DK, sw=3)
    if pose == "hurt":
        b = g(b, opacity=0.7) + ellipse(50, top + 36, 40, 28, "#ffffff", stroke=None, extra=' opacity="0.35"')
    return svg(100, 90, b, defs)


def spit_glob(deflected=False):
    """50x50, pivot centre: the toad's glob of glowing spit (the blade's look when sent back is a
    material tint in the game; this is the glob itself)."""
    hi, mid, dk = (GLOB_HI, GLOB, GLOB_DK)
    defs = rad("glob", 20, 20, 26, [(0, hi), (0.55, mid), (1, dk)])
    b = circle(25, 25, 20, "url(#glob)", stroke=INK, sw=2)
    b += circle(18, 18, 5, "#ffffff", stroke=None, extra=' opacity="0.8"')
    b += circle(33, 32, 3, dk, stroke=None, extra=' opacity="0.7"')
    return svg(50, 50, b, defs)


def warden(pose, step=0):
    """90x140: a stone warden, a squat hooded figure of grey rock with glowing eyes; its shield is
    a sprite of its own (the weapon's visual)."""
    defs = (rad("rock", 40, 60, 80, [(0, STONE_HI), (0.6, STONE), (1, STONE_DK)])
            + vgrad("hood", 10, 70, "#5b5f70", "#34374a"))
    if pose == "death":
        b = ""
        for i, (x, y, r) in enumerate([(24, 124, 16), (48, 128, 14), (66, 122, 12), (40, 110, 11)]):
            b += circle(x, y, r, "url(#rock)")
        return svg(90, 140, b, defs)
    lean = {"idle": 0, "move": 0, "tell": -8, "attack": 10, "hurt": -4}[pose]
    bob = (step % 2) * 2
    stride = (8 if step % 2 else -8) if pose == "move" else 0
    b = ellipse(45, 137, 34, 3.5, INK, stroke=None, extra=' opacity="0.35"')
    b += rect(22 + stride / 2, 104, 16, 34, STONE_DK, rx=5) + rect(52 - stride / 2, 104, 16, 34, STONE_DK, rx=5)
    body = path(f"M14,{110 - bob} Q10,{60 - bob} 26,{40 - bob} L64,{40 - bob} Q80,{60 - bob} 76,{110 - bob} Z",
                "url(#rock)")
    body += path(f"M24,{46 - bob} Q45,{2 - bob} 66,{46 - bob} Q45,{56 - bob} 24,{46 - bob} Z", "url(#hood)")
    eyes = WARN if pose in ("tell", "attack") else "#8fe3ff"
    body += circle(50, 36 - bob, 3.5, eyes, stroke=None) + circle(62, 36 - bob, 3.5, eyes, stroke=None)
    body += path(f"M22,{76 - bob} L68,{72 - bob}", "none", stroke=STONE_DK, sw=2)
    body += path(f"M30,{92 - bob} L60,{96 - bob}", "none", stroke=STONE_DK, sw=2)
    core = g(body, transform=f"rotate({lean} 45 120)")
    if pose == "hurt":
        core = g(core, opacity=0.7) + g(body.replace("url(#rock)", "#ffffff"), transform=f"rotate({lean} 45 120)",
                                        opacity=0.4)
    return svg(90, 140, b + core, defs)


def warden_shield():
    """50x120, pivot (10, 120): the warden's tall shield of banded iron, held on its front."""
    defs = vgrad("iron", 4, 116, STEEL_HI, STEEL_DK, STEEL_MID)
    b = path("M10,10 Q30,0 46,10 L46,96 Q30,120 10,96 Z", "url(#iron)", sw=2.8)
    for y in (30, 60, 88):
        b += path(f"M11,{y} L45,{y}", "none", stroke=STEEL_DK, sw=3)
    b += circle(28, 48, 6, GOLD, stroke=GOLD_DK, sw=2)
    b += path("M16,16 Q28,8 40,14", "none", stroke="#ffffff", sw=2.4, extra=' opacity="0.7"')
    return svg(50, 120, b, defs)


def knight_hurt_and_death():
    """The knight's hurt pose (thrown back, plume up) and its death pose (slumped to its knees)."""
    return {"knight_hurt": knight(bob=-3, back_leg=((34, 90), (22, 116)), front_leg=((46, 90), (52, 118)), plume=5,
                                  fall=True),
            "knight_death": knight(bob=14, back_leg=((34, 104), (20, 120)), front_leg=((46, 104), (62, 120)),
                                   plume=-4)}


def enemy_sprites():
    out = {}
    for kind, draw in (("beetle", beetle), ("spitter", spitter), ("warden", warden)):
        for pose in ("idle", "move"):
            for step in (0, 1):
                out[f"enemy_{kind}_{pose}_{step}"] = draw(pose, step)
        for pose in ("tell", "attack", "hurt", "death"):
            out[f"enemy_{kind}_{pose}"] = draw(pose)
    out["enemy_beetle_rush"] = horns_swipe()
    out["enemy_spit"] = spit_glob()
    out["enemy_warden_shield"] = warden_shield()
    out.update(knight_hurt_and_death())
    return out


# ---------------------------------------------------------------- the trial cave's own look
# Deep rock of cold blue-grey lit by pale crystals (tiles 100x100, pivot centre), its hazards,
# vines, the mantis that cuts, the wisp that conjures slabs, the peddler and his wares, and the
# reward at the end.
DEEP_HI = "#7d8aa3"
DEEP = "#4f5a70"
DEEP_DK = "#323a4b"
DEEP_DKR = "#1f2430"
CRYST_HI = "#e4fbff"
CRYST = "#8fe0f0"
CRYST_DK = "#3f8ea8"
VINE_HI = "#8fc458"
VINE = "#527e2e"
VINE_DK = "#2f4d1a"
THORN = "#d9cf9a"
MANTIS_HI = "#c6e07a"
MANTIS = "#8cae3e"
MANTIS_DK = "#52701f"
WISP_HI = "#fff7d6"
WISP = "#ffd37a"
WISP_DK = "#d98a2b"
MOLE_HI = "#9c8474"
MOLE = "#6f5a4c"
MOLE_DK = "#46372e"
CLOAK = "#5a3f7a"
CLOAK_DK = "#3a2750"
EMBER_HI = "#fff2c2"
EMBER = "#ff9a3c"
EMBER_DK = "#c2461b"


def cave_pebbles(seed, n, y0, y1, cols):
    out = ""
    for i in range(n):
        k = (seed * 97 + i * 53) % 1000
        x = 8 + (k * 7) % 84
        y = y0 + (k * 13) % max(1, y1 - y0)
        r = 2.5 + (k % 4)
        out += ellipse(x, y, r + 1.5, r, cols[i % len(cols)], stroke=None)
    return out


def tile_cave_fill():
    b = rect(0, 0, T, T, DEEP_DK, stroke=None)
    b += cave_pebbles(3, 9, 8, 92, (DEEP_DKR, DEEP, "#2a3140"))
    b += path("M8,30 Q30,40 52,28 Q70,20 92,34", "none", stroke=DEEP_DKR, sw=2)
    b += path("M12,74 Q34,64 60,76 Q78,84 96,70", "none", stroke=DEEP_DKR, sw=2)
    return svg(T, T, b)


def tile_cave_top():
    defs = vgrad("deeptop", 0, 40, DEEP_HI, DEEP_DK, DEEP)
    b = rect(0, 0, T, T, DEEP_DK, stroke=None)
    b += cave_pebbles(7, 6, 44, 94, (DEEP_DKR, DEEP, "#2a3140"))
    b += path("M0,0 L100,0 L100,26 Q84,34 70,26 Q52,36 34,26 Q18,34 0,26 Z", "url(#deeptop)", stroke=None)
    b += line(0, 1.5, 100, 1.5, DEEP_DKR, 3)
    # a crust of pale crystals along the top
    for x, h in ((14, 10), (38, 7), (63, 12), (86, 8)):
        b += poly([(x - 5, 3), (x, 3 + h), (x + 5, 3)], CRYST, stroke=CRYST_DK, sw=1.2)
    return svg(T, T, b, defs)


def tile_cave_wall():
    defs = vgrad("deepwall", 0, 100, DEEP, DEEP_DK)
    b = rect(0, 0, T, T, DEEP_DKR, stroke=None)
    for row, y in enumerate((0, 50)):
        off = 0 if row == 0 else -30
        for x in range(off, T, 60):
            b += rect(x + 3, y + 3, 54, 44, "url(#deepwall)", stroke=DEEP_DKR, sw=2, rx=7)
            b += path(f"M{x + 10},{y + 12} L{x + 30},{y + 10}", "none", stroke=DEEP_HI, sw=2, extra=' opacity="0.5"')
    return svg(T, T, b, defs)


def hazard_spikes():
    """100x50, pivot bottom centre: a row of rusty iron spikes one tile wide."""
    defs = vgrad("spike", 0, 50, "#e8e2d4", "#6f5a4a", "#a89a88")
    b = rect(0, 40, 100, 10, "#4a3a30", sw=2)
    for x in range(0, 100, 20):
        b += poly([(x + 1, 42), (x + 10, 2), (x + 19, 42)], "url(#spike)", sw=2)
        b += line(x + 10, 6, x + 7, 36, "#ffffff", 1.5, extra=' opacity="0.6"')
    return svg(100, 50, b, defs)


def hazard_fire(frame):
    """100x90, pivot bottom centre: a vent of fire in the rock, two frames of flicker."""
    defs = (rad("ventglow", 50, 80, 60, [(0, FIRE_HI, 0.7), (0.5, FIRE, 0.3), (1, FIRE_DK, 0)])
            + vgrad("ventfire", 10, 90, FIRE_HI, FIRE_DK, FIRE))
    b = ellipse(50, 80, 60, 30, "url(#ventglow)", stroke=None)
    sway = 6 if frame else -6
    for x, h in ((20, 48), (50, 70), (80, 52)):
        top = 88 - h
        b += path(f"M{x - 14},88 Q{x - 16},{top + 30} {x + sway / 2},{top} Q{x + 4},{top + 22} {x + 14},88 Z",
                  "url(#ventfire)", stroke=FIRE_DK, sw=1.8)
        b += path(f"M{x - 6},88 Q{x - 6},{top + 40} {x + sway / 3},{top + 20} Q{x + 4},{top + 44} {x + 6},88 Z",
                  FIRE_HI, stroke=None)
    b += rect(0, 84, 100, 6, "#2a1c16", stroke=None)
    return svg(100, 90, b, defs)


def vine_curtain():
    """100x100, pivot centre: hanging vines thick with thorns, laid one above another."""
    b = ""
    for i, x in enumerate((16, 38, 60, 84)):
        w = 5 if i % 2 else 6
        b += path(f"M{x},0 Q{x + 8},25 {x},50 Q{x - 8},75 {x},100", "none", stroke=VINE_DK, sw=w + 3)
        b += path(f"M{x},0 Q{x + 8},25 {x},50 Q{x - 8},75 {x},100", "none", stroke=VINE, sw=w)
        for y in (18, 46, 78):
            yy = y + (i * 7) % 12
            b += poly([(x + 2, yy), (x + 11, yy - 4), (x + 3, yy + 4)], THORN, stroke=INK, sw=1)
            b += ellipse(x - 7, yy + 10, 6, 3, VINE_HI, stroke=VINE_DK, sw=1.2)
    return svg(100, 100, b)


def vine_stump():
    """100x30, pivot bottom centre: the cut ends a severed curtain leaves in the rock."""
    b = ""
    for x in (16, 38, 60, 84):
        b += path(f"M{x - 4},0 L{x + 4},0 L{x + 2},24 L{x - 3},18 Z", VINE, stroke=VINE_DK, sw=2)
    return svg(100, 30, b)


def mantis(pose, step=0):
    """110x130: a tall cave mantis with a sickle arm that cuts; the sickle is raised and glowing
    in the tell, swept through in the attack."""
    defs = rad("mantis", 50, 60, 70, [(0, MANTIS_HI), (0.6, MANTIS), (1, MANTIS_DK)])
    if pose == "death":
        b = ellipse(55, 118, 44, 10, "url(#mantis)")
        b += path("M30,112 L18,96 M80,112 L94,98", "none", stroke=MANTIS_DK, sw=4)
        return svg(110, 130, b, defs)
    bob = (step % 2) * 2
    lean = {"idle": 0, "move": 4, "tell": -10, "attack": 14, "hurt": -6}[pose]
    b = ellipse(55, 127, 34, 3.5, INK, stroke=None, extra=' opacity="0.35"')
    for i, x in enumerate((36, 50, 64)):
        swing = (6 if (i + step) % 2 else -6) if pose == "move" else 0
        b += path(f"M{x},96 L{x - 10 + swing},112 L{x - 6 + swing},129", "none", stroke=MANTIS_DK, sw=4)
    body = ellipse(48, 92 - bob, 26, 12, "url(#mantis)")
    body += path(f"M60,{88 - bob} Q70,{60 - bob} 72,{42 - bob}", "none", stroke=INK, sw=13)
    body += path(f"M60,{88 - bob} Q70,{60 - bob} 72,{42 - bob}", "none", stroke=MANTIS, sw=8)
    body += path(f"M64,{40 - bob} L88,{28 - bob} L80,{48 - bob} Z", "url(#mantis)", sw=2)
    eye = WARN if pose in ("tell", "attack") else "#fff4a0"
    body += circle(80, 34 - bob, 4, eye, sw=1.2)
    body += path(f"M70,{30 - bob} Q66,{14 - bob} 56,{8 - bob}", "none", stroke=MANTIS_DK, sw=2)
    arm = {"tell": -70, "attack": 40}.get(pose, -20)
    sickle = path("M0,0 L26,0 Q46,2 52,22 Q40,10 26,10 L0,8 Z", THORN, sw=2)
    body += g(path("M0,0 L22,0", "none", stroke=MANTIS_DK, sw=7) + g(sickle, transform="translate(18,-4)"),
              transform=f"translate(68,{56 - bob}) rotate({arm})")
    if pose == "tell":
        body += circle(96, 14 - bob, 9, WARN, stroke=None, extra=' opacity="0.5"')
    core = g(body, transform=f"rotate({lean} 50 110)")
    if pose == "hurt":
        core = g(core, opacity=0.7) + g(body.replace("url(#mantis)", "#ffffff"), opacity=0.4)
    return svg(110, 130, b + core, defs)


def mantis_slash():
    """150x110, pivot (10, 60): the arc a sickle cuts through the air."""
    defs = lin("slash", 0, 0, 150, 0, [(0, "#ffffff", 0), (0.5, CRYST_HI, 0.6), (1, "#ffffff", 0.95)])
    b = path("M10,100 Q90,110 140,40 Q120,4 70,4 Q120,20 118,50 Q100,92 10,84 Z", "url(#slash)", stroke=None)
    b += path("M20,94 Q96,98 130,44", "none", stroke="#ffffff", sw=2.5, extra=' opacity="0.7"')
    return svg(150, 110, b, defs)


def wisp(pose, step=0):
    """90x100, pivot bottom centre: a floating lantern wisp of warm light that draws slabs in the
    air with its tail; brighter in the tell, flared in the attack."""
    glow = {"tell": 46, "attack": 50}.get(pose, 38)
    defs = (rad("wisp", 45, 48, glow, [(0, WISP_HI, 0.95), (0.45, WISP, 0.6), (1, WISP_DK, 0)])
            + rad("wispcore", 45, 46, 18, [(0, "#ffffff"), (1, WISP)]))
    if pose == "death":
        b = circle(45, 80, 14, "url(#wisp)", stroke=None)
        return svg(90, 100, b, defs)
    bob = (step % 2) * 3
    b = circle(45, 48 - bob, glow, "url(#wisp)", stroke=None)
    b += path(f"M34,{62 - bob} Q30,{84 - bob} 44,{96 - bob} Q40,{80 - bob} 52,{64 - bob} Z", WISP, stroke=WISP_DK, sw=1.5)
    b += circle(45, 46 - bob, 17, "url(#wispcore)", stroke=WISP_DK, sw=2)
    eye = WARN if pose in ("tell", "attack") else INK
    b += circle(40, 44 - bob, 3, eye, stroke=None) + circle(52, 44 - bob, 3, eye, stroke=None)
    if pose == "hurt":
        b = g(b, opacity=0.6)
    return svg(90, 100, b, defs)


def stroke_platform():
    """200x100, pivot bottom centre: a block of light the wisp draws, solid while it glows."""
    defs = (vgrad("slab", 0, 100, WISP_HI, WISP_DK, WISP)
            + rad("slabglow", 100, 50, 120, [(0, WISP_HI, 0.45), (1, WISP, 0)]))
    b = rect(0, 0, 200, 100, "url(#slabglow)", stroke=None)
    b += rect(5, 5, 190, 92, "url(#slab)", stroke=WISP_DK, sw=3, rx=12)
    b += path("M20,16 Q100,8 180,16", "none", stroke="#ffffff", sw=3, extra=' opacity="0.85"')
    for x, y in ((46, 50), (100, 64), (150, 44), (70, 80), (130, 82)):
        b += circle(x, y, 4, WISP_HI, stroke=None, extra=' opacity="0.7"')
    b += path("M30,60 Q60,40 96,58 Q130,76 170,54", "none", stroke=WISP_HI, sw=2.5, extra=' opacity="0.6"')
    return svg(200, 100, b, defs)


def merchant(frame):
    """130x140, pivot bottom centre: the peddler, a mole in a violet cloak with a lantern and a
    heavy pack, blinking in the second frame."""
    defs = (rad("mole", 64, 60, 60, [(0, MOLE_HI), (0.6, MOLE), (1, MOLE_DK)])
            + vgrad("cloak", 60, 140, CLOAK, CLOAK_DK)
            + rad("lamp", 104, 74, 24, [(0, FIRE_HI, 0.9), (1, FIRE, 0)]))
    b = ellipse(64, 137, 44, 4, INK, stroke=None, extra=' opacity="0.35"')
    b += rect(12, 54, 40, 56, LEATHER, rx=10) + line(18, 70, 46, 70, LEATHER_HI, 3)
    b += path("M30,138 Q22,96 40,70 L88,70 Q104,96 96,138 Z", "url(#cloak)")
    b += ellipse(64, 52, 30, 26, "url(#mole)")
    b += ellipse(88, 60, 10, 7, "#e9a0a0", sw=2)
    if frame == 0:
        b += path("M66,44 Q70,40 74,44", "none", stroke=INK, sw=3) + circle(70, 46, 2.5, INK, stroke=None)
    else:
        b += path("M66,46 L74,46", "none", stroke=INK, sw=3)
    b += path("M40,36 Q64,14 90,34 Q66,26 40,36 Z", CLOAK_DK, sw=2)
    b += line(96, 90, 104, 66, INK, 3) + circle(104, 74, 22, "url(#lamp)", stroke=None)
    b += rect(98, 66, 12, 16, GOLD, stroke=GOLD_DK, sw=2, rx=3)
    b += path("M78,88 Q86,96 96,90", "none", stroke=MOLE_DK, sw=6)
    return svg(130, 140, b, defs)


def shop_stall():
    """220x120, pivot bottom centre: the peddler's trestle with a cloth, where his ware lies."""
    b = rect(10, 50, 200, 14, WOOD, rx=4) + rect(24, 62, 12, 58, WOOD_DK) + rect(184, 62, 12, 58, WOOD_DK)
    b += path("M14,56 L206,56 L196,88 Q110,96 24,88 Z", CLOAK, stroke=CLOAK_DK, sw=2)
    for x in range(34, 190, 26):
        b += circle(x, 86, 3, GOLD, stroke=None)
    return svg(220, 120, b)


def sold_out_plate():
    """220x60, pivot centre: the board the peddler hangs where a ware sold out."""
    b = rect(6, 6, 208, 48, WOOD, stroke=WOOD_DK, sw=3, rx=8)
    b += line(20, 14, 200, 14, WOOD_HI, 2.5, extra=' opacity="0.6"')
    b += circle(18, 30, 4, STEEL_DK, stroke=None) + circle(202, 30, 4, STEEL_DK, stroke=None)
    return svg(220, 60, b)


def item_whetstone():
    """64x40, pivot centre: a grey whetstone with an oiled shine, for a keener edge."""
    defs = vgrad("whet", 8, 34, STONE_HI, STONE_DK, STONE)
    b = path("M6,26 Q8,10 28,8 L58,10 Q60,26 42,32 L12,34 Z", "url(#whet)", sw=2.5)
    b += path("M14,16 Q30,12 50,14", "none", stroke="#ffffff", sw=2.5, extra=' opacity="0.7"')
    b += circle(46, 22, 2.5, CRYST, stroke=None)
    return svg(64, 40, b, defs)


def item_ember():
    """60x60, pivot centre: the ember of the deep, the cave's reward: a coal that never cools."""
    defs = (rad("ember", 30, 30, 30, [(0, EMBER_HI), (0.45, EMBER), (1, EMBER_DK, 0)])
            + rad("embercore", 28, 28, 12, [(0, "#ffffff"), (1, EMBER_HI)]))
    b = circle(30, 30, 30, "url(#ember)", stroke=None)
    b += poly([(30, 10), (44, 30), (30, 50), (16, 30)], EMBER, stroke=EMBER_DK, sw=2)
    b += circle(29, 29, 8, "url(#embercore)", stroke=None)
    return svg(60, 60, b, defs)


def reward_pedestal():
    """120x110, pivot bottom centre: the old altar the ember rests on."""
    defs = vgrad("altar", 0, 110, DEEP_HI, DEEP_DKR, DEEP)
    b = path("M20,108 L28,40 L92,40 L100,108 Z", "url(#altar)")
    b += rect(10, 28, 100, 14, DEEP_HI, stroke=DEEP_DKR, sw=2.5, rx=4)
    for y in (60, 84):
        b += line(30, y, 90, y, DEEP_DKR, 2)
    b += path("M52,52 L60,44 L68,52 L60,60 Z", CRYST, stroke=CRYST_DK, sw=1.5)
    return svg(120, 110, b, defs)


def prop_crystal():
    """70x90, pivot bottom centre: a cluster of pale crystals that lights the rock round it."""
    defs = (rad("crystglow", 35, 60, 40, [(0, CRYST_HI, 0.55), (1, CRYST, 0)])
            + lin("cryst", 0, 0, 70, 90, [(0, CRYST_HI), (0.5, CRYST), (1, CRYST_DK)]))
    b = circle(35, 60, 40, "url(#crystglow)", stroke=None)
    for x, h, lean in ((22, 50, -12), (36, 76, 0), (50, 44, 14)):
        b += g(poly([(x - 7, 90), (x - 6, 90 - h * 0.8), (x, 90 - h), (x + 6, 90 - h * 0.8), (x + 7, 90)],
                    "url(#cryst)", stroke=CRYST_DK, sw=1.8), transform=f"rotate({lean} {x} 90)")
    return svg(70, 90, b, defs)


def cave_deep_backdrop():
    w, h = 1920, 1080
    defs = (vgrad("deepcave", 0, h, "#27304a", "#0d1018", "#171c2a")
            + rad("deepglow", 960, 700, 700, [(0, "#3a5a78", 0.35), (1, "#3a5a78", 0)]))
    b = rect(0, 0, w, h, "url(#deepcave)", stroke=None)
    b += rect(0, 0, w, h, "url(#deepglow)", stroke=None)
    for i, (x, r) in enumerate(((180, 170), (560, 220), (980, 160), (1340, 240), (1760, 190))):
        b += ellipse(x, 660 + (i % 2) * 70, r * 1.6, r, "#1c2233", stroke=None)
    for x in range(40, w, 120):
        d = 70 + (x * 41) % 140
        b += poly([(x - 30, 0), (x + 30, 0), (x + 6, d)], "#121622", stroke=None)
    for x, y in ((240, 380), (700, 250), (1130, 420), (1500, 300), (1800, 460), (420, 540)):
        b += circle(x, y, 5, CRYST, stroke=None, extra=' opacity="0.4"')
        b += circle(x, y, 16, CRYST, stroke=None, extra=' opacity="0.08"')
    return svg(w, h, b, defs)


def cave_sprites():
    out = {"tile_cave_top": tile_cave_top(), "tile_cave_fill": tile_cave_fill(), "tile_cave_wall": tile_cave_wall(),
           "hazard_spikes": hazard_spikes(), "hazard_fire_0": hazard_fire(0), "hazard_fire_1": hazard_fire(1),
           "vine_curtain": vine_curtain(), "vine_stump": vine_stump(),
           "enemy_mantis_slash": mantis_slash(), "stroke_platform": stroke_platform(),
           "merchant_0": merchant(0), "merchant_1": merchant(1), "shop_stall": shop_stall(),
           "sold_out_plate": sold_out_plate(), "item_whetstone": item_whetstone(), "item_ember": item_ember(),
           "reward_pedestal": reward_pedestal(), "prop_crystal": prop_crystal(),
           "cave_deep_backdrop": cave_deep_backdrop()}
    for kind, draw in (("mantis", mantis), ("wisp", wisp)):
        for pose in ("idle", "move"):
            for step in (0, 1):
                out[f"enemy_{kind}_{pose}_{step}"] = draw(pose, step)
        for pose in ("tell", "attack", "hurt", "death"):
            out[f"enemy_{kind}_{pose}"] = draw(pose)
    return out


def pickup_sprites():
    return {"item_coin": item_coin(), "item_coin_pouch": item_coin_pouch(), "item_potion": item_potion(),
            "item_heart": item_heart(), "item_crystal": item_crystal(), "particle_glow": particle_glow()}


# ---------------------------------------------------------------- main
def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")
    os.makedirs(out_dir, exist_ok=True)
    files = {}
    files.update(knight_frames())
    for f in range(5):
        files[f"sword_form_{f}"] = sword(f)
    files["tile_ground_top"] = tile_ground_top()
    files["tile_ground_fill"] = tile_ground_fill()
    files["tile_ground_edge"] = tile_ground_edge()
    files["tile_ground_top_edge"] = tile_ground_top_edge()
    files["tile_wall_brick"] = tile_wall_brick()
    files["tile_platform_oneway"] = tile_platform()
    files["tile_step_block"] = tile_step_block()
    files["checkpoint_unlit"] = checkpoint(False)
    files["checkpoint_lit"] = checkpoint(True)
    files["checkpoint_flame"] = checkpoint_flame()
    files["checkpoint_flash"] = checkpoint_flash()
    files["cave_mouth"] = cave_mouth()
    files["cave_backdrop"] = cave_backdrop()
    files["ui_panel"] = ui_panel()
    files["ui_button_normal"] = ui_button(False)
    files["ui_button_pressed"] = ui_button(True)
    files.update(ui_icons())
    files["bg_sky"] = bg_sky()
    files["bg_mountains"] = bg_mountains()
    files["bg_ridge_far"] = bg_ridge_far()
    files["bg_hills_near"] = bg_hills_near()
    files["title_logo"] = title_logo()
    files["app_icon"] = app_icon()
    files["dragon_sleep"] = dragon(False)
    files["dragon_awake"] = dragon(True)
    files["fire_breath"] = fire_breath()
    files["dragon_body"] = dragon_body()
    files["dragon_neck"] = dragon_neck()
    for mood in ("asleep", "awake", "talk"):
        files[f"dragon_head_{mood}"] = dragon_head(mood)
    files["dragon_eye"] = dragon_eye()
    for i in range(5):
        files[f"fire_{i}"] = fire_frame(i)
    files["speech_bubble"] = speech_bubble()
    files["prompt_plate"] = prompt_plate()
    for i in range(2):
        files[f"blacksmith_{i}"] = blacksmith(i)
    for kind in ("stage", "time", "extra"):
        files[f"medal_{kind}"] = medal(kind)
    files.update(confetti_pieces())
    files.update(prop_sprites())
    files.update(pickup_sprites())
    files.update(enemy_sprites())
    files.update(cave_sprites())
    files["trophy"] = trophy()
    for name, text in files.items():
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as fh:
            fh.write(text)
    print(f"wrote {len(files)} SVGs to {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
