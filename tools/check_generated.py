#!/usr/bin/env python3
"""Checks that committed generated assets are what their tools make now.

    python3 tools/check_generated.py sprites
    python3 tools/check_generated.py sounds --synth build/test/tools/sfx/sfx_synth

sprites runs tools/art/gen_sprites.py, sounds runs sfx_synth, each into a scratch folder, and
compares what they make with assets/ byte for byte: every file they make must be committed as
made, and every committed file of their kind (.svg sprites; .wav sounds and music) must be one
they make. Names each file that differs and exits 1; after changing a tool, run it into assets/
(python3 tools/art/gen_sprites.py, sfx_synth --out assets) and commit what it writes.
"""

import argparse
import filecmp
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"


def compare(made_dir, committed_dir, suffix, remake):
    """Faults between the files of `suffix` made into made_dir and those in committed_dir."""
    made = {p.name for p in made_dir.glob("*" + suffix)}
    committed = {p.name for p in committed_dir.glob("*" + suffix)}
    where = committed_dir.relative_to(ROOT)
    faults = []
    for name in sorted(made - committed):
        faults.append(f"{where}/{name}: made by {remake} but not committed")
    for name in sorted(committed - made):
        faults.append(f"{where}/{name}: committed but {remake} no longer makes it")
    for name in sorted(made & committed):
        if not filecmp.cmp(made_dir / name, committed_dir / name, shallow=False):
            faults.append(f"{where}/{name}: not what {remake} makes now")
    return faults


def main():
    parser = argparse.ArgumentParser(description="Checks that generated assets are up to date.")
    parser.add_argument("kind", choices=["sprites", "sounds"])
    parser.add_argument("--synth", help="the sfx_synth executable (for sounds)")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="hk_generated_") as scratch:
        out = Path(scratch)
        if args.kind == "sprites":
            remake = "tools/art/gen_sprites.py"
            run = [sys.executable, str(ROOT / remake), str(out)]
            pairs = [(out, ASSETS / "sprites", ".svg")]
        else:
            if not args.synth:
                parser.error("sounds needs --synth")
            remake = "sfx_synth"
            run = [args.synth, "--out", str(out)]
            pairs = [(out / "sounds", ASSETS / "sounds", ".wav"), (out / "music", ASSETS / "music", ".wav")]
        done = subprocess.run(run, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            print(f"{remake} failed:\n{done.stderr}", file=sys.stderr)
            return 1
        faults = [f for made, committed, suffix in pairs for f in compare(made, committed, suffix, remake)]
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
