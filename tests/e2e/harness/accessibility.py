"""The accessibility tree as a screen reader reads it over AT-SPI: every application on a session bus, each
node with its role, name and children. Read in a process of its own, with the libatspi bindings of Debian's
/usr/bin/python3, which keep the bus they first found for the rest of their process."""

import json
import subprocess

# Runs in the reader's process: prints the tree as JSON. Deep enough for a web page's heading and buttons
# (application, frame, the view's fillers, the document and its sections), bounded against a tree that
# never ends.
READER = r"""
import json, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def node(accessible, depth):
    try:
        found = {"role": accessible.get_role_name(), "name": accessible.get_name() or "", "children": []}
        if depth < 24:
            for index in range(accessible.get_child_count()):
                child = accessible.get_child_at_index(index)
                if child is not None:
                    found["children"].append(node(child, depth + 1))
        return found
    except Exception as error:  # an object gone while it was read
        return {"role": "gone", "name": str(error), "children": []}

print(json.dumps(node(Atspi.get_desktop(0), 0)))
"""


def read_tree(env, timeout=60):
    """The desktop's tree, as {"role", "name", "children"}, for a reader in `env` (a display's and a bus's)."""
    read = subprocess.run(["/usr/bin/python3", "-c", READER], env=env, capture_output=True, text=True,
                          timeout=timeout)
    if read.returncode != 0:
        raise RuntimeError(f"the accessibility tree could not be read: {read.stderr.strip()[-2000:]}")
    return json.loads(read.stdout)


def frames(application):
    """The names of an application's frames (its top-level windows)."""
    return [child["name"] for child in application["children"] if child["role"] == "frame"]


def find(tree, role, name):
    """Whether the tree holds a node of `role` called `name`."""
    if tree["role"] == role and tree["name"] == name:
        return True
    return any(find(child, role, name) for child in tree["children"])
