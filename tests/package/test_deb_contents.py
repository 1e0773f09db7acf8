"""The Debian package as built: its control fields, the files it puts where desktops look for them, the
metainfo, and what lintian says of it."""

import glob
import io
import os
import pathlib
import re
import subprocess
import tarfile
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
IDENTIFIER = "com.lumetra.client"


def the_package():
    found = glob.glob(os.environ["LUMETRA_DEB_GLOB"])
    if len(found) != 1:
        raise AssertionError(f"expected one package matching {os.environ['LUMETRA_DEB_GLOB']}, found {found}")
    return found[0]


def icon_sizes():
    """The pixel sizes of the PNG icons that icons/draw_icon.py draws."""
    sizes = set()
    for png in (ROOT / "icons").glob("*.png"):
        sizes.add(int.from_bytes(png.read_bytes()[16:20], "big"))
    return sorted(sizes)


class PackageContents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = the_package()
        fsys = subprocess.run(["dpkg-deb", "--fsys-tarfile", cls.deb], capture_output=True, check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(fsys)) as tar:
            cls.members = {m.name.removeprefix("./"): m for m in tar.getmembers()}
            cls.files = {name: tar.extractfile(m).read() for name, m in cls.members.items() if m.isfile()}

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "lumetra")
        self.assertEqual(self.field("Section"), "education")
        self.assertTrue(self.field("Maintainer"))
        # Computed by dpkg-shlibdeps from the program's libraries, with their minimum versions.
        depends = self.field("Depends")
        for library in ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0"):
            self.assertRegex(depends, rf"(^|, ){re.escape(library)} \(>= [^)]+\)", depends)
        self.assertRegex(depends, r"(^|, )libjavascriptcoregtk-4\.1-0\b", depends)

    def test_files_in_place_owned_by_root(self):
        program = self.members["usr/bin/lumetra"]
        self.assertEqual(program.mode, 0o755)
        expected = ["usr/bin/lumetra", f"usr/share/applications/{IDENTIFIER}.desktop",
                    f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml", "usr/share/doc/lumetra/copyright",
                    "usr/share/doc/lumetra/changelog.gz", "usr/share/man/man1/lumetra.1.gz"]
        expected += [f"usr/share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png" for size in icon_sizes()]
        for path in expected:
            with self.subTest(path=path):
                self.assertIn(path, self.files)
        for name, member in self.members.items():
            with self.subTest(owner=name):
                self.assertEqual((member.uname, member.gname), ("root", "root"))

    def test_icons_are_the_drawn_images_at_their_sizes(self):
        sizes = icon_sizes()
        self.assertEqual(sizes, [16, 24, 32, 48, 64, 128, 256])
        for size in sizes:
            data = self.files[f"usr/share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png"]
            self.assertEqual(int.from_bytes(data[16:20], "big"), size)
            self.assertEqual(int.from_bytes(data[20:24], "big"), size)

    def test_desktop_entry(self):
        entry = dict(line.split("=", 1) for line in self.files[f"usr/share/applications/{IDENTIFIER}.desktop"]
                     .decode().splitlines() if "=" in line)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "Lumetra")
        self.assertTrue(entry["Comment"])
        self.assertEqual(entry["Icon"], IDENTIFIER)
        self.assertIn("Education", entry["Categories"].split(";"))
        # The handler of lumetra: addresses, which reach the program as its one argument.
        self.assertEqual(entry["Exec"], "lumetra %u")
        self.assertEqual(entry["MimeType"], "x-scheme-handler/lumetra;")

    def test_metainfo_is_valid_with_screenshot_and_release(self):
        metainfo = self.files[f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml"].decode()
        self.assertRegex(metainfo, r"<screenshot type=\"default\">\s*<caption>[^<]+</caption>\s*<image>https://")
        self.assertRegex(metainfo, r'<release version="1\.0\.0" date="\d{4}-\d\d-\d\d"')
        self.assertIn(f"<launchable type=\"desktop-id\">{IDENTIFIER}.desktop</launchable>", metainfo)
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / f"{IDENTIFIER}.metainfo.xml"
            path.write_text(metainfo)
            checked = subprocess.run(["appstreamcli", "validate", "--no-net", "--explain", str(path)],
                                     capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_lintian_finds_no_error_or_warning(self):
        report = subprocess.run(["lintian", "--display-info", "--pedantic", self.deb],
                                capture_output=True, text=True)
        print("lintian:\n" + (report.stdout + report.stderr or "(nothing)\n"), end="")
        complaints = [line for line in report.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(complaints, [])


if __name__ == "__main__":
    unittest.main()
