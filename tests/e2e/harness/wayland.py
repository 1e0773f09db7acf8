"""A private Wayland compositor (sway on its headless backend) and the few things the tests do with its
windows, with the same calls as x11.Display: list them with their geometry, grab their pixels, and ask one to
close as its close button would.

The compositor runs as an ordinary user, as on a desktop (the tests run as root). Its runtime folder is a
fresh one of its own, and it names its socket there itself; the program is given the socket's full path, so
that its own runtime folder stays its own. Nothing is fixed that another compositor or X server beside it
could take.

Where the compositor decides what X11 leaves to the program, it is set up as a normal floating desktop:
every window floats at the size it asks for, without borders or title bar (GTK draws none either), and sway
centres a new floating window on the output and puts it on top. The program cannot place or stack a window
under Wayland; the tests check what the person sees there, not a stacking order."""

import glob
import json
import os
import pathlib
import pwd
import shutil
import subprocess
import tempfile
import threading
import time

from harness.polling import poll
from harness.x11 import SCREEN_HEIGHT, SCREEN_WIDTH, Display, TopLevel

# The unprivileged user the compositor runs as.
COMPOSITOR_USER = "nobody"

CONFIG = """\
output HEADLESS-1 resolution {width}x{height} scale {scale}
xwayland disable
default_border none
default_floating_border none
focus_on_window_activation none
for_window [title=".*"] floating enable
"""


class Compositor:
    """Screen size and scale as on X11: `width` and `height` are the output's logical size; at scale 2 it
    has twice as many pixels each way, as a high-density screen has."""

    kind = "wayland"
    # The compositor places and stacks the windows: a new one goes on top.
    program_stacks = False
    # What grab() writes, as ImageMagick names it.
    grab_format = "ppm"

    def __init__(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, scale=1):
        self.scale = scale
        self.folder = tempfile.mkdtemp(prefix="lumetra-wayland-")
        user = pwd.getpwnam(COMPOSITOR_USER)
        os.chown(self.folder, user.pw_uid, user.pw_gid)
        os.chmod(self.folder, 0o700)
        config = pathlib.Path(self.folder) / "config"
        config.write_text(CONFIG.format(width=width * scale, height=height * scale, scale=scale))
        self.messages = tempfile.TemporaryFile()
        env = {"PATH": "/usr/bin:/bin", "HOME": self.folder, "XDG_RUNTIME_DIR": self.folder,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.server = subprocess.Popen(
            ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups",
             "sway", "-c", str(config)],
            env=env, cwd=self.folder, stdout=subprocess.DEVNULL, stderr=self.messages)
        sockets = poll(self._sockets, 20, 0.02)
        if not sockets:
            self.close()
            raise RuntimeError(f"sway did not start: {self._messages()}")
        self.socket, self.ipc = sockets
        # The colour of the bare desktop, to tell a window that the compositor has not drawn yet.
        self.desktop = self._pixels("0,0 1x1").split(b"\n", 3)[3][:3]

    def _sockets(self):
        """The compositor's socket and its command socket, once both are there."""
        if self.server.poll() is not None:
            raise RuntimeError(f"sway ended: {self._messages()}")
        displays = [p for p in glob.glob(os.path.join(self.folder, "wayland-*")) if not p.endswith(".lock")]
        commands = glob.glob(os.path.join(self.folder, "sway-ipc.*.sock"))
        return (displays[0], commands[0]) if displays and commands else None

    def _messages(self):
        self.messages.seek(0)
        return self.messages.read().decode(errors="replace")[-2000:]

    def env(self):
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "GDK_SCALE")}
        return {**env, "WAYLAND_DISPLAY": self.socket, "GDK_BACKEND": "wayland"}

    def close(self):
        follower = getattr(self, "_follower", None)
        if follower:
            follower.terminate()
            follower.wait()
        self.server.terminate()
        try:
            self.server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        self.messages.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def _command(self, *arguments):
        return subprocess.run(["swaymsg", "-s", self.ipc, *arguments], capture_output=True, text=True)

    def top_levels(self):
        """Every window on screen, top-most first. A Wayland window that is not mapped does not exist for the
        compositor; it is not listed."""
        tree = self._command("-r", "-t", "get_tree")
        if tree.returncode != 0:
            return []
        floating = []

        def walk(node):
            floating.extend(node.get("floating_nodes", []))
            for child in node.get("nodes", []):
                walk(child)
            for child in node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(tree.stdout))
        # Sway draws its floating windows in the order it lists them: the last is on top.
        windows = [node for node in reversed(floating) if node.get("name") is not None and node.get("pid")]
        return [TopLevel(str(node["id"]), node["name"], node["rect"]["x"], node["rect"]["y"], node["rect"]["width"],
                         node["rect"]["height"], True, depth) for depth, node in enumerate(windows)]

    def window(self, title):
        return next((w for w in self.top_levels() if w.title == title), None)

    def mapped_id(self, title):
        window = self.window(title)
        return window.window_id if window else None

    def _area(self, window_id):
        window = next((w for w in self.top_levels() if w.window_id == window_id), None)
        return f"{window.x},{window.y} {window.width}x{window.height}" if window else None

    def _pixels(self, area):
        """The output's pixels in `area` ("x,y wxh", logical pixels) as binary PPM, or None."""
        env = {**os.environ, "WAYLAND_DISPLAY": self.socket}
        taken = subprocess.run(["grim", "-t", "ppm", "-g", area, "-"], env=env, capture_output=True)
        return taken.stdout if taken.returncode == 0 else None

    def _capture(self, window_id, path, kind):
        """The window's screen area, once the compositor has drawn the window there: it lists a window as soon
        as the window has given it a frame, and draws that frame on the output a moment later."""
        area = self._area(window_id)
        pixels = area and poll(lambda: self._drawn(self._pixels(area)), 2, 0.01)
        if not pixels:
            return False
        if kind == "png":
            # The same grab, converted: a second grab would come too late for a window that is on screen only
            # for a moment (a loading window handed over soon after its first frame, on a busy machine).
            return subprocess.run(["/usr/bin/convert", "ppm:-", f"png:{path}"], input=pixels,
                                  capture_output=True).returncode == 0
        pathlib.Path(path).write_bytes(pixels)
        return True

    def _drawn(self, pixels):
        """The pixels, unless they show only the bare desktop."""
        return None if not pixels or self.shows_desktop(pixels) else pixels

    def shows_desktop(self, pixels):
        """Whether binary PPM shows only the bare desktop."""
        body = pixels.split(b"\n", 3)[3]
        return body == self.desktop * (len(body) // 3)

    def screenshot(self, window_id, path):
        """Saves the screen area of the window as PNG, in the output's own pixels; None when it went away."""
        return path if self._capture(window_id, path, "png") else None

    def grab(self, window_id, path):
        """Grabs the window's screen area as it is now (judged later with grab_is_uniform); False when the
        window went away meanwhile."""
        return self._capture(window_id, path, "ppm")

    def area_pixels(self, window):
        """What the output shows now in the screen area of `window` (a TopLevel), as binary PPM, or None.
        Unlike grab(), it does not wait for the compositor to draw the window there: a probe that times
        what a person sees counts the bare desktop too."""
        return self._pixels(f"{window.x},{window.y} {window.width}x{window.height}")

    @staticmethod
    def grab_is_uniform(path):
        """Whether a grab (binary PPM) shows one colour only."""
        return Compositor.pixels_are_uniform(pathlib.Path(path).read_bytes())

    @staticmethod
    def pixels_are_uniform(data):
        """Whether binary PPM shows one colour only."""
        # "P6\n<width> <height>\n255\n" then the pixels.
        pixels = data.split(b"\n", 3)[3]
        return pixels == pixels[:3] * (len(pixels) // 3)

    colours = staticmethod(Display.colours)

    def follow_windows(self):
        """From now on, notes when the compositor maps and unmaps each window, by its own events (read with
        window_events()). It maps a window when the window commits its first frame, so a window's "new"
        event is that frame's arrival; the output shows it at its next repaint."""
        self._events = []
        self._events_lock = threading.Lock()
        self._follower = subprocess.Popen(["swaymsg", "-s", self.ipc, "-m", "-r", "-t", "subscribe", '["window"]'],
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

        def read():
            for line in self._follower.stdout:
                seen = time.monotonic()
                try:
                    event = json.loads(line)
                except ValueError:
                    continue
                with self._events_lock:
                    self._events.append((seen, event.get("change"), str(event.get("container", {}).get("id"))))

        threading.Thread(target=read, daemon=True).start()

    def window_events(self, window_id, change):
        """When (time.monotonic()) the window of `window_id` had each event `change` ("new", "close"), since
        follow_windows()."""
        with self._events_lock:
            return [seen for seen, kind, window in self._events if kind == change and window == window_id]

    def request_close(self, window_id):
        """Asks the window to close, as the compositor's close button would."""
        self._command(f"[con_id={window_id}]", "kill")

