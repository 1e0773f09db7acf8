#!/usr/bin/python3
"""Start-up, memory and bridge round trips of the program against a bare GTK + WebKitGTK window.

Each round launches up to seven times, the program and the baseline taking turns (who goes first alternates from
round to round), each launch with a display, data folder and page server of its own:

  start-up  program: loading window with the stored loading page, main window on a still page
            baseline: one window serving the same loading page from memory
            -> (a) start to the first painted frame, (b) program only: start to main shown
  bridge    both on the round-trip page (pages/index.html) at the loopback address
            -> (d) greet round trips per second, (c) resident memory 1 s after the last report
            and, after a start-up launch, the baseline once more with the loading page animating in a
            second window in front until the program's hand-over time in that launch
  handover  the program against itself built with the plain hand-over (LUMETRA_PLAIN_HANDOVER, out/bench-plain),
            main loading a heavy single-page application (tests/e2e/remote_spa)
            -> (e) start to the loading window's first painted frame, (f) main on screen to the loading
               window gone, (g) main blank after the loading window is gone, (h) cost until the hand-over

Nothing here passes or fails: the figures are printed, with the targets beside them for reading.
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from handover import watch_handover  # noqa: E402
from harness.remote import HEAVY_DIR, RemoteApp  # noqa: E402
from harness.wayland import Compositor  # noqa: E402
from harness.x11 import Display  # noqa: E402
from proc_memory import cpu_seconds, descendants, memory, process_table  # noqa: E402
from wayland_probe import WaylandProbe  # noqa: E402
from x_probe import XProbe  # noqa: E402

PORT = 47810
LOADING, MAIN, BASELINE = "Lumetrium - Loading...", "Lumetrium", "Baseline"
ROUND_TRIP_PAGES = HERE / "pages"
STILL_PAGES = HERE / "pages" / "still"
LOADING_PAGE = ROOT / "dist" / "index.html"
URL = f"http://127.0.0.1:{PORT}/"
MEMORY_DELAY = 1.0
# Seconds between two looks under Wayland, where each grab is a run of grim (about 45 ms of processor time
# for a 1280 x 800 window here, and 50 to 100 ms until it returns on a busy machine).
WAYLAND_GRAB_PAUSE = 0.01
# The hand-over's goal: main on screen, painted, this long after the later report of the start-up.
HANDOVER_GOAL = 0.15
CALLS = 10000
EXE_GOAL = 640 * 1024


def poll(condition, timeout, interval):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        if interval:
            time.sleep(interval)
    return None


def open_screen(kind, scale):
    """A display server of the kind ("x11": Xvfb, "wayland": a headless sway) and the probe that looks at it."""
    if kind == "wayland":
        compositor = Compositor(scale=scale)
        return compositor, WaylandProbe(compositor)
    display = Display(scale=scale)
    return display, XProbe(display.name)


class Launch:
    """One program on a fresh display server, data folder and page server."""

    def __init__(self, command, pages, cache_home=None, screen="x11", scale=1):
        self.data_home = tempfile.mkdtemp(prefix="lumetra-bench-")
        self.display, self.x = open_screen(screen, scale)
        # Between two looks at the screen while waiting for something on it.
        self.poll_pause = WAYLAND_GRAB_PAUSE if screen == "wayland" else 0.002
        try:
            self.server = RemoteApp(PORT, pages)
        except OSError as error:
            self.x.close()
            self.display.close()
            shutil.rmtree(self.data_home, ignore_errors=True)
            raise SystemExit(f"cannot serve the pages on 127.0.0.1:{PORT} ({error}); something else has the "
                             "port: run this in a network namespace of its own (unshare --net, as scripts/bench "
                             "does)") from error
        env = self.display.env()
        env["XDG_DATA_HOME"] = self.data_home
        # A cache of its own unless one is given: the engine's shaders are then compiled afresh, as on a
        # machine's first start.
        env["XDG_CACHE_HOME"] = cache_home or os.path.join(self.data_home, "cache")
        env["XDG_CONFIG_HOME"] = os.path.join(self.data_home, "config")
        # Its own runtime folder, as a desktop session gives each user one; the Wayland socket is named by
        # its full path, so it need not be in there.
        env["XDG_RUNTIME_DIR"] = os.path.join(self.data_home, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        self.env = env
        self.log = open(os.path.join(self.data_home, "program.log"), "w")
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def since_start(self):
        return time.monotonic() - self.started

    def later_report(self):
        """When the program had both reports of the start-up in, on the monotonic clock as it logged it, or None."""
        self.log.flush()
        found = re.search(r"start-up: both reports are in, the later \(\w+\) at ([0-9.]+) s",
                          pathlib.Path(self.log.name).read_text())
        return float(found.group(1)) if found else None

    def log_tail(self):
        self.log.flush()
        return pathlib.Path(self.log.name).read_text()[-2000:]

    def close(self):
        children = descendants(self.process.pid)
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        # The engine's processes end with their connection to the UI process; one that has not by the
        # deadline is ended here, by its id.
        deadline = time.monotonic() + 5
        for pid, name in children:
            while time.monotonic() < deadline and process_table().get(pid, (0, ""))[1] == name:
                time.sleep(0.05)
            if process_table().get(pid, (0, ""))[1] == name:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        self.x.close()
        self.server.close()
        self.display.close()
        self.log.close()
        shutil.rmtree(self.data_home, ignore_errors=True)


def first_painted_frame(launch, title, mode, pause, frame_path, timeout=90):
    """Seconds from process start to the first frame of the window that is not one uniform colour, with
    the time it was first mapped and how many grabs it took. 'damage' grabs only when the server reports
    drawing into the window and times the frame by that report; 'poll' grabs in a loop, pause apart, and
    times it by the end of the grab that saw it."""
    window = poll(lambda: launch.x.top_levels().get(title), timeout, 0.002)
    if not window:
        return None
    watch = launch.x.watch(window) if mode == "damage" else None
    if mode == "damage" and watch is None:
        print("  the display has no DAMAGE: polling instead", file=sys.stderr)
    end = time.monotonic() + timeout
    mapped_at, grabs, grab_time = None, 0, 0.0
    due = time.monotonic()  # a first look, in case the window was drawn before the watch began
    try:
        while time.monotonic() < end:
            if due is not None:
                before = time.monotonic()
                uniform = launch.x.grab_is_uniform(window)
                after = time.monotonic()
                if uniform is not None:
                    grabs += 1
                    grab_time += after - before
                    if mapped_at is None:
                        mapped_at = before
                    if not uniform:
                        if frame_path:
                            frame_path.parent.mkdir(parents=True, exist_ok=True)
                            launch.x.save_last_grab(frame_path)
                        seen = due if watch else after
                        return {"paint": seen - launch.started, "mapped": mapped_at - launch.started,
                                "grabs": grabs, "grab_ms": 1000 * grab_time / grabs}
            if watch:
                mapped, drawn = watch.wait(min(0.5, max(0.0, end - time.monotonic())))
                if mapped is not None and (mapped_at is None or mapped < mapped_at):
                    mapped_at = mapped
                due = drawn if drawn is not None else (mapped if mapped_at is None else None)
            else:
                time.sleep(pause)
                due = time.monotonic()
        return None
    finally:
        if watch:
            watch.close()


def main_shown(launch, timeout=90):
    """Seconds from process start until the main window is mapped and the loading window is gone."""
    def shown():
        windows = launch.x.top_levels()
        if MAIN in windows and LOADING not in windows and launch.x.is_viewable(windows[MAIN]):
            return launch.since_start()
        return None
    return poll(shown, timeout, 0.005)


def run_startup(command, title, with_main, grabber, pause, frame_path, screen="x11", scale=1):
    launch = Launch(command, STILL_PAGES, screen=screen, scale=scale)
    try:
        frame = first_painted_frame(launch, title, grabber, pause, frame_path)
        result = dict(frame or {})
        if frame:
            # The work done by then, which the machine's other load does not stretch the way it does time.
            spent = cpu_by_process(launch.process.pid)
            result["cpu_ui"] = spent["ui"]
            result["cpu_web"] = sum(v for k, v in spent.items() if k.startswith("WebKitWebProces"))
            result["cpu_all"] = sum(spent.values())
            result["web_processes"] = sum(1 for k in spent if k.startswith("WebKitWebProces"))
        if with_main:
            result["main"] = main_shown(launch)
        if not frame or (with_main and result["main"] is None):
            print(f"  start-up of {title!r} incomplete; program output:\n{launch.log_tail()}", file=sys.stderr)
        return result
    finally:
        launch.close()


def run_handover(command, frame_path, screen="x11", scale=1):
    launch = Launch(command, HEAVY_DIR, screen=screen, scale=scale)
    try:
        frame = first_painted_frame(launch, LOADING, grab_mode(screen, "damage"), WAYLAND_GRAB_PAUSE, frame_path)
        result = {"paint": frame["paint"]} if frame else {}
        result.update(watch_handover(launch, cpu_by_process))
        if "blank" not in result:
            print(f"  hand-over incomplete; program output:\n{launch.log_tail()}", file=sys.stderr)
        return result
    finally:
        launch.close()


def grab_mode(screen, asked):
    """Under Wayland nothing outside the compositor hears of drawing: the probe polls there."""
    return "poll" if screen == "wayland" else asked


def part_key(part, screen):
    """Where a part's figures go in a round: X11's under the part's own name, as they always were."""
    return part if screen == "x11" else f"{part} on {screen}"


def cpu_by_process(pid):
    """{"name:pid": CPU seconds} of the UI process and its descendants."""
    found = {"ui": cpu_seconds(pid)}
    for child, name in descendants(pid):
        found[f"{name}:{child}"] = cpu_seconds(child)
    return found


def cost_per_call(start, end, calls):
    """Microseconds of processor time per call: the UI process, the busiest web process (the one running
    the page; the program's loading page has another), and every process together."""
    spent = {name: 1e6 * (end[name] - start.get(name, 0.0)) / max(calls, 1) for name in end}
    web = [v for k, v in spent.items() if k.startswith("WebKitWebProces")]
    return {"ui": spent["ui"], "web": max(web, default=0.0), "all": sum(spent.values()),
            "processes": {k: round(v, 1) for k, v in spent.items() if v >= 0.5}}


def run_bridge(command):
    """The page posts: begin mark, first batch, begin mark, second batch. Processor time of each process
    is read at each post, which gives the cost of one call on each side of the bridge."""
    launch = Launch(command, ROUND_TRIP_PAGES)
    try:
        result, samples = {}, []
        for count in range(1, 5):
            reports = launch.server.wait_for_reports(count, 120)
            samples.append(cpu_by_process(launch.process.pid))
            if len(reports) < count:
                print(f"  bridge run got {len(reports)} reports; program output:\n{launch.log_tail()}",
                      file=sys.stderr)
                return result
        for report, start, end in ((reports[1], samples[0], samples[1]), (reports[3], samples[2], samples[3])):
            report["cpu_us_per_call"] = cost_per_call(start, end, report["calls"])
            result[report["phase"]] = report
        time.sleep(MEMORY_DELAY)
        result["memory"] = memory(launch.process.pid)
        return result
    finally:
        launch.close()


# ---- figures


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def show(value, unit_format):
    if value is None:
        return "-"
    median, low, high = value
    return f"{unit_format.format(median)} [{unit_format.format(low)} .. {unit_format.format(high)}]"


def pairwise(a_values, b_values):
    """The ratio a/b of each round's own pair: launches side by side meet the same load, so their ratio
    says more than a ratio of medians taken over different moments."""
    return spread([a / b for a, b in zip(a_values, b_values) if a is not None and b])


def print_table(rows, other="baseline"):
    print(f"{'measure':<42} {'lumetra  median [min .. max]':<36} {other + ' median [min .. max]':<36} "
          f"{'ratio median [min .. max]':<26} target")
    print_table_rows(rows)


def print_table_rows(rows):
    for name, a_values, b_values, fmt, target in rows:
        a, b = spread(a_values), spread(b_values) if b_values is not None else None
        r = pairwise(a_values, b_values) if b_values is not None else None
        verdict = ""
        if r is not None and target:
            bound, sense = target
            met = r[0] <= bound if sense == "max" else r[0] >= bound
            verdict = f"{'<=' if sense == 'max' else '>='} {bound}  {'met' if met else 'MISSED'}"
        ratio = f"{r[0]:.2f} [{r[1]:.2f} .. {r[2]:.2f}]" if r is not None else ""
        print(f"{name:<42} {show(a, fmt):<36} {show(b, fmt) if b is not None else '':<36} {ratio:<26} {verdict}")


def describe(name, start, bridge):
    mem = bridge.get("memory", {})
    parts = [f"  {name:<8}"]
    if start.get("paint") is not None:
        parts.append(f"paint {start['paint']:.3f}s (mapped {start['mapped']:.3f}s, {start['grabs']} grabs of "
                     f"{start['grab_ms']:.1f} ms)")
    if start.get("cpu_all") is not None:
        parts.append(f"cpu by then ui {start['cpu_ui']:.2f}s web {start['cpu_web']:.2f}s "
                     f"({start['web_processes']} processes) all {start['cpu_all']:.2f}s")
    if start.get("main") is not None:
        parts.append(f"main {start['main']:.3f}s")
    for phase in ("load", "visible"):
        if phase in bridge:
            cpu = bridge[phase]["cpu_us_per_call"]
            parts.append(f"{phase} {bridge[phase]['perSecond']:.0f}/s (cpu us/call "
                         + " ".join(f"{k}={v:.0f}" for k, v in cpu["processes"].items()) + ")")
    if mem:
        parts.append(f"rss ui {mem['ui_rss']:.0f} tree {mem['tree_rss']:.0f} MiB [{' '.join(mem['processes'])}]")
    return " | ".join(parts)


def in_turn(launch_a, launch_b, a_first):
    if a_first:
        a = launch_a()
        return a, launch_b()
    b = launch_b()
    return launch_a(), b


def bring_loopback_up():
    """Inside a network namespace of its own the loopback interface starts down."""
    import fcntl
    import struct
    get_flags, set_flags, up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sh", b"lo", 0)
        flags = struct.unpack("16sh", fcntl.ioctl(s, get_flags, request))[1]
        if not flags & up:
            fcntl.ioctl(s, set_flags, struct.pack("16sh", b"lo", flags | up))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lumetra", default=str(ROOT / "out/bench/src/lumetra"))
    parser.add_argument("--baseline", default=str(ROOT / "out/bench/bench/startup/startup_baseline"))
    parser.add_argument("--plain", default=str(ROOT / "out/bench-plain/src/lumetra"),
                        help="the program built with LUMETRA_PLAIN_HANDOVER, for the hand-over figures")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--grab", choices=("damage", "poll"), default="damage",
                        help="grab when the server reports drawing (default), or in a loop")
    parser.add_argument("--grab-pause", type=float, default=0.002,
                        help="with --grab poll: seconds between two grabs")
    parser.add_argument("--parts", default="startup,bridge,handover",
                        help="which launches to make each round: startup, bridge, handover (default: all)")
    parser.add_argument("--screens", default="x11,wayland",
                        help="display servers for the start-up and hand-over parts: x11 (Xvfb), wayland (a headless "
                             "sway) or both (default); the bridge part runs on the first")
    parser.add_argument("--scale", type=int, default=1, help="the screens' scale (GDK_SCALE on X11, the output's "
                                                              "scale under Wayland)")
    parser.add_argument("--json", help="also write every launch's figures here")
    parser.add_argument("--chart", help="draw the ratios that have a goal into this PNG (needs matplotlib)")
    parser.add_argument("--exe", help="with --chart: Lumetra.exe, whose size joins the chart")
    parser.add_argument("--frames", help="save the first painted frame of each start-up launch here (PPM)")
    args = parser.parse_args()

    bring_loopback_up()
    parts, screens = set(args.parts.split(",")), args.screens.split(",")
    runs = {"lumetra": [], "baseline": [], "plain": [], "beside": []}
    frames = pathlib.Path(args.frames) if args.frames else None
    for round_number in range(1, args.rounds + 1):
        print(f"round {round_number}/{args.rounds}", file=sys.stderr, flush=True)
        a_start = b_start = a_bridge = b_bridge = s_bridge = {}
        a_round, b_round, p_round = {}, {}, {}
        # Whoever goes first in a round meets the machine as the last launch left it; turns alternate.
        a_first = round_number % 2 == 1
        for screen in screens if "startup" in parts else ():
            mode = grab_mode(screen, args.grab)
            pause = WAYLAND_GRAB_PAUSE if screen == "wayland" else args.grab_pause
            named = f"{screen}-{round_number}.ppm"
            launch_a = lambda: run_startup([args.lumetra], LOADING, True, mode, pause,  # noqa: E731
                                           frames and frames / f"lumetra-{named}", screen, args.scale)
            launch_b = lambda: run_startup([args.baseline, str(LOADING_PAGE)], BASELINE, False,  # noqa: E731
                                           mode, pause, frames and frames / f"baseline-{named}", screen, args.scale)
            key = part_key("startup", screen)
            a_round[key], b_round[key] = in_turn(launch_a, launch_b, a_first)
        # The bridge part's companion launch times itself by the start-up on the first display server.
        first = part_key("startup", screens[0])
        a_start, b_start = a_round.get(first, {}), b_round.get(first, {})
        if "bridge" in parts:
            a_bridge, b_bridge = in_turn(lambda: run_bridge([args.lumetra]), lambda: run_bridge([args.baseline, URL]),
                                         a_first)
            # The bare program again, with the loading page animating in front of its window until the moment
            # the program handed over in this round's start-up launch: what the engine itself gives on load.
            if a_start.get("main"):
                s_bridge = run_bridge([args.baseline, URL, "--beside", str(LOADING_PAGE), f"{a_start['main']:.2f}"])
        for screen in screens if "handover" in parts else ():
            named = f"{screen}-{round_number}.ppm"
            key = part_key("handover", screen)
            a_round[key], p_round[key] = in_turn(
                lambda: run_handover([args.lumetra], frames and frames / f"handover-lumetra-{named}", screen,
                                     args.scale),
                lambda: run_handover([args.plain], frames and frames / f"handover-plain-{named}", screen, args.scale),
                a_first)
            for name, figures in (("lumetra", a_round[key]), ("plain", p_round[key])):
                print(f"  {name:<8} {key} " + " ".join(f"{k}={v:.3f}" for k, v in figures.items()),
                      file=sys.stderr, flush=True)
        runs["lumetra"].append({**a_round, "bridge": a_bridge})
        runs["baseline"].append({**b_round, "bridge": b_bridge})
        runs["plain"].append(p_round)
        runs["beside"].append({"bridge": s_bridge})
        print(describe("lumetra", a_start, a_bridge), file=sys.stderr, flush=True)
        print(describe("baseline", b_start, b_bridge), file=sys.stderr, flush=True)

    def pick(program, *path, scale=1.0):
        """The figure of every round, None where a launch did not give it."""
        values = []
        for run in runs[program]:
            value = run
            for key in path:
                value = value.get(key) if isinstance(value, dict) else None
            values.append(None if value is None else value * scale)
        return values

    def both(*path, scale=1.0):
        return pick("lumetra", *path, scale=scale), pick("baseline", *path, scale=scale)

    def against_plain(*path, scale=1.0):
        return pick("lumetra", *path, scale=scale), pick("plain", *path, scale=scale)

    ms, mib, rate, us = "{:.0f} ms", "{:.1f} MiB", "{:.0f}", "{:.0f} us"
    print(f"\n{args.rounds} rounds, grabs through {args.grab}; median [min .. max]; "
          "ratio = lumetra / baseline of each round's pair, median [min .. max]\n")
    def startup_rows(screen):
        key, on = part_key("startup", screen), f", {screen}"
        return [
            ("(a) start -> first painted frame" + on, *both(key, "paint", scale=1000), ms, (1.05, "max")),
            ("    start -> window mapped", *both(key, "mapped", scale=1000), ms, None),
            ("    grabs until the first painted frame", *both(key, "grabs"), "{:.0f}", None),
            ("    time of one grab", *both(key, "grab_ms"), "{:.1f} ms", None),
            ("    CPU used by then, UI process", *both(key, "cpu_ui", scale=1000), ms, None),
            ("    CPU used by then, web processes", *both(key, "cpu_web", scale=1000), ms, None),
            ("    CPU used by then, all processes", *both(key, "cpu_all", scale=1000), ms, None),
            ("(b) start -> main shown, loading gone" + on, pick("lumetra", key, "main", scale=1000), None, ms, None),
        ]

    rows = [row for screen in screens if "startup" in parts for row in startup_rows(screen)] + [
        ("(c) UI process VmRSS", *both("bridge", "memory", "ui_rss"), mib, (1.1, "max")),
        ("    process tree VmRSS", *both("bridge", "memory", "tree_rss"), mib, None),
        ("    UI process Pss", *both("bridge", "memory", "ui_pss"), mib, None),
        ("    process tree Pss", *both("bridge", "memory", "tree_pss"), mib, None),
        ("(d) greet round trips/s, on load", *both("bridge", "load", "perSecond"), rate, (1.0, "min")),
        ("    greet round trips/s, once visible", *both("bridge", "visible", "perSecond"), rate, (1.0, "min")),
        ("    on load, against the bare program with the loading page in front",
         pick("lumetra", "bridge", "load", "perSecond"), pick("beside", "bridge", "load", "perSecond"), rate, None),
        ("    CPU per call, UI process, on load", *both("bridge", "load", "cpu_us_per_call", "ui"), us, None),
        ("    CPU per call, web process, on load", *both("bridge", "load", "cpu_us_per_call", "web"), us, None),
        ("    CPU per call, all processes, on load", *both("bridge", "load", "cpu_us_per_call", "all"), us, None),
        ("    CPU per call, UI process, visible", *both("bridge", "visible", "cpu_us_per_call", "ui"), us, None),
        ("    CPU per call, web process, visible", *both("bridge", "visible", "cpu_us_per_call", "web"), us, None),
        ("    CPU per call, all processes, visible",
         *both("bridge", "visible", "cpu_us_per_call", "all"), us, None),
    ]
    print_table(rows)
    print(f"\n(c) VmRSS sampled {MEMORY_DELAY:.0f} s after the last report of the round-trip page, each program "
          "showing that page in its one window\n    (the program after its hand-over). Pss shares each shared "
          f"page among the processes that map it.\n(d) {CALLS} sequential calls. 'on load': as soon as the page "
          "has loaded, which in the program is while its main\n    window is still hidden behind the loading "
          "window; 'once visible': when the page is on screen (the program: after\n    the hand-over). CPU per "
          "call: processor time each process used during the batch, divided by the calls. 'with the loading\n"
          "    page in front': the bare program showing the stored loading page in a second window, drawn as the "
          "program draws it,\n    until the moment the program handed over in the round's start-up launch "
          "(measured only with the start-up part).")
    # The hand-over against its goal, one row per display server, as a ratio like the others'.
    goal_rows = []
    for screen in screens if "handover" in parts else ():
        key = part_key("handover", screen)
        print(f"\nThe hand-over on {screen} against a heavy single-page application, beside the plain hand-over "
              "(the program built with LUMETRA_PLAIN_HANDOVER)\n")
        print_table([
            ("(e) start -> loading window painted", *against_plain(key, "paint", scale=1000), ms, None),
            ("(f) main mapped -> loading window gone", *against_plain(key, "mapped_to_gone", scale=1000), ms, None),
            ("    start -> loading window gone", *against_plain(key, "loading_gone", scale=1000), ms, None),
            ("(g) main blank after the loading window", *against_plain(key, "blank", scale=1000), ms, None),
            ("    grabs of main in the 2 s after", *against_plain(key, "blank_grabs"), "{:.0f}", None),
            ("(h) CPU until the hand-over, all processes", *against_plain(key, "cpu_before_handover", scale=1000),
             ms, None),
            ("    tree VmRSS at the hand-over", *against_plain(key, "rss_before_handover"), mib, None),
            ("(i) later report -> main painted, loading gone", *against_plain(key, "report_to_main", scale=1000),
             ms, None),
            ("    the same by the grab alone", *against_plain(key, "report_to_main_grab", scale=1000), ms, None),
            ("    start -> later report", *against_plain(key, "report", scale=1000), ms, None),
        ], other="plain   ")
        lags = pick("lumetra", key, "report_to_main")
        goal_rows.append((f"(i) hand-over on {screen} / {HANDOVER_GOAL * 1000:.0f} ms", lags,
                          [HANDOVER_GOAL] * len(lags), (1.0, "max")))
    if "handover" in parts:
        print("\n(e) as (a), with main loading the heavy application. (f) from main's map (the show that the "
              "second report asks for) to the loading window\n    unmapped: the plain hand-over closes first. "
              "(g) time main was seen one colour within 2 s of the loading window going,\n    at the grab rate "
              "beside it. (h) up to main's map: rendering main's page while it is hidden is what it costs.\n(i) from "
              "the later of the start-up's two reports (its time logged by the program, on the monotonic clock) to "
              "the first grab\n    that finds main painted with the loading window gone. Under Wayland the "
              "grabs are grim's, each 50 to 100 ms long; there\n    the loading window's unmap, by the compositor's "
              "own event, dates it when the first grab after it found main painted\n    (main is on top by then). "
              "\"By the grab alone\": the end of that grab, an upper bound.")
    if args.json:
        pathlib.Path(args.json).write_text(json.dumps(runs, indent=1))
    if args.chart:
        from chart import draw_ratios
        chart_rows = [(name, a, b, target) for name, a, b, _, target in rows if target] + goal_rows
        if args.exe:
            # The Windows program against its size goal, as one more row of the same kind.
            size = pathlib.Path(args.exe).stat().st_size
            chart_rows.append((f"Lumetra.exe / {EXE_GOAL // 1024} KiB", [size], [EXE_GOAL], (1.0, "max")))
        draw_ratios(args.chart, chart_rows,
                    f"Lumetra against a bare WebKitGTK window, {args.rounds} rounds side by side")
        print(f"\nchart: {args.chart}")


if __name__ == "__main__":
    main()
