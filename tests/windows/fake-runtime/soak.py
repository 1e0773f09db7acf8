#!/usr/bin/python3
"""Starts Lumetra.exe under Wine on the fake runtime many times and counts what a person would meet.

usage: soak.py <Lumetra.exe> <EmbeddedBrowserWebView.dll> <wine prefix> <artifacts dir> [--starts N]

Each of the fake's switches for behaviours that differ between real runtimes or from run to run (V2, V3, T5,
T8, N5) is on in half the starts, a different half for each, so that they also meet in every combination.
A busy page (T8) stays busy for 8 s here rather than 40, below the program's 30 s before it asks the person:
the soak is about starting, and the 40 s page has a test of its own. Counts failed starts (an exit status
other than 0, or no hand-over), blank mains (the main window showed no page the moment the loading window
went, as the fake saw it, or its screenshot after the hand-over shows less than half of the page's colour where
main stands) and violations the fake logged (work done inside a runtime
handler that the threading model forbids). Exits 1 unless each count is 0.
"""

import argparse
import os
import random
import sys
from pathlib import Path

import fake_runtime_test as fake

SWITCHES = ("V2", "V3", "T5", "T8", "N5")


def switches_for(starts):
    """For each start, the switches on in it: each switch in exactly half the starts, its own half."""
    chosen = [[] for _ in range(starts)]
    for number, switch in enumerate(SWITCHES):
        for start in random.Random(number).sample(range(starts), starts // 2):
            chosen[start].append(switch)
    return chosen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("dll")
    parser.add_argument("prefix")
    parser.add_argument("artifacts")
    parser.add_argument("--starts", type=int, default=50)
    arguments = parser.parse_args()
    # Wine takes only absolute paths for its prefix, and the fake's log path is handed to the program.
    exe, dll, prefix, artifacts = (Path(path).resolve() for path in
                                   (arguments.exe, arguments.dll, arguments.prefix, arguments.artifacts))
    os.environ["LUMETRA_FAKE_RUNTIME_T8_BUSY_MS"] = "8000"
    failed, blank, violations = [], [], []
    for start, switches in enumerate(switches_for(arguments.starts)):
        folder = artifacts / f"start-{start:02}"
        run = fake.Run(exe, dll, prefix, folder, switches=tuple(switches))
        handed_over = bool(run.find("hand_over_seen"))
        share = fake.page_share(folder / "main-window.png")
        blank_at_hand_over = [event for event in run.find("loading_window_gone") if not event["main_shows_page"]]
        seen = run.find("violation")
        if run.status != 0 or not handed_over:
            failed.append(start)
        if handed_over and (share < 0.5 or blank_at_hand_over):
            blank.append(start)
        violations += [(start, event.get("what")) for event in seen]
        print(f"start {start:2}: switches {','.join(switches) or '-':16} status {run.status} "
              f"hand-over {'yes' if handed_over else 'no '} main page share {share:.2f} violations {len(seen)}",
              flush=True)
    print(f"{arguments.starts} starts: {len(failed)} failed starts {failed}, {len(blank)} blank mains {blank}, "
          f"{len(violations)} handler violations {violations}")
    return 0 if not failed and not blank and not violations else 1


if __name__ == "__main__":
    sys.exit(main())
