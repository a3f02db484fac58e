#!/usr/bin/env python3
"""Writes tests/replays/plans/full_run.plan from the crossings' plans: the title, then each round
(the stages up to the dragon's, crossed with that round's blade) and the dragon. Run from the
repository root; then record the replay (see tests/game/flow/replay_test.cpp)."""
import re
out = ["# full run, within 290 s (the goal is 180: the lines are not yet fast enough)", "# The title, then each round: the stages up to the dragon's with that round's blade, the dragon.",
       "wait 1.2", "down Space", "wait 0.05", "up Space", "wait 0.5"]
# Crossings that wheel along here, where the knight comes in otherwise than in their own replay.
WHEEL = {(0, 1), (2, 2)}
for a in range(5):
    for s in range(a + 1):
        lines = [l for l in open(f"tests/replays/plans/stage{s}_form{a}.plan").read().splitlines()
                 if l.strip() and not l.startswith("#")]
        if (s, a) in WHEEL:
            lines = ["down D", "down RightArrow", f"until x {30 * s + 27} max 25", "up RightArrow"]
        out.append(f"# round {a}: stage {s}")
        i = next((k for k, l in enumerate(lines) if l.startswith("until x 8.3")), None) if s == 0 else None
        if i is not None:
            # After the gap's vault, a knight that fell short climbs out of the pit; one that
            # made it walks on to the wall, where the next move waits anyway.
            lines[i] = lines[i].replace("until", "perhaps", 1)
            lines[i + 1:i + 1] = ["up RightArrow", "perhaps x 7 y -0.5 max 0.1", "down D", "perhaps blocked max 2",
                                  "down RightArrow", "perhaps x 8.1 y -0.05 max 4", "up RightArrow"]
        out += lines
    out += [f"# round {a}: the dragon", "down D", "until blocked max 8", "up D", "down RightArrow",
            "until complete max 3", "up RightArrow"]
    # Back at the start, the blade stands upright: laid down behind, as a crossing begins.
    out += ([f"until stage {a + 1} max 12", "wait 1.5", "down LeftArrow", "until behind max 1.5", "up LeftArrow",
             "wait 1"] if a < 4 else ["until ended max 10", "wait 1"])
open("tests/replays/plans/full_run.plan", "w").write("\n".join(out) + "\n")
