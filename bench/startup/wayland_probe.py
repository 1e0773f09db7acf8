"""The benchmark's look at a Wayland screen, with the calls of x_probe.XProbe that the start-up figures use:
the windows on screen by title, and whether one shows a single colour. It goes through the end-to-end
tests' compositor (tests/e2e/harness/wayland.py): swaymsg for the window tree, grim for the pixels.

Nothing outside the compositor can read a window's own pixels or hear when it is drawn (there is no DAMAGE):
a grab is what the output shows in the window's screen area, and the probe polls. A window the compositor
lists is mapped, since a Wayland window exists for it only once it has given a frame; one that is not
listed is gone."""


class WaylandProbe:
    def __init__(self, compositor):
        self.compositor = compositor
        compositor.follow_windows()
        self.windows = {}
        self.last = None

    def close(self):
        pass

    def top_levels(self):
        """{title: window id} of the windows on screen. Their geometry is kept for the grabs that follow."""
        self.windows = {window.window_id: window for window in self.compositor.top_levels()}
        return {window.title: window.window_id for window in reversed(list(self.windows.values()))}

    def watch(self, _window):
        """No drawing reports under Wayland: the caller polls."""
        return None

    def gone_at(self, window_id):
        """When the compositor unmapped the window, by its own event (time.monotonic()), or None. A listing
        polled with swaymsg sees it 10 to 30 ms later, and a grab takes 50 ms and more on top."""
        closes = self.compositor.window_events(window_id, "close")
        return closes[0] if closes else None

    def is_viewable(self, window_id):
        return window_id in self.windows

    def grab_is_uniform(self, window_id, until_drawn=False):
        """None when the window is not on screen (as of the last listing), else whether its screen area
        shows one colour. The compositor lists a window a moment before it draws it on the output, and the
        area shows the bare desktop meanwhile: with `until_drawn`, that is None too (no frame of the window
        yet); without it, what a person sees there, nothing of the program, counts as one colour."""
        window = self.windows.get(window_id)
        pixels = window and self.compositor.area_pixels(window)
        if not pixels:
            return None
        self.last = pixels
        if until_drawn and self.compositor.shows_desktop(pixels):
            return None
        return self.compositor.pixels_are_uniform(pixels)

    def save_last_grab(self, path):
        """The last grab as binary PPM, for looking at afterwards."""
        with open(path, "wb") as out:
            out.write(self.last)
        return True
