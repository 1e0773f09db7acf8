"""The engine's helper processes of a program, found through /proc."""

import os
import pathlib


def _children(pid):
    try:
        tasks = pathlib.Path(f"/proc/{pid}/task").iterdir()
        found = []
        for task in tasks:
            found += [int(child) for child in (task / "children").read_text().split()]
        return found
    except OSError:
        return []


def _name(pid):
    try:
        return pathlib.Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return ""


def descendants(pid):
    """Every process below `pid` (sandbox launchers included), depth first."""
    found = []
    for child in _children(pid):
        found.append(child)
        found += descendants(child)
    return found


def web_processes(pid):
    """The WebKit web content processes below `pid` (the network process is not one of them)."""
    # comm is cut at 15 characters: "WebKitWebProces".
    return [p for p in descendants(pid) if _name(p).startswith("WebKitWebProces")]


def past_its_handshake(pid):
    """Whether web process `pid` has told the UI process its process id, after which killing it is a crash
    the program recovers from. Before that the engine ends the whole program ("readPIDFromPeer: Unexpected
    short read", a fatal GLib error in the UI process, which no handler can turn back), and that lasts
    about 0.65 s of a web process's life here on a quiet machine, longer on a busy one: no age is safe. The
    engine starts the process with the socket for its id as its third argument and closes it once sent; the
    process soon opens something else under that number (a file of /proc, seen), but no socket."""
    try:
        socket_fd = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[3].decode()
    except (OSError, IndexError):
        return False
    if not socket_fd.isdigit():
        return False
    try:
        return not os.readlink(f"/proc/{pid}/fd/{socket_fd}").startswith("socket:")
    except FileNotFoundError:
        return True
    except OSError:
        return False
