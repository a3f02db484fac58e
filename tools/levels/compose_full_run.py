#!/usr/bin/env python3
"""Writes tests/replays/plans/full_run.plan: the title, then the five rounds (plans/rounds/
round<N>.plan: from the start with that round's blade over the open stages into the dragon),
each after the fade that brings the knight back to the start. Run from the repository root;
then record the replay (see tests/game/flow/replay_test.cpp). The header's time is the limit
the replay test holds the run to."""
import argparse

LIMIT = 180
ROUNDS = 5
args = argparse.ArgumentParser(description=__doc__)
args.add_argument("--from-round", type=int, default=0, metavar="N",
                  help="for tuning round N: put the knight before the dragon in the rounds before it "
                       "(the replay recorded then does not replay: never commit that plan)")
FROM = args.parse_args().from_round
out = [f"# full run, within {LIMIT} s",
       "# Written by tools/levels/compose_full_run.py from plans/rounds/; edit those, not this.",
       "wait 1.2", "down Space", "wait 0.05", "up Space"]
for a in range(ROUNDS):
    if a > 0:
        # On the physics steps' beat (five to six frames), so a round plays as it was tuned.
        out += [f"until stage {a} max 12", "until control max 3", "align 6"]
    out += [f"mark round {a}"]
    if a < FROM:
        # Just past the stage's end, before the greeting: only the dragon's part is played.
        out += [f"teleport {30 * (a + 1) - 3.5} 0.05", "down D", "until blocked max 8", "up D",
                "down RightArrow", "until complete max 3", "up RightArrow"]
        continue
    out += [l for l in open(f"tests/replays/plans/rounds/round{a}.plan").read().splitlines()
            if l.strip() and not l.startswith("#")]
out += ["mark end", "until ended max 10", "wait 1"]
open("tests/replays/plans/full_run.plan", "w").write("\n".join(out) + "\n")
if FROM:
    print(f"full_run.plan now skips rounds 0 to {FROM - 1}: for tuning only, compose it again before committing")
