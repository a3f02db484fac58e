#!/usr/bin/env python3
"""Makes the game's manual, one HTML page, from the README: the sections a player needs (how
to play, the options, speedrunning), without those about building from source and developing.
The build runs it; the page is installed in share/doc/hingeknight/ and the pause screen opens
it.

    make_manual.py --markdown PROGRAM --icon ICON.svg --version V README.md OUT.html

PROGRAM is Python-Markdown's command-line converter (Debian's python3-markdown: markdown_py)."""
import argparse
import html
import os
import re
import subprocess
import sys

# The README's sections for those who build the game, not for players.
LEFT_OUT = {"Set up and play (Debian 12)", "Install", "Tools", "For developers"}

STYLE = """
body { margin: 0; background: #2b1f1a; color: #2b1f1a; font: 17px/1.55 "DejaVu Sans", sans-serif; }
header { display: flex; align-items: center; gap: 18px; max-width: 880px; margin: 0 auto; padding: 22px 24px; }
header svg { width: 72px; height: 72px; flex: none; }
header h1 { margin: 0; color: #f7d77a; font-size: 2.2em; }
main { max-width: 880px; margin: 0 auto 32px; padding: 8px 32px 24px; background: #fbf1d6; border-radius: 10px; }
h2 { color: #7e2219; border-bottom: 2px solid #cdb27a; padding-bottom: 4px; margin-top: 1.6em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #cdb27a; padding: 4px 10px; text-align: left; }
th { background: #efdfb4; }
code { background: #efdfb4; padding: 0 3px; border-radius: 3px; font-size: 0.92em; }
pre { background: #efdfb4; padding: 10px 14px; overflow-x: auto; border-radius: 6px; }
pre code { padding: 0; }
footer { max-width: 880px; margin: 0 auto; padding: 0 24px 24px; color: #cdb27a; font-size: 0.9em; }
"""


def player_sections(readme):
    """The README without its title line and the sections in LEFT_OUT; the title."""
    lines = readme.splitlines()
    if not lines or not lines[0].startswith("# "):
        sys.exit("make_manual.py: the README must start with its title (\"# ...\")")
    title, kept, keep = lines[0][2:].strip(), [], True
    for line in lines[1:]:
        if line.startswith("## "):
            keep = line[3:].strip() not in LEFT_OUT
        if keep:
            kept.append(line)
    return title, "\n".join(kept) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--markdown", required=True)
    ap.add_argument("--icon", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("readme")
    ap.add_argument("out")
    a = ap.parse_args()
    with open(a.readme, encoding="utf-8") as f:
        title, text = player_sections(f.read())
    try:
        body = subprocess.run([a.markdown, "-q", "-e", "utf-8", "-o", "html", "-x", "tables", "-x", "toc"],
                              input=text, capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"make_manual.py: {a.markdown} failed: {e}")
    with open(a.icon, encoding="utf-8") as f:
        # Inline, so the page is whole wherever it is copied; the icon's own size is set by the style.
        icon = re.sub(r'\s(width|height)="[^"]*"', "", f.read().strip(), count=2)
    page = (f'<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            f'<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            f'<title>{html.escape(title)} manual</title>\n<style>{STYLE}</style>\n</head>\n<body>\n'
            f'<header>{icon}<h1>{html.escape(title)}</h1></header>\n<main>\n{body}</main>\n'
            f'<footer>{html.escape(title)} {html.escape(a.version)}</footer>\n</body>\n</html>\n')
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    with open(a.out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
