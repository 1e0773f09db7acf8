#!/usr/bin/python3
"""Starts the program again and again, each start on a display server, data folder and page server of its
own, and counts the starts a person would call failed. Two batches on each display server (X11: Xvfb;
Wayland: a headless sway): one on the machine as it is, one with two busy-looping processes competing for
the processors.

Each start is watched from outside, as a person sees it, never through a signal of the program or its
pages: the loading window is grabbed (X11: x_probe.py, through shared memory; Wayland: wayland_probe.py,
grim) every 10 ms until it shows more than one colour (its first painted frame) or the hand-over comes
(main on screen and the loading window gone); main is then grabbed for 2 s (handover.py). Main loads the
heavy single-page application (tests/e2e/remote_spa). The hand-over is timed from the later report of the
start-up, whose time the program logs, to main seen painted with the loading window gone (under Wayland: the
compositor's event of the loading window's unmap, when the first grab after it found main painted; the grab's
own time beside it).

A start failed when the loading window never showed a painted frame ("nothing") or was seen on screen one
colour before it ("loading window blank"), when the hand-over never happened, or when main was seen one
colour after the loading window had gone ("blank main").
"""

import argparse
import json
import pathlib
import statistics
import subprocess
import sys
import time

from handover import LOADING, MAIN, after_report, blank_after
from run_bench import HEAVY_DIR, Launch

# Seconds between two grabs of the loading window: often enough to time its first frame to a few
# milliseconds, seldom enough to leave the processors to the program.
GRAB_PAUSE = 0.01


def watch_start(launch, timeout=60):
    """Seconds from the start to the loading window's first painted frame and to the hand-over (main on
    screen, the loading window gone), main's blank time after it, and the seconds from the later report
    to main painted. Both windows are looked at in one loop, so that a loading window that never paints
    does not hold up the look at the hand-over."""
    x = launch.x
    paint, loading_blank, loading_id = None, 0, None
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        windows = x.top_levels()
        loading, main = windows.get(LOADING), windows.get(MAIN)
        loading_id = loading or loading_id
        if paint is None and loading is not None:
            # The program puts its loading window on screen only once it has painted: one colour on
            # screen before that is a blank frame.
            uniform = x.grab_is_uniform(loading, until_drawn=True)
            if uniform is False:
                paint = launch.since_start()
            loading_blank += uniform is True
        if main is not None and x.is_viewable(main) and (loading is None or not x.is_viewable(loading)):
            handover = launch.since_start()
            after = blank_after(x, main, time.monotonic())
            lag = after_report(launch, after, x.gone_at(loading_id))
            return {"paint": paint, "loading_blank": loading_blank, "handover": handover, "blank": after["blank"],
                    "report_to_main": lag.get("report_to_main"), "report_to_main_grab": lag.get("report_to_main_grab")}
        time.sleep(GRAB_PAUSE)
    return {"paint": paint, "loading_blank": loading_blank, "handover": None, "blank": None, "report_to_main": None,
            "report_to_main_grab": None}


def one_start(binary, number, failures, cache_home, screen, scale):
    launch = Launch([binary], HEAVY_DIR, cache_home, screen, scale)
    try:
        result = watch_start(launch)
        if failed(result):
            (failures / f"start-{number:03d}.log").write_text(launch.log_tail())
        return result
    finally:
        launch.close()


def failed(result):
    return (result["paint"] is None or result["loading_blank"] > 0 or result["handover"] is None
            or (result["blank"] or 0) > 0)


def percentile(values, share):
    """Nearest rank: the smallest value that `share` of the values are at most."""
    ordered = sorted(values)
    return ordered[max(0, -(-len(ordered) * share // 100) - 1)]


def summary(values):
    if not values:
        return "-"
    return f"{statistics.median(values):.2f} / {percentile(values, 95):.2f} / {max(values):.2f}"


def run_batch(name, binary, starts, busy, failures, cache_home, screen, scale):
    loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(busy)]
    results = []
    try:
        for number in range(starts):
            result = one_start(binary, number + 1, failures, cache_home, screen, scale)
            results.append(result)
            print(f"  {name} {number + 1:3d}: paint {result['paint']}, hand-over {result['handover']}, "
                  f"later report to main {result['report_to_main']} (grab {result['report_to_main_grab']}), "
                  f"blank {result['blank']}", flush=True)
    finally:
        for loop in loops:
            loop.terminate()
            loop.wait()
    return results


def report(name, results):
    paints = [r["paint"] for r in results if r["paint"] is not None]
    handovers = [r["handover"] for r in results if r["handover"] is not None]
    lags = [r["report_to_main"] for r in results if r.get("report_to_main") is not None]
    grabbed = [r["report_to_main_grab"] for r in results if r.get("report_to_main_grab") is not None]
    nothing = sum(1 for r in results if r["paint"] is None)
    loading_blank = sum(1 for r in results if r["loading_blank"] > 0)
    never = sum(1 for r in results if r["handover"] is None)
    blank = sum(1 for r in results if (r["blank"] or 0) > 0)
    return (f"| {name} | {len(results)} | {summary(paints)} | {summary(handovers)} | {summary(lags)} | {summary(grabbed)} | {nothing} | "
            f"{loading_blank} | {never} | {blank} | {sum(map(failed, results))} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", type=lambda path: str(pathlib.Path(path).resolve()),
                        help="the program, built against http://127.0.0.1:47810/")
    parser.add_argument("--starts", type=int, default=50, help="starts in each batch (default 50)")
    parser.add_argument("--batches", default="quiet,busy",
                        help="which batches to run: quiet (the machine as it is), busy (two busy loops), or both "
                             "(default)")
    parser.add_argument("--screens", default="x11,wayland",
                        help="on which display servers: x11 (Xvfb), wayland (a headless sway), or both (default)")
    parser.add_argument("--scale", type=int, default=1,
                        help="the screens' scale (GDK_SCALE on X11, the output's scale under Wayland; default 1)")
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
    chosen, screens = set(args.batches.split(",")), args.screens.split(",")
    for screen in screens:
        for key, load, busy in (("quiet", "machine as it is", 0), ("busy", "two busy loops", 2)):
            if key not in chosen:
                continue
            name = f"{screen}, {load}"
            failures = args.out / name.replace(", ", "-").replace(" ", "-")
            failures.mkdir(exist_ok=True)
            batches[name] = run_batch(name, args.binary, args.starts, busy, failures, str(cache), screen,
                                      args.scale)
    (args.out / "soak.json").write_text(json.dumps(batches, indent=1))
    print(f"\n{sum(map(len, batches.values()))} starts in {time.monotonic() - began:.0f} s; seconds from the "
          "program's start; median, 95th percentile, worst\n")
    print("| batch | starts | loading window painted | hand-over | later report to main painted | the same by the grab alone | "
          "showed nothing | loading window blank | never handed over | blank main | failed starts |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for name, results in batches.items():
        print(report(name, results))
    return 1 if any(failed(r) for results in batches.values() for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
