#!/usr/bin/env python3
"""Writes tests/replays/plans/full_run.plan from the crossings' plans: the title, then each round
(the stages up to the dragon's, crossed with that round's blade) and the dragon. Run from the
repository root; then record the replay (see tests/game/flow/replay_test.cpp)."""
import re
out = ["# full run", "# The title, then each round: the stages up to the dragon's with that round's blade, the dragon.",
       "wait 1.2", "down Space", "wait 0.05", "up Space", "wait 0.5"]
for a in range(5):
    for s in range(a + 1):
        lines = [l for l in open(f"tests/replays/plans/stage{s}_form{a}.plan").read().splitlines()
                 if l.strip() and not l.startswith("#")]
        out.append(f"# round {a}: stage {s}")
        out += lines
    out += [f"# round {a}: the dragon", "down D", "until blocked max 8", "up D", "down RightArrow",
            "until complete max 3", "up RightArrow"]
    out += [f"until stage {a + 1} max 12", "wait 1.5"] if a < 4 else ["until ended max 10", "wait 1"]
open("tests/replays/plans/full_run.plan", "w").write("\n".join(out) + "\n")
