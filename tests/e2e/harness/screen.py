"""Screenshots as a person sees them: the pixels of the screen area that a window covers. The web view
draws into a child window of its own, which a dump of the top-level window (xwd -id) does not hold."""

import pathlib
import subprocess


def capture_area(display, window, path):
    """Saves the screen area that `window` (an x11.TopLevel) covers as PNG at `path`. None when saved,
    else why it could not be taken."""
    path = pathlib.Path(path)
    path.unlink(missing_ok=True)
    area = f"{window.width}x{window.height}+{window.x}+{window.y}"
    taken = subprocess.run(["import", "-window", "root", "-crop", area, "+repage", str(path)], env=display.env(),
                           capture_output=True, text=True)
    if taken.returncode != 0 or not path.exists():
        return f"import failed: {taken.stderr.strip() or taken.returncode}"
    return None
