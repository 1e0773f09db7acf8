"""Runs the built program: on the display there is, or under Xvfb with screenshots of both windows.
Serves the local stand-in of the remote application when the program was built against it."""

import os
import pathlib
import subprocess
import sys
import time

root = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(root / "tests" / "e2e"))
from harness.remote import PORT, RemoteApp  # noqa: E402
from harness.x11 import Display  # noqa: E402

binary, url = sys.argv[1], sys.argv[2]
LOADING, MAIN = "Lumetrium - Loading...", "Lumetrium"


def has_display():
    return bool(os.environ.get("DISPLAY")) and subprocess.run(
        ["xdpyinfo"], capture_output=True).returncode == 0


def wait_for(condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return None


remote = RemoteApp() if url == f"http://127.0.0.1:{PORT}/" else None
try:
    if has_display():
        sys.exit(subprocess.run([binary]).returncode)

    shots = root / "out" / "screenshots"
    shots.mkdir(parents=True, exist_ok=True)
    display = Display()
    program = subprocess.Popen([binary], env=display.env())
    try:
        mapped = lambda title: (lambda w: w if w and w.mapped else None)(display.window(title))
        loading = wait_for(lambda: mapped(LOADING), 30)
        if not loading:
            sys.exit("the loading window did not appear")
        time.sleep(2.5)  # the page's own animations are under way by then
        print("loading window:", display.screenshot(loading.window_id, str(shots / "loading-window.png")))
        main = wait_for(lambda: mapped(MAIN) if not display.window(LOADING) else None, 30)
        if not main:
            sys.exit("the main window was not shown")
        time.sleep(1.5)
        print("main window:   ", display.screenshot(main.window_id, str(shots / "main-window.png")))
        display.request_close(main.window_id)
        program.wait(timeout=20)
    finally:
        if program.poll() is None:
            program.kill()
        display.close()
finally:
    if remote:
        remote.close()
