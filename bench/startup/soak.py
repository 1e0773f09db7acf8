#!/usr/bin/python3
"""Starts the program again and again, each start on an X server, data folder and page server of its own,
and counts the starts a person would call failed. Two batches: one on the machine as it is, one with two
busy-looping processes competing for the processors.

Each start is watched from outside, as a person sees it, never through a signal of the program or its
pages: the loading window is grabbed (x_probe.py, through shared memory) every 10 ms until it shows more
than one colour (its first painted frame) or the hand-over comes (main on screen and the loading window
gone); main is then grabbed for 2 s (handover.py). Main loads the heavy single-page application
(tests/e2e/remote_spa).

A start failed when the loading window never showed a painted frame ("nothing"), when the hand-over never
happened, or when main was seen one colour after the loading window had gone ("blank main").
"""

import argparse
import json
import pathlib
import statistics
import subprocess
import sys
import time

from handover import LOADING, MAIN, blank_after
from run_bench import HEAVY_DIR, Launch

# Seconds between two grabs of the loading window: often enough to time its first frame to a few
# milliseconds, seldom enough to leave the processors to the program.
GRAB_PAUSE = 0.01


def watch_start(launch, timeout=60):
    """Seconds from the start to the loading window's first painted frame and to the hand-over (main on
    screen, the loading window gone), and main's blank time after it. Both windows are looked at in one
    loop, so that a loading window that never paints does not hold up the look at the hand-over."""
    x = launch.x
    paint = None
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        windows = x.top_levels()
        loading, main = windows.get(LOADING), windows.get(MAIN)
        if paint is None and loading is not None and x.grab_is_uniform(loading) is False:
            paint = launch.since_start()
        if main is not None and x.is_viewable(main) and (loading is None or not x.is_viewable(loading)):
            handover = launch.since_start()
            return {"paint": paint, "handover": handover, "blank": blank_after(x, main, time.monotonic())["blank"]}
        time.sleep(GRAB_PAUSE)
    return {"paint": paint, "handover": None, "blank": None}


def one_start(binary, number, failures, cache_home):
    launch = Launch([binary], HEAVY_DIR, cache_home)
    try:
        result = watch_start(launch)
        if failed(result):
            (failures / f"start-{number:03d}.log").write_text(launch.log_tail())
        return result
    finally:
        launch.close()


def failed(result):
    return result["paint"] is None or result["handover"] is None or (result["blank"] or 0) > 0


def percentile(values, share):
    """Nearest rank: the smallest value that `share` of the values are at most."""
    ordered = sorted(values)
    return ordered[max(0, -(-len(ordered) * share // 100) - 1)]


def summary(values):
    if not values:
        return "-"
    return f"{statistics.median(values):.2f} / {percentile(values, 95):.2f} / {max(values):.2f}"


def run_batch(name, binary, starts, busy, failures, cache_home):
    loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(busy)]
    results = []
    try:
        for number in range(starts):
            result = one_start(binary, number + 1, failures, cache_home)
            results.append(result)
            print(f"  {name} {number + 1:3d}: paint {result['paint']}, hand-over {result['handover']}, "
                  f"blank {result['blank']}", flush=True)
    finally:
        for loop in loops:
            loop.terminate()
            loop.wait()
    return results


def report(name, results):
    paints = [r["paint"] for r in results if r["paint"] is not None]
    handovers = [r["handover"] for r in results if r["handover"] is not None]
    nothing = sum(1 for r in results if r["paint"] is None)
    never = sum(1 for r in results if r["handover"] is None)
    blank = sum(1 for r in results if (r["blank"] or 0) > 0)
    return (f"| {name} | {len(results)} | {summary(paints)} | {summary(handovers)} | {nothing} | {never} | "
            f"{blank} | {sum(map(failed, results))} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", type=lambda path: str(pathlib.Path(path).resolve()),
                        help="the program, built against http://127.0.0.1:47810/")
    parser.add_argument("--starts", type=int, default=50, help="starts in each batch (default 50)")
    parser.add_argument("--batches", default="quiet,busy",
                        help="which batches to run: quiet (the machine as it is), busy (two busy loops), or both "
                             "(default)")
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("out/soak"),
                        help="folder for the figures and for what failed starts left behind")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    # Each start has a data folder of its own but the engine's cache is kept, as on a machine that has
    # started the program before: a cold cache compiles the engine's shaders again on every start.
    cache = args.out / "cache"
    cache.mkdir(exist_ok=True)
    batches = {}
    began = time.monotonic()
    chosen = set(args.batches.split(","))
    for key, name, busy in (("quiet", "machine as it is", 0), ("busy", "two busy loops", 2)):
        if key not in chosen:
            continue
        failures = args.out / name.replace(" ", "-")
        failures.mkdir(exist_ok=True)
        batches[name] = run_batch(name, args.binary, args.starts, busy, failures, str(cache))
    (args.out / "soak.json").write_text(json.dumps(batches, indent=1))
    print(f"\n{sum(map(len, batches.values()))} starts in {time.monotonic() - began:.0f} s; seconds from the "
          "program's start; median, 95th percentile, worst\n")
    print("| batch | starts | loading window painted | hand-over | showed nothing | never handed over | "
          "blank main | failed starts |")
    print("|---|---|---|---|---|---|---|---|")
    for name, results in batches.items():
        print(report(name, results))
    return 1 if any(failed(r) for results in batches.values() for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
