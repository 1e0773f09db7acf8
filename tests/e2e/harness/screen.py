"""Screenshots as a person sees them: the pixels of the screen area that a window covers. The web view
draws into a child window of its own, which a dump of the top-level window (xwd -id) does not hold."""

import pathlib
import re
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


def fine_detail(png_path):
    """How much of the picture a version at half its size cannot hold: the root mean square difference (0 to 1)
    between it and itself scaled to half and back. A picture drawn at scale 1 and blown up to scale 2 has next
    to none (about 0.006 for the loading page); one drawn at scale 2 has several times more (about 0.02)."""
    compared = subprocess.run(["/usr/bin/convert", png_path, "(", "+clone", "-resize", "50%", "-resize", "200%", ")",
                               "-metric", "RMSE", "-compare", "-format", "%[distortion]", "info:"],
                              capture_output=True, text=True)
    found = re.search(r"[0-9.]+(e-?[0-9]+)?", compared.stdout)
    if not found:
        raise RuntimeError(f"convert could not compare: {compared.stderr.strip()}")
    return float(found.group(0))
