"""Runs the built program: on the display there is, or under Xvfb with screenshots of both windows.
Serves the local stand-in of the remote application when the program was built against it."""

import os
import pathlib
import re
import subprocess
import sys
import time

root = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(root / "tests" / "e2e"))
from harness.remote import PORT, RemoteApp  # noqa: E402
from harness.screen import capture_area  # noqa: E402
from harness.x11 import Display, TopLevel  # noqa: E402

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


def on_screen(display, title):
    """The mapped window with this title and where it is, from one xwininfo call (cheap enough to poll
    while a short-lived window is up); None when there is none."""
    info = subprocess.run(["xwininfo", "-name", title], env=display.env(), capture_output=True, text=True).stdout
    fields = [re.search(rf"{name}:\s+(-?\d+)", info)
              for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    found = re.search(r"Window id: (0x[0-9a-f]+)", info)
    if not found or "IsViewable" not in info or not all(fields):
        return None
    x, y, width, height = (int(field.group(1)) for field in fields)
    return TopLevel(found.group(1), title, x, y, width, height, True, 0)


def settled(display, title, timeout=30):
    """The window once it is on screen and has kept its place and size for half a second (without a window
    manager GTK may map a window at 0,0 and move it a moment later); None if that does not happen."""
    last, since = None, 0.0

    def check():
        nonlocal last, since
        window = on_screen(display, title)
        geometry = (window.window_id, window.x, window.y, window.width, window.height) if window else None
        if geometry != last:
            last, since = geometry, time.monotonic()
            return None
        return window if geometry and time.monotonic() - since >= 0.5 else None

    return wait_for(check, timeout)


def screenshot(display, window, path):
    """What the screen shows where the window is, as a person sees it: the web view draws into a child
    window of its own, which a dump of the top-level window does not hold. None when the window left the
    screen meanwhile (the picture may then show what was beneath it); the run ends when no picture can be
    taken at all."""
    failure = capture_area(display, window, path)
    if failure:
        sys.exit(f"no screenshot of \"{window.title}\": {failure}")
    return path if display.mapped_id(window.title) == window.window_id else None


def painted(path):
    return len(Display.colours(str(path))) > 1


def loading_screenshot(display, loading, path):
    """The loading window once its page has been on screen for a while (its animations under way), else
    the last picture of it before it closed."""
    partial = path.with_suffix(".partial.png")
    taken, painted_at = None, None
    while display.mapped_id(LOADING) == loading.window_id:
        if screenshot(display, loading, partial) and (painted(partial) or painted_at is None):
            taken = partial.replace(path)
            if painted(taken):
                painted_at = painted_at or time.monotonic()
                if time.monotonic() - painted_at >= 2.5:
                    break
        time.sleep(0.2)
    partial.unlink(missing_ok=True)
    return taken


def report(name, path):
    print(f"{name}{path}" + ("" if painted(path) else "  (blank: its page had not painted yet)"))


remote = RemoteApp() if url == f"http://127.0.0.1:{PORT}/" else None
try:
    if has_display():
        sys.exit(subprocess.run([binary]).returncode)

    shots = root / "out" / "screenshots"
    shots.mkdir(parents=True, exist_ok=True)
    display = Display()
    program = subprocess.Popen([binary], env=display.env())
    try:
        for old in shots.glob("*.png"):
            old.unlink()
        loading = settled(display, LOADING)
        if not loading:
            sys.exit("the loading window did not appear")
        shot = loading_screenshot(display, loading, shots / "loading-window.png")
        if not shot:
            sys.exit("no screenshot of the loading window: it closed before a picture of it could be taken")
        report("loading window: ", shot)
        main = wait_for(lambda: settled(display, MAIN, timeout=1) if not display.mapped_id(LOADING) else None, 30)
        if not main:
            sys.exit("the main window was not shown")
        time.sleep(1.5)
        shot = screenshot(display, main, shots / "main-window.png")
        if not shot:
            sys.exit("no screenshot of the main window: it left the screen before a picture could be taken")
        report("main window:    ", shot)
        display.request_close(main.window_id)
        program.wait(timeout=20)
    finally:
        if program.poll() is None:
            program.kill()
        display.close()
finally:
    if remote:
        remote.close()
