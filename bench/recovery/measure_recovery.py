"""Figures for crash recovery and the offline page, on the real program under Xvfb:
  - from SIGKILL of main's web process (after the hand-over) to the program's log line about it, to the
    stand-in's page loaded and answering its bridge calls (its report), and to the page painted again (a
    screenshot with the stand-in's purple after one without it, or after the report when the view never went
    blank);
  - from the stand-in remote starting, while main shows the offline page, to the app painted (the stand-in's
    background on screen and the offline page's yellow badge gone).
Screenshots are polled, so paint times are as fine as one grab (a few hundred ms on a busy machine).

    tests/isolated /usr/bin/python3 bench/recovery/measure_recovery.py --binary out/dev/src/lumetra --rounds 5
"""

import argparse
import os
import pathlib
import shutil
import signal
import statistics
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))
from harness.polling import poll  # noqa: E402
from harness.processes import past_its_handshake, web_processes  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.remote import RemoteApp  # noqa: E402
from harness.x11 import Display  # noqa: E402

LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"
PURPLE, STAND_IN_BACKGROUND, OFFLINE_YELLOW = "9955F0", "EBE4FD", "FBBF24"


def killable(program):
    """The program's web processes once each is past the hand-shake of its start: killing one before that
    ends the whole program (harness.processes.past_its_handshake)."""
    found = web_processes(program.process.pid)
    return found if found and all(map(past_its_handshake, found)) else None


def handed_over(display):
    main = display.mapped_id(MAIN)
    return main if main and not display.window(LOADING) else None


def output(program):
    program.output.flush()
    program.output.seek(0)
    return program.output.read()


def colours(display, window_id, shot):
    return Display.colours(shot) if display.screenshot(window_id, shot) else set()


def crash_round(binary, display, shot):
    home = tempfile.mkdtemp(prefix="lumetra-bench-recovery-")
    remote = RemoteApp()
    program = Program(binary, display, home)
    try:
        main = poll(lambda: handed_over(display), 90)
        if not main or not remote.wait_for_reports(1, 60):
            return None
        poll(lambda: PURPLE in colours(display, main, shot), 20)
        seen = len(remote.reports)
        pids = poll(lambda: killable(program), 30)
        if not pids:
            return None
        killed = time.monotonic()
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        went_blank = False
        reported = None
        noticed = None
        while time.monotonic() - killed < 60:
            if noticed is None and "window main: its web process" in output(program):
                noticed = time.monotonic() - killed
            if reported is None and len(remote.reports) > seen:
                reported = time.monotonic() - killed
            purple = PURPLE in colours(display, main, shot)
            if not purple:
                went_blank = True
            elif went_blank or reported is not None:
                return reported, time.monotonic() - killed, went_blank, noticed
        return None
    finally:
        program.stop()
        remote.close()
        shutil.rmtree(home, ignore_errors=True)


def offline_round(binary, display, shot):
    home = tempfile.mkdtemp(prefix="lumetra-bench-offline-")
    program = Program(binary, display, home)
    remote = None
    try:
        main = poll(lambda: handed_over(display), 90)
        if not main or not poll(lambda: {OFFLINE_YELLOW, PURPLE} <= colours(display, main, shot), 30):
            return None
        started = time.monotonic()
        remote = RemoteApp()
        app = poll(lambda: (lambda seen: STAND_IN_BACKGROUND in seen and OFFLINE_YELLOW not in seen)(
            colours(display, main, shot)), 120)
        return time.monotonic() - started if app else None
    finally:
        program.stop()
        if remote:
            remote.close()
        shutil.rmtree(home, ignore_errors=True)


def summary(name, values):
    if not values:
        print(f"{name}: no successful round")
        return
    print(f"{name}: median {statistics.median(values):.2f} s, min {min(values):.2f} s, max {max(values):.2f} s "
          f"({len(values)} rounds)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    display = Display()
    shot = tempfile.mktemp(suffix=".png")
    try:
        crashes = [crash_round(args.binary, display, shot) for _ in range(args.rounds)]
        offline = [offline_round(args.binary, display, shot) for _ in range(args.rounds)]
    finally:
        display.close()
    done = [c for c in crashes if c]
    print(f"crash rounds: {len(done)} of {args.rounds}; the view went blank before repainting in "
          f"{sum(1 for c in done if c[2])}")
    summary("killed web process -> the program logged it", [c[3] for c in done if c[3] is not None])
    summary("killed web process -> page loaded and answering", [c[0] for c in done if c[0] is not None])
    summary("killed web process -> page painted again", [c[1] for c in done])
    summary("remote back -> app painted", [o for o in offline if o is not None])
    print("raw:", crashes, offline)


if __name__ == "__main__":
    main()
