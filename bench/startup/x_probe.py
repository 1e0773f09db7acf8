"""A direct Xlib connection for the benchmark: listing the top-level windows, grabbing a window's pixels
through shared memory, and hearing from the server (DAMAGE) when something is drawn into a window, so
that a first frame is seen within milliseconds without grabbing in a loop. Grabbing in a loop, and far
more so starting xwd for each grab, takes enough of the processor to delay the very paint it waits for."""

import ctypes
import select
import time

_IS_VIEWABLE = 2
_ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)
_Z_PIXMAP = 2


class _XImage(ctypes.Structure):
    # Only the leading members, which are all this reads; Xlib allocates and frees the whole structure.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


def is_uniform(pixels, width, height, bytes_per_line, bits_per_pixel, byte_order, colour_mask):
    """Whether the pixels show a single colour, ignoring row padding and the byte that carries no colour."""
    if width <= 0 or height <= 0:
        return True
    row_bytes = width * bits_per_pixel // 8
    if row_bytes != bytes_per_line:
        pixels = b"".join(pixels[y * bytes_per_line:y * bytes_per_line + row_bytes] for y in range(height))
    if bits_per_pixel != 32:
        unit = max(bits_per_pixel // 8, 1)
        return pixels == pixels[:unit] * (len(pixels) // unit)
    for k in range(4):
        shift = 8 * k if byte_order == 0 else 8 * (3 - k)
        if not (colour_mask >> shift) & 0xFF:
            continue
        plane = pixels[k::4]
        if plane.count(plane[0]) != len(plane):
            return False
    return True


class _XShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


class _SharedImage:
    """An image in a shared memory segment that the server writes a window's pixels into: no 4 MB copy
    through the socket for each grab."""

    def __init__(self, x11, xext, display, attributes):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmdt.argtypes = [ctypes.c_void_p]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        self.libc, self.x11, self.xext, self.display = libc, x11, xext, display
        self.size_key = (attributes.width, attributes.height)
        self.info = _XShmSegmentInfo()
        self.image = xext.XShmCreateImage(display, attributes.visual, attributes.depth, _Z_PIXMAP, None,
                                          ctypes.byref(self.info), attributes.width, attributes.height)
        if not self.image:
            raise OSError("XShmCreateImage failed")
        image = self.image.contents
        self.bytes = image.bytes_per_line * image.height
        self.info.shmid = libc.shmget(0, self.bytes, 0o1000 | 0o600)  # IPC_PRIVATE, IPC_CREAT
        if self.info.shmid < 0:
            raise OSError(ctypes.get_errno(), "shmget failed")
        self.info.shmaddr = libc.shmat(self.info.shmid, None, 0)
        image.data = self.info.shmaddr
        self.info.readOnly = 0
        attached = xext.XShmAttach(display, ctypes.byref(self.info))
        x11.XSync(display, 0)
        libc.shmctl(self.info.shmid, 0, None)  # IPC_RMID: gone once both sides have detached
        if not attached:
            self.close()
            raise OSError("XShmAttach failed")

    def grab(self, window):
        if not self.xext.XShmGetImage(self.display, window, self.image, 0, 0, _ALL_PLANES):
            return None
        return ctypes.string_at(self.info.shmaddr, self.bytes)

    def close(self):
        self.xext.XShmDetach(self.display, ctypes.byref(self.info))
        self.x11.XSync(self.display, 0)
        self.image.contents.data = None  # the segment is not Xlib's to free
        self.x11.XDestroyImage(self.image)
        self.libc.shmdt(ctypes.c_void_p(self.info.shmaddr))


class _Watch:
    """Map and draw events of one window, read from the probe's connection."""

    _MAP_NOTIFY, _STRUCTURE_NOTIFY_MASK, _REPORT_NON_EMPTY = 19, 1 << 17, 3

    def __init__(self, probe, window):
        self.probe = probe
        x11, damage = probe.x11, probe.damage
        x11.XSelectInput(probe.display, window, self._STRUCTURE_NOTIFY_MASK)
        self.damage = damage.XDamageCreate(probe.display, window, self._REPORT_NON_EMPTY)
        x11.XSync(probe.display, 0)

    def wait(self, timeout):
        """Blocks up to timeout for events; returns (mapped, drawn), each the monotonic time of its first
        event or None. Taking the damage away re-arms it for the next drawing."""
        x11 = self.probe.x11
        mapped = drawn = None
        if not x11.XPending(self.probe.display):
            select.select([self.probe.fd], [], [], timeout)
        event = (ctypes.c_long * 24)()
        while x11.XPending(self.probe.display):
            x11.XNextEvent(self.probe.display, event)
            kind = ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0]
            now = time.monotonic()
            if kind == self._MAP_NOTIFY and mapped is None:
                mapped = now
            elif kind == self.probe.damage_event and drawn is None:
                drawn = now
        if drawn is not None:
            self.probe.damage.XDamageSubtract(self.probe.display, self.damage, 0, 0)
            x11.XSync(self.probe.display, 0)
        return mapped, drawn

    def close(self):
        self.probe.damage.XDamageDestroy(self.probe.display, self.damage)
        self.probe.x11.XSync(self.probe.display, 0)


class XProbe:
    def __init__(self, display_name):
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xext = ctypes.cdll.LoadLibrary("libXext.so.6")
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        xext.XShmCreateImage.restype = ctypes.POINTER(_XImage)
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_void_p, ctypes.POINTER(_XShmSegmentInfo), ctypes.c_uint,
                                         ctypes.c_uint]
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XShmSegmentInfo)]
        xext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XShmSegmentInfo)]
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XImage), ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]
        self.xext = xext
        damage = ctypes.cdll.LoadLibrary("libXdamage.so.1")
        damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int)]
        damage.XDamageCreate.restype = ctypes.c_ulong
        damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        damage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.damage = damage
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        # Windows come and go between two requests; the default handler would end this process on the
        # first BadWindow or BadMatch, so errors are ignored and the calls' results checked instead.
        self._ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda _d, _e: 0)
        x11.XSetErrorHandler(self._ignore)
        self.x11 = x11
        self.name = display_name
        self.display = x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")
        self.root = x11.XDefaultRootWindow(self.display)
        self.shared = bool(xext.XShmQueryExtension(self.display))
        self.fd = x11.XConnectionNumber(self.display)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        has_damage = damage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base))
        self.damage_event = event_base.value if has_damage else None  # XDamageNotify is the first event
        self.shared_image = None
        self.last = None

    def close(self):
        if self.shared_image:
            self.shared_image.close()
        self.x11.XCloseDisplay(self.display)

    def top_levels(self):
        """{title: window id} of the root's named children, mapped or not."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x11.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return {}
        found = {}
        try:
            for i in range(count.value):
                name = ctypes.c_char_p()
                if self.x11.XFetchName(self.display, children[i], ctypes.byref(name)) and name.value is not None:
                    found[name.value.decode(errors="replace")] = children[i]
                    self.x11.XFree(name)
        finally:
            if children:
                self.x11.XFree(children)
        return found

    def watch(self, window):
        """Map and draw events of the window, or None when the server has no DAMAGE."""
        return _Watch(self, window) if self.damage_event is not None else None

    def attributes(self, window):
        attributes = _XWindowAttributes()
        if not self.x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return None
        return attributes

    def gone_at(self, _window):
        """Nothing to add: the listing and the grabs through shared memory take a few milliseconds here."""
        return None

    def is_viewable(self, window):
        attributes = self.attributes(window)
        return attributes is not None and attributes.map_state == _IS_VIEWABLE

    def grab_is_uniform(self, window, until_drawn=False):
        """None while the window cannot be grabbed (not mapped yet), else whether it shows one colour. A
        grab holds the window's own pixels, whatever is on screen: `until_drawn` (wayland_probe.py) changes
        nothing here."""
        attributes = self.attributes(window)
        if attributes is None or attributes.map_state != _IS_VIEWABLE:
            return None
        if self.shared:
            return self._shared_grab_is_uniform(window, attributes)
        image = self.x11.XGetImage(self.display, window, 0, 0, attributes.width, attributes.height, _ALL_PLANES,
                                   _Z_PIXMAP)
        if not image:
            return None
        try:
            return self._keep_and_test(ctypes.string_at(image.contents.data, image.contents.bytes_per_line *
                                                        image.contents.height), image.contents)
        finally:
            self.x11.XDestroyImage(image)

    def _shared_grab_is_uniform(self, window, attributes):
        if self.shared_image and self.shared_image.size_key != (attributes.width, attributes.height):
            self.shared_image.close()
            self.shared_image = None
        if not self.shared_image:
            self.shared_image = _SharedImage(self.x11, self.xext, self.display, attributes)
        pixels = self.shared_image.grab(window)
        if pixels is None:
            return None
        return self._keep_and_test(pixels, self.shared_image.image.contents)

    def _keep_and_test(self, pixels, i):
        self.last = (pixels, i.width, i.height, i.bytes_per_line, i.bits_per_pixel, i.byte_order)
        # Fast path: every whole pixel, padding byte included, equal to the first.
        if i.bits_per_pixel == 32 and i.bytes_per_line == 4 * i.width and \
                pixels.count(pixels[:4]) == i.width * i.height:
            return True
        return is_uniform(pixels, i.width, i.height, i.bytes_per_line, i.bits_per_pixel, i.byte_order,
                          i.red_mask | i.green_mask | i.blue_mask)

    def save_last_grab(self, path):
        """The last grabbed pixels as a binary PPM, for looking at afterwards (32-bit pixels only)."""
        pixels, width, height, bytes_per_line, bits_per_pixel, byte_order = self.last
        if bits_per_pixel != 32 or bytes_per_line != width * 4:
            return False
        red, green, blue = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[red::4], pixels[green::4], pixels[blue::4]
        with open(path, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (width, height))
            out.write(rgb)
        return True
