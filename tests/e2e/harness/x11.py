"""A private X server (Xvfb) and the few things the tests do with its windows: list them with their
geometry and map state, grab their pixels, and ask one to close as its close button would."""

import ctypes
import os
import pathlib
import re
import struct
import subprocess
import tempfile
from dataclasses import dataclass

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080


@dataclass
class TopLevel:
    window_id: str
    title: str
    x: int
    y: int
    width: int
    height: int
    mapped: bool
    depth: int  # position among the root's children from the top: 0 is above every other


class Display:
    """The server picks its own number (-displayfd) and listens on an abstract socket only (Linux), which
    the X libraries try first. A socket file in /tmp/.X11-unix would tie it to what else runs: a server
    in another network namespace takes the same number by replacing the file, and removes it when it ends,
    and clients that look for the file then find no server. An abstract name cannot be taken while it is
    held and goes away with its holder.

    -noreset: by default an X server starts afresh whenever its last client leaves, and a client that
    connects at that moment is turned away ("cannot open display"). Here clients come and go all the time
    (each xwininfo, each program that ends), so a program started just after another one ended, or between
    two polls, would now and then find no display."""

    kind = "x11"
    # The program decides where its windows go and how they stack.
    program_stacks = True
    # What grab() writes, as ImageMagick names it.
    grab_format = "xwd"

    def __init__(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT, scale=1):
        """`width` and `height` in the toolkit's logical pixels; at `scale` 2 the screen has twice as many
        pixels each way and GTK draws each window at that scale (GDK_SCALE), as on a high-density screen."""
        self.scale = scale
        width, height = width * scale, height * scale
        read_end, write_end = os.pipe()
        # A file, not a pipe: a server that writes to a pipe nobody reads would block, or die once it is closed.
        self.messages = tempfile.TemporaryFile()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-nolisten", "unix", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=self.messages)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number.isdigit():
            self.server.kill()
            self.server.wait()
            self.messages.seek(0)
            raise RuntimeError(f"Xvfb did not start: {self.messages.read().decode(errors='replace')[-2000:]}")
        self.name = ":" + number

    def env(self):
        env = {key: value for key, value in os.environ.items() if key not in ("WAYLAND_DISPLAY", "GDK_SCALE")}
        return {**env, "DISPLAY": self.name, "GDK_BACKEND": "x11", "GDK_SCALE": str(self.scale)}

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)
        self.messages.close()

    def top_levels(self):
        """Every named child of the root window, mapped or not, top-most first (as xwininfo lists them)."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.env(), capture_output=True,
                              text=True, check=True).stdout
        found = []
        for match in re.finditer(r'^\s+(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', tree, re.M):
            window_id, title = match.group(1), match.group(2)
            info = subprocess.run(["xwininfo", "-id", window_id], env=self.env(), capture_output=True,
                                  text=True).stdout
            fields = [re.search(rf"{name}:\s+(-?\d+)", info)
                      for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
            if not all(fields):
                continue  # gone between the two calls
            x, y, width, height = (int(field.group(1)) for field in fields)
            found.append(TopLevel(window_id, title, x, y, width, height, "IsViewable" in info, len(found)))
        return found

    def window(self, title):
        return next((w for w in self.top_levels() if w.title == title), None)

    def mapped_id(self, title):
        """The id of the window with this title if it is mapped, else None. One xwininfo call, so cheap
        enough to poll for the moment a window goes on or off screen."""
        info = subprocess.run(["xwininfo", "-name", title], env=self.env(), capture_output=True, text=True).stdout
        found = re.search(r"Window id: (0x[0-9a-f]+)", info)
        return found.group(1) if found and "IsViewable" in info else None

    def screenshot(self, window_id, path):
        """Saves the window's pixels as PNG; None when the window went away meanwhile."""
        with tempfile.NamedTemporaryFile(suffix=".xwd") as dump:
            grabbed = subprocess.run(["xwd", "-silent", "-id", window_id, "-out", dump.name], env=self.env(),
                                     capture_output=True)
            if grabbed.returncode != 0:
                return None
            subprocess.run(["/usr/bin/convert", f"xwd:{dump.name}", path], check=True)
        return path

    def grab(self, window_id, path):
        """Dumps the window's pixels as xwd writes them (judged later with grab_is_uniform); False when the
        window went away meanwhile. Cheaper than screenshot(): nothing is converted while grabbing."""
        return subprocess.run(["xwd", "-silent", "-id", window_id, "-out", str(path)], env=self.env(),
                              capture_output=True).returncode == 0

    @staticmethod
    def grab_is_uniform(path):
        """Whether an xwd dump shows one colour only (bits that carry no colour ignored)."""
        data = pathlib.Path(path).read_bytes()
        fields = struct.unpack(">25I", data[:100])
        header_size, byte_order, bits_per_pixel, bytes_per_line = fields[0], fields[7], fields[11], fields[12]
        red, green, blue, colours = fields[14], fields[15], fields[16], fields[19]
        width, height = fields[4], fields[5]
        pixels = data[header_size + 12 * colours:]
        if width == 0 or height == 0:
            return True
        unit = bits_per_pixel // 8
        mask = red | green | blue
        order = "little" if byte_order == 0 else "big"
        first = int.from_bytes(pixels[:unit], order) & mask
        for row in range(height):
            line = pixels[row * bytes_per_line:row * bytes_per_line + width * unit]
            if line.count(line[:unit]) == width and int.from_bytes(line[:unit], order) & mask == first:
                continue
            for i in range(0, len(line), unit):
                if int.from_bytes(line[i:i + unit], order) & mask != first:
                    return False
        return True

    @staticmethod
    def colours(png_path):
        """The set of "#RRGGBB" colours in an image."""
        histogram = subprocess.run(["/usr/bin/convert", png_path, "-alpha", "off", "-format", "%c", "histogram:info:-"],
                                   capture_output=True, text=True, check=True).stdout
        return set(re.findall(r"#([0-9A-F]{6})\b", histogram))

    def request_close(self, window_id):
        """Sends WM_DELETE_WINDOW, which is what a window manager does for the close button."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        display = x11.XOpenDisplay(self.name.encode())
        try:
            event = ClientMessage()
            event.type = 33  # ClientMessage
            event.window = int(window_id, 16)
            event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)
