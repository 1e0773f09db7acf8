"""A private D-Bus session bus, for what is started through one: the accessibility bus and its registry,
which a GTK program and a screen reader find through the session bus. The bus listens in a folder of its own,
and the services it starts keep their files there, so a test reaches neither the machine's session nor
another test's."""

import os
import shutil
import subprocess
import tempfile


class SessionBus:
    def __init__(self, display):
        self.folder = tempfile.mkdtemp(prefix="lumetra-bus-")
        # What the bus starts inherits this: the display (the accessibility bus names itself on the display's
        # root window) and a runtime folder of the test's own.
        env = {key: value for key, value in display.env().items() if key != "DBUS_SESSION_BUS_ADDRESS"}
        env["XDG_RUNTIME_DIR"] = self.folder
        read_end, write_end = os.pipe()
        self.messages = tempfile.TemporaryFile()
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", f"--address=unix:path={self.folder}/bus",
             f"--print-address={write_end}"],
            pass_fds=(write_end,), env=env, stdout=subprocess.DEVNULL, stderr=self.messages)
        os.close(write_end)
        with os.fdopen(read_end) as addresses:
            self.address = addresses.readline().strip()
        if not self.address:
            self.daemon.kill()
            self.daemon.wait()
            self.messages.seek(0)
            raise RuntimeError(f"dbus-daemon did not start: {self.messages.read().decode(errors='replace')[-2000:]}")

    def env(self):
        """For a program on this bus that exports its accessibility tree. GTK 3 loads its accessibility bridge
        unless NO_AT_BRIDGE says otherwise (GTK_A11Y is GTK 4's, and WebKitGTK 4.1 is a GTK 3 library)."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "NO_AT_BRIDGE": "0"}

    def close(self):
        # The accessibility bus's launcher ends with the session bus it was started by, and its bus with it.
        self.daemon.terminate()
        self.daemon.wait(timeout=10)
        self.messages.close()
        shutil.rmtree(self.folder, ignore_errors=True)
