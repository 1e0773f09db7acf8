#!/usr/bin/python3
"""The bridge under a page flood: the program with tests/e2e/remote_flood as its remote application, which
sends 100,000 greet calls without awaiting, 10,000 malformed messages to the bridge's other end (the page
cannot reach the engine's channel itself) and hostile calls as soon as it loads (in the hidden main window,
while the loading window is up). Prints:

  answered per second   greet calls answered per second, as the page counts them (first call to last answer)
  frame gaps            the longest time between two frames drawn into each of the program's windows while
                        the flood runs and a person can see the window (main: from the hand-over). A frame
                        is the X server's DAMAGE report that something was drawn into the window: the UI
                        process draws every frame of a view, so a UI thread held up by the flood shows as a
                        gap. The loading page animates all the time (its floating shapes);
                        the flood page has a spinner that the engine animates without its busy script.
  UI processor time     user + system seconds of the UI process from the flood's start to its end
  memory                VmRSS of the UI process just before the flood, its peak, and SETTLE seconds after the
                        flood's last answer.

Nothing here passes or fails. Needs the program built with LUMETRA_REMOTE_URL=http://127.0.0.1:47810/ and a
private network namespace for the port:

    unshare --net /usr/bin/python3 bench/flood/run_bench.py --binary out/bench/src/lumetra [--rounds 3]
"""

import argparse
import ctypes
import json
import pathlib
import select
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "bench" / "startup"))

from harness.memory import ResidentSampler  # noqa: E402
from harness.remote import REMOTE_DIR, RemoteApp  # noqa: E402
from harness.x11 import Display  # noqa: E402
from run_bench import bring_loopback_up  # noqa: E402
from x_probe import XProbe  # noqa: E402

FLOOD_DIR = REMOTE_DIR.parent / "remote_flood"
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
SETTLE = 10.0
REPORT_TIMEOUT = 300
_REPORT_NON_EMPTY = 3


class Frames:
    """The wall-clock times of the frames drawn into each named top-level window, and when it was on screen."""

    def __init__(self, display_name, titles):
        self.probe = XProbe(display_name)
        self.titles = titles
        self.frames = {title: [] for title in titles}
        self.seen_from = {}
        self.seen_until = {}
        self._damage = {}  # window id -> (title, damage)

    def poll(self, seconds):
        end = time.monotonic() + seconds
        next_look = 0.0
        probe, x11 = self.probe, self.probe.x11
        event = (ctypes.c_long * 24)()
        while time.monotonic() < end:
            if time.monotonic() >= next_look:
                self._look_for_windows()
                next_look = time.monotonic() + 0.2
            if not x11.XPending(probe.display):
                select.select([probe.fd], [], [], 0.01)
            while x11.XPending(probe.display):
                x11.XNextEvent(probe.display, event)
                kind = ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0]
                if kind != probe.damage_event:
                    continue
                found = self._damage.get(event[4] & 0xFFFFFFFF)  # XDamageNotifyEvent.drawable
                if found:
                    self.frames[found[0]].append(time.time())
                    probe.damage.XDamageSubtract(probe.display, found[1], 0, 0)

    def _look_for_windows(self):
        windows = self.probe.top_levels()
        now = time.time()
        viewable = {title: title in windows and self.probe.is_viewable(windows[title]) for title in self.titles}
        for title in self.titles:
            window = windows.get(title)
            if window is None:
                continue
            # Main is mapped beneath the loading window and shows nothing new until its view has drawn there;
            # a person sees it only once the loading window has gone.
            if viewable[title] and not (title == MAIN and viewable.get(LOADING)):
                self.seen_from.setdefault(title, now)
                self.seen_until[title] = now
            if window not in self._damage:
                damage = self.probe.damage.XDamageCreate(self.probe.display, window, _REPORT_NON_EMPTY)
                self._damage[window] = (title, damage)
        self.probe.x11.XSync(self.probe.display, 0)

    def longest_gap(self, title, start, end):
        """The longest time without a frame of the window within [start, end], cut to while it was on screen
        (main from the hand-over, which may come during the flood)."""
        start = max(start, self.seen_from.get(title, end))
        end = min(end, self.seen_until.get(title, start))
        if end <= start:
            return None, 0.0
        times = [t for t in self.frames[title] if start <= t <= end]
        edges = [start] + times + [end]
        return max(b - a for a, b in zip(edges, edges[1:])), end - start

    def close(self):
        self.probe.close()


def one_round(binary, artifacts):
    display = Display()
    remote = RemoteApp(directory=FLOOD_DIR)
    data_home = tempfile.mkdtemp(prefix="lumetra-bench-flood-")
    env = display.env()
    env["XDG_DATA_HOME"] = data_home
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    output = open(artifacts / "program-output.txt", "w")
    process = subprocess.Popen([binary], env=env, stdout=output, stderr=subprocess.STDOUT)
    memory = ResidentSampler(process.pid, interval=0.05)
    frames = Frames(display.name, [LOADING, MAIN])
    try:
        deadline = time.monotonic() + REPORT_TIMEOUT
        while not remote.reports and time.monotonic() < deadline and process.poll() is None:
            frames.poll(0.5)
        if not remote.reports:
            return {"failure": f"no report (exit status {process.poll()})"}
        report = remote.reports[0]
        frames.poll(SETTLE)
        started, ended = report["started"] / 1000, report["ended"] / 1000
        figures = {
            "answered_per_second": report["answeredPerSecond"],
            "greets_answered": report["greeted"],
            "flood_seconds": round(ended - started, 2),
            "greet_seconds": report["greetSeconds"],
            "ui_cpu_seconds_during_flood": memory.cpu_between(started, ended),
            "rss_mib_before": round(memory.last_before(started) / 1024, 1),
            "rss_mib_peak": round(memory.peak_between(started, time.time()) / 1024, 1),
            "rss_mib_after": round(memory.samples[-1][1] / 1024, 1),
            "alive": process.poll() is None,
        }
        for title, name in [(LOADING, "loading"), (MAIN, "main")]:
            gap, covered = frames.longest_gap(title, started, ended)
            figures[f"{name}_longest_gap_ms"] = None if gap is None else round(gap * 1000)
            figures[f"{name}_seconds_of_flood_on_screen"] = round(covered, 2)
        return figures
    finally:
        frames.close()
        memory.stop()
        process.kill()
        process.wait()
        output.close()
        remote.close()
        display.close()
        shutil.rmtree(data_home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--json")
    args = parser.parse_args()
    # In a network namespace of its own (as scripts/bench runs it) the program could not reach the page
    # server: it would show its offline page and never flood.
    bring_loopback_up()
    artifacts = pathlib.Path(tempfile.mkdtemp(prefix="lumetra-bench-flood-out-"))
    rounds = []
    for number in range(args.rounds):
        figures = one_round(args.binary, artifacts)
        rounds.append(figures)
        print(f"round {number + 1}: " + json.dumps(figures), flush=True)
    if args.json:
        pathlib.Path(args.json).write_text(json.dumps(rounds, indent=2))


if __name__ == "__main__":
    main()
