#!/usr/bin/python3
"""The Windows Installer package under Wine, used as a school's IT would push it to its machines.

usage: msi_test.py <package.msi> <Lumetra.exe as built> <EmbeddedBrowserWebView.dll> <wine folder> <artifacts dir>
                   <command that makes a package ...>

The package's tables are read back with msiinfo. Then, in a fresh prefix (a copy of a pristine one kept in
<wine folder>): a silent install (msiexec /i /qn); the installed program started on the stand-in runtime; a
package of the next version, made by the test with the same command from a changed copy of the program,
installed over it; the built package, now the older one, refused (silently, and with the message a person sees
under the basic interface); and the silent uninstall (msiexec /x /qn), after which nothing the package made
is left but the user's browser data. The command that makes a package gets -DVERSION, -DPROGRAM and -DOUTPUT
added before its last two arguments (-P <script>).
"""

import os
import re
import shutil
import subprocess
import sys
import time
import unittest
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "windows" / "fake-runtime"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import fake_runtime_test as fake  # noqa: E402
from harness.x11 import Display  # noqa: E402

NAME, PUBLISHER = "Lumetra", "Lumetra"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
SCHEME_KEY = r"HKLM\Software\Classes\lumetra"
INSTALLED = r"C:\Program Files\Lumetra"
INSTALLED_EXE = INSTALLED + r"\Lumetra.exe"
COMMON_SHORTCUT = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Lumetra.lnk"
IDENTIFIER = "com.lumetra.client"
DOWNGRADE_MESSAGE = "A newer version of Lumetra is already installed. Remove it first to install this one."
# What msiexec ends with when a launch condition stops it (1603), as Wine hands it on: its lowest byte.
INSTALL_FAILURE = 1603 & 0xFF
WAIT_S = 60
# Kept by Windows Installer for every package (emptied, not removed, by an uninstall), and the fonts Wine
# registers whenever the machine's fonts changed: neither is the package's.
INSTALLER_CONTAINERS = {
    r"Software\Classes\Installer\Features", r"Software\Classes\Installer\Products",
    r"Software\Classes\Installer\UpgradeCodes",
    r"Software\Microsoft\Windows\CurrentVersion\Installer\UpgradeCodes",
    r"Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Components",
    r"Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products",
}
WINE_FONT_KEYS = (r"Software\Microsoft\Windows NT\CurrentVersion\Fonts",
                  r"Software\Microsoft\Windows\CurrentVersion\Fonts", r"Software\Wine\Fonts")


def wine_environment(prefix, display=""):
    # Without the menu builder Wine would turn the shortcut into a desktop entry in this machine's home folder.
    environment = fake.wine_environment(prefix, display,
                                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    if not display:
        environment.pop("DISPLAY")
    return environment


def msi_table(package, table):
    """A table as msiinfo exports it: column names, column types, the table's name, then one row a line."""
    lines = subprocess.run(["msiinfo", "export", str(package), table], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def msi_properties(package):
    return {row["Property"]: row["Value"] for row in msi_table(package, "Property")}


def registry_entries(prefix):
    """Every key and every value name of the prefix's machine and user registry, as (hive file, key, name)
    with name None for the key itself. Read from the files Wine saves when its server ends."""
    entries = set()
    for hive in ("system.reg", "user.reg"):
        key = None
        for line in (prefix / hive).read_text(encoding="utf-8", errors="replace").splitlines():
            if line.startswith("["):
                key = line[1:line.rindex("]")].replace("\\\\", "\\")
                entries.add((hive, key, None))
            elif key and line.startswith("@="):
                entries.add((hive, key, "(Default)"))
            elif key and (named := re.match(r'"((?:[^"\\]|\\.)*)"=', line)):
                entries.add((hive, key, named.group(1)))
    return entries


def contents(path):
    return path.read_bytes() if path.exists() else b""


def not_wines_fonts(entries):
    return {entry for entry in entries if not entry[1].startswith(WINE_FONT_KEYS)}


def files(prefix):
    """Every file and folder of the prefix's drive C but the temporary folders."""
    drive = prefix / "drive_c"
    return {path.relative_to(drive).as_posix() for path in drive.rglob("*") if "Temp" not in path.parts}


class Prefix:
    """A fresh prefix: a copy of a pristine one, which is made once and kept."""

    def __init__(self, folder):
        pristine, self.path = folder / "pristine", folder / "prefix"
        wine_prefix = Path(__file__).resolve().parents[1] / "windows" / "wine_prefix.sh"
        subprocess.run([str(wine_prefix), str(pristine)], check=True)
        shutil.rmtree(self.path, ignore_errors=True)
        subprocess.run(["cp", "-a", "--reflink=auto", str(pristine), str(self.path)], check=True)
        self.local_app_data = self.cmd("echo %LOCALAPPDATA%")

    def wine(self, *arguments, display=""):
        return subprocess.run(["wine", *arguments], env=wine_environment(self.path, display),
                              capture_output=True, text=True, timeout=300)

    def cmd(self, line):
        return self.wine("cmd", "/c", line).stdout.replace("\r", "").strip()

    def unix(self, windows_path):
        """C: is the prefix's drive_c."""
        assert windows_path[:3].upper() == "C:\\", windows_path
        return self.path / "drive_c" / windows_path[3:].replace("\\", "/")

    def settle(self):
        """Waits for the prefix's server to end, which saves the registry to its files."""
        subprocess.run(["wineserver", "-w"], env=wine_environment(self.path), check=False)

    def snapshot(self):
        self.settle()
        return files(self.path), registry_entries(self.path)

    def tree(self, key):
        """The key and every key below it, each as {name: data} by its full name (HKEY_LOCAL_MACHINE\\...);
        {} when there is no such key. One `reg query /s`, which lists each key's name and then its values."""
        listed = self.wine("reg", "query", key, "/s")
        keys, current = {}, None
        for line in listed.stdout.replace("\r", "").splitlines() if listed.returncode == 0 else ():
            if line.startswith("HKEY_"):
                current = keys.setdefault(line.strip(), {})
            elif current is not None and (found := re.match(r"^    (.+?)    (REG_\w+)    ?(.*)$", line)):
                current[found.group(1)] = found.group(3)
        return keys

    def values(self, key):
        """The key's values as {name: data}; None when there is no such key."""
        return self.tree(key).get(key.replace("HKLM", "HKEY_LOCAL_MACHINE", 1))

    def entries_named(self, name):
        """The installed-programs entries of the machine whose DisplayName is `name`, by their key's name."""
        return {key.rsplit("\\", 1)[1]: values for key, values in self.tree(UNINSTALL_KEY).items()
                if values.get("DisplayName") == name}

    def msiexec(self, *arguments, display=""):
        started = time.monotonic()
        done = self.wine("msiexec", *arguments, display=display)
        return done.returncode, round((time.monotonic() - started) * 1000)


def make_package(command, version, program, output):
    """The build's own command with another version and program."""
    *head, run_script, script = command
    output.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run([*head, f"-DVERSION={version}", f"-DPROGRAM={program}", f"-DOUTPUT={output}", run_script,
                    script], check=True)
    return output


def next_version(version):
    major, minor, patch = (int(part) for part in version.split("."))
    return f"{major}.{minor}.{patch + 1}"


def the_refusal_as_seen(prefix, package, artifacts):
    """The older package under the basic interface (msiexec /qb) on a display of its own: the window that
    says why it stops, its picture, and msiexec's status once it is acknowledged."""
    display = Display(1280, 1024)
    try:
        process = subprocess.Popen(["wine", "msiexec", "/i", fake.windows_path(package), "/qb"],
                                   env=wine_environment(prefix.path, display.name), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        title, window = None, None
        deadline = time.monotonic() + WAIT_S
        while window is None and process.poll() is None and time.monotonic() < deadline:
            window = display.mapped_id("Install Failed")
            time.sleep(0.2)
        if window:
            title = "Install Failed"
            time.sleep(0.5)  # Wine's own painting
            display.screenshot(window, str(artifacts / "older-package-refused.png"))
            subprocess.run(["xdotool", "key", "--window", window, "Return"], env=display.env(), check=False)
        try:
            status = process.wait(timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            fake.end_wine(process, prefix.path)
            status = None
        return title, status
    finally:
        display.close()
        prefix.settle()


class Deployment:
    """The whole sequence, run once; each step's findings are kept for the checks below."""

    def __init__(self, package, built, dll, wine_folder, artifacts, command):
        self.package, self.built = package, built
        shutil.rmtree(artifacts, ignore_errors=True)
        artifacts.mkdir(parents=True)
        self.version = msi_properties(package)["ProductVersion"]
        self.newer_version = next_version(self.version)
        # The next version's program differs from this one's by a few bytes past its end, which Windows
        # ignores when it loads it, so that the upgrade's files can be told from the old ones.
        self.newer_program = artifacts / "newer" / "Lumetra.exe"
        self.newer_program.parent.mkdir()
        self.newer_program.write_bytes(built.read_bytes() + b"newer version")
        self.newer_package = make_package(command, self.newer_version, self.newer_program,
                                          artifacts / f"Lumetra-{self.newer_version}-x64.msi")
        self.newer_again = make_package(command, self.newer_version, self.newer_program,
                                        artifacts / "again" / f"Lumetra-{self.newer_version}-x64.msi")
        print(f"package: {package.stat().st_size} bytes; next version's: {self.newer_package.stat().st_size} bytes")

        prefix = self.prefix = Prefix(wine_folder)
        self.browser_data = prefix.unix(prefix.local_app_data + "\\" + IDENTIFIER)
        (self.browser_data / "EBWebView" / "Default").mkdir(parents=True)
        (self.browser_data / "EBWebView" / "Default" / "Preferences").write_text("kept")
        self.before = prefix.snapshot()

        self.install_status, self.install_ms = prefix.msiexec("/i", fake.windows_path(package), "/qn")
        print(f"silent install: {self.install_ms} ms, status {self.install_status}")
        self.installed = prefix.snapshot()
        self.installed_exe = contents(prefix.unix(INSTALLED_EXE))
        self.shortcut = contents(prefix.unix(COMMON_SHORTCUT))
        self.entries = prefix.entries_named(NAME)
        self.scheme = {key.replace("HKEY_LOCAL_MACHINE", "HKLM", 1): values
                       for key, values in prefix.tree(SCHEME_KEY).items() if values}

        # The program started where it was installed, on a display of its own: what it made while it ran is
        # the program's, not the package's.
        prefix.settle()
        self.run = fake.Run(INSTALLED_EXE, dll, prefix.path, artifacts / "installed-program")
        self.after_run = prefix.snapshot()
        self.installed_files_after_run = sorted(os.listdir(prefix.unix(INSTALLED)))

        self.upgrade_status, self.upgrade_ms = prefix.msiexec("/i", fake.windows_path(self.newer_package), "/qn")
        print(f"upgrade: {self.upgrade_ms} ms, status {self.upgrade_status}")
        self.upgraded_entries = prefix.entries_named(NAME)
        self.upgraded_exe = contents(prefix.unix(INSTALLED_EXE))
        self.upgraded_files = sorted(os.listdir(prefix.unix(INSTALLED)))
        self.upgraded_scheme = prefix.values(SCHEME_KEY + r"\shell\open\command")

        self.refusal_status, _ = prefix.msiexec("/i", fake.windows_path(package), "/qn")
        self.refused_entries = prefix.entries_named(NAME)
        self.refused_exe = contents(prefix.unix(INSTALLED_EXE))
        prefix.settle()
        self.refusal_title, self.refusal_seen_status = the_refusal_as_seen(prefix, package, artifacts)

        self.uninstall_status, self.uninstall_ms = prefix.msiexec("/x", fake.windows_path(self.newer_package), "/qn")
        self.removed = prefix.snapshot()
        self.removed_entries = prefix.entries_named(NAME)
        self.removed_scheme = prefix.values(SCHEME_KEY)
        cache = prefix.unix(r"C:\windows\Installer")
        self.installer_cache = sorted(os.listdir(cache)) if cache.exists() else []
        left_files, left_keys = self.left_behind()
        print(f"silent uninstall: {self.uninstall_ms} ms, status {self.uninstall_status}; left behind: "
              f"{len(left_files)} files, {len(left_keys)} registry keys or values")
        subprocess.run([str(Path(__file__).resolve().parents[1] / "windows" / "wine_prefix.sh"), str(prefix.path),
                        "stop"], check=False)

    def left_behind(self):
        """What the uninstall left of the install, leaving out what the program's run made, Windows
        Installer's own containers (empty) and Wine's font tables."""
        (files_before, keys_before), (files_installed, keys_installed) = self.before, self.installed
        files_run = self.after_run[0] - files_installed
        keys_run = self.after_run[1] - keys_installed
        files_now, keys_now = self.removed
        left_files = {path for path in files_now - files_before - files_run if path != r"windows/Installer"}
        left_keys = {entry for entry in not_wines_fonts(keys_now - keys_before - keys_run)
                     if not (entry[1] in INSTALLER_CONTAINERS and entry[2] is None)}
        return left_files, left_keys


DEPLOYMENT = None


def product_code(properties, version):
    return "{" + str(uuid.uuid5(uuid.UUID(properties["UpgradeCode"]), f"{NAME} {version}")).upper() + "}"


class PackageTables(unittest.TestCase):
    """The built package as msiinfo reads it."""

    def setUp(self):
        self.package = DEPLOYMENT.package

    def test_properties_name_a_per_machine_product_whose_code_comes_from_its_version(self):
        properties = msi_properties(self.package)
        expected = {"ProductName": NAME, "Manufacturer": PUBLISHER, "ALLUSERS": "1", "ARPNOMODIFY": "1",
                    "ARPNOREPAIR": "1", "ProductCode": product_code(properties, DEPLOYMENT.version)}
        self.assertEqual({name: properties.get(name) for name in expected}, expected)
        newer, again = msi_properties(DEPLOYMENT.newer_package), msi_properties(DEPLOYMENT.newer_again)
        self.assertEqual(newer["UpgradeCode"], properties["UpgradeCode"], "the upgrade code never changes")
        self.assertEqual(newer["ProductCode"], product_code(properties, DEPLOYMENT.newer_version))
        self.assertNotEqual(newer["ProductCode"], properties["ProductCode"])
        self.assertEqual(again["ProductCode"], newer["ProductCode"], "the same version makes the same code")
        summary = subprocess.run(["msiinfo", "suminfo", str(self.package)], capture_output=True, text=True,
                                 check=True).stdout
        self.assertIn("Template: x64;1033", summary)

    def test_upgrade_replaces_older_versions_first_and_refuses_newer_ones(self):
        code = msi_properties(self.package)["UpgradeCode"]
        rows = {row["ActionProperty"]: row for row in msi_table(self.package, "Upgrade")}
        self.assertEqual(set(rows), {"WIX_UPGRADE_DETECTED", "WIX_DOWNGRADE_DETECTED"})
        older, newer = rows["WIX_UPGRADE_DETECTED"], rows["WIX_DOWNGRADE_DETECTED"]
        self.assertEqual((older["UpgradeCode"], older["VersionMin"], older["VersionMax"]),
                         (code, "", DEPLOYMENT.version))
        self.assertEqual(int(older["Attributes"]) & 2, 0, "an older version is removed, not only detected")
        self.assertEqual((newer["UpgradeCode"], newer["VersionMin"], newer["VersionMax"]),
                         (code, DEPLOYMENT.version, ""))
        self.assertEqual(int(newer["Attributes"]) & 2, 2, "a newer version is only detected")
        conditions = {row["Condition"]: row["Description"] for row in msi_table(self.package, "LaunchCondition")}
        self.assertEqual(conditions, {"NOT WIX_DOWNGRADE_DETECTED": DOWNGRADE_MESSAGE})
        sequence = {row["Action"]: int(row["Sequence"]) for row in msi_table(self.package, "InstallExecuteSequence")}
        # Removed before anything is installed, so that the new files replace the old ones whatever their
        # file versions.
        self.assertLess(sequence["InstallValidate"], sequence["RemoveExistingProducts"])
        self.assertLess(sequence["RemoveExistingProducts"], sequence["InstallFiles"])

    def test_shortcut_is_plain_and_in_the_start_menu_of_all_users(self):
        shortcuts = msi_table(self.package, "Shortcut")
        self.assertEqual([(s["Name"], s["Component_"], s["Target"], s["WkDir"]) for s in shortcuts],
                         [(NAME, "Program", "[#LumetraExe]", "INSTALLFOLDER")])
        directories = {row["Directory"]: row for row in msi_table(self.package, "Directory")}
        path, directory = [], shortcuts[0]["Directory_"]
        while directories[directory]["Directory_Parent"] != "TARGETDIR":
            path.insert(0, directories[directory]["DefaultDir"])
            directory = directories[directory]["Directory_Parent"]
        self.assertEqual((directory, path), ("CommonAppDataFolder", ["Microsoft", "Windows", "Start Menu", "Programs"]))

    def test_components_are_64_bit_for_the_machine_and_write_nothing_per_user(self):
        components = {row["Component"]: row for row in msi_table(self.package, "Component")}
        self.assertEqual(set(components), {"Program", "AddressScheme"})
        for component in components.values():
            self.assertEqual(int(component["Attributes"]) & 256, 256, f"{component} is not 64-bit")
        self.assertEqual((components["Program"]["Directory_"], components["Program"]["KeyPath"]),
                         ("INSTALLFOLDER", "LumetraExe"))
        directories = {row["Directory"]: row["Directory_Parent"] for row in msi_table(self.package, "Directory")}
        self.assertEqual(directories["INSTALLFOLDER"], "ProgramFiles64Folder")
        self.assertEqual({row["Root"] for row in msi_table(self.package, "Registry")}, {"2"}, "HKLM only")
        self.assertEqual([row["FileName"] for row in msi_table(self.package, "File")], ["Lumetra.exe"])


class SilentInstall(unittest.TestCase):
    def test_ends_with_status_0(self):
        self.assertEqual(DEPLOYMENT.install_status, 0)

    def test_program_and_shortcut_are_in_the_machine_wide_places_and_nothing_in_the_users(self):
        new = sorted(DEPLOYMENT.installed[0] - DEPLOYMENT.before[0])
        self.assertIn("Program Files/Lumetra/Lumetra.exe", new)
        self.assertEqual(DEPLOYMENT.installed_exe, DEPLOYMENT.built.read_bytes())
        self.assertIn("ProgramData/Microsoft/Windows/Start Menu/Programs/Lumetra.lnk", new)
        self.assertEqual([path for path in new if path.startswith("users/")], [])
        new_keys = not_wines_fonts(DEPLOYMENT.installed[1] - DEPLOYMENT.before[1])
        self.assertEqual({entry for entry in new_keys if entry[0] == "user.reg"}, set(), "nothing per user")

    def test_shortcut_starts_the_installed_program(self):
        # The target, as the shell link keeps it in the local code page.
        self.assertIn(INSTALLED_EXE.encode("ascii"), DEPLOYMENT.shortcut)

    def test_installed_programs_list_has_one_entry_with_name_publisher_version_icon_and_size(self):
        entries = DEPLOYMENT.entries
        code = msi_properties(DEPLOYMENT.package)["ProductCode"]
        self.assertEqual(list(entries), [code])
        entry = entries[code]
        size_kib = -(-DEPLOYMENT.built.stat().st_size // 1024)
        expected = {"DisplayName": NAME, "Publisher": PUBLISHER, "DisplayVersion": DEPLOYMENT.version,
                    "DisplayIcon": INSTALLED_EXE + ",0", "EstimatedSize": hex(size_kib),
                    "InstallLocation": INSTALLED + "\\", "UninstallString": f"MsiExec.exe /X{code}"}
        self.assertEqual({name: entry.get(name) for name in expected}, expected)

    def test_lumetra_addresses_are_registered_for_the_machine(self):
        self.assertEqual(DEPLOYMENT.scheme, {
            SCHEME_KEY: {"(Default)": "URL:Lumetra", "URL Protocol": ""},
            SCHEME_KEY + r"\DefaultIcon": {"(Default)": f'"{INSTALLED_EXE}",0'},
            SCHEME_KEY + r"\shell\open\command": {"(Default)": f'"{INSTALLED_EXE}" "%1"'}})


class InstalledProgram(unittest.TestCase):
    def test_starts_on_the_runtime_and_ends_with_status_0(self):
        run = DEPLOYMENT.run
        self.assertEqual(len(run.find("entry")), 1, run.report())
        self.assertTrue(run.find("hand_over_seen"), run.report())
        self.assertEqual(run.status, 0, run.report())

    def test_keeps_its_web_data_in_the_users_own_folder_and_nothing_beside_itself(self):
        entry = DEPLOYMENT.run.find("entry")[0]
        self.assertEqual(entry["local_app_data"].lower(), DEPLOYMENT.prefix.local_app_data.lower())
        self.assertEqual(entry["user_data_folder"].lower(),
                         (DEPLOYMENT.prefix.local_app_data + "\\" + IDENTIFIER).lower())
        self.assertEqual(DEPLOYMENT.installed_files_after_run, ["Lumetra.exe"])


class Upgrade(unittest.TestCase):
    def test_newer_package_replaces_the_installed_one_in_place(self):
        self.assertEqual(DEPLOYMENT.upgrade_status, 0)
        newer = msi_properties(DEPLOYMENT.newer_package)["ProductCode"]
        self.assertEqual(list(DEPLOYMENT.upgraded_entries), [newer], "one entry, the newer one's")
        self.assertEqual(DEPLOYMENT.upgraded_entries[newer]["DisplayVersion"], DEPLOYMENT.newer_version)
        self.assertEqual(DEPLOYMENT.upgraded_files, ["Lumetra.exe"])
        self.assertEqual(DEPLOYMENT.upgraded_exe, DEPLOYMENT.newer_program.read_bytes(), "the newer program")
        self.assertEqual(DEPLOYMENT.upgraded_scheme, {"(Default)": f'"{INSTALLED_EXE}" "%1"'})

    def test_older_package_is_refused_and_changes_nothing(self):
        self.assertEqual(DEPLOYMENT.refusal_status, INSTALL_FAILURE)
        self.assertEqual(DEPLOYMENT.refused_entries, DEPLOYMENT.upgraded_entries)
        self.assertEqual(DEPLOYMENT.refused_exe, DEPLOYMENT.newer_program.read_bytes())

    def test_older_package_says_why_under_the_basic_interface(self):
        # The words are the LaunchCondition's (checked in PackageTables); the window's picture is kept.
        self.assertEqual((DEPLOYMENT.refusal_title, DEPLOYMENT.refusal_seen_status),
                         ("Install Failed", INSTALL_FAILURE))


class SilentUninstall(unittest.TestCase):
    def test_removes_every_file_key_and_shortcut_it_made(self):
        self.assertEqual(DEPLOYMENT.uninstall_status, 0)
        self.assertEqual(DEPLOYMENT.removed_entries, {})
        self.assertIsNone(DEPLOYMENT.removed_scheme)
        left_files, left_keys = DEPLOYMENT.left_behind()
        self.assertEqual(sorted(left_files), [])
        self.assertEqual(sorted(left_keys, key=str), [])
        self.assertEqual(DEPLOYMENT.installer_cache, [], "Windows Installer's copies of the packages")

    def test_leaves_the_users_browser_data(self):
        self.assertEqual((DEPLOYMENT.browser_data / "EBWebView" / "Default" / "Preferences").read_text(), "kept")


def main(arguments):
    global DEPLOYMENT
    if len(arguments) < 8:
        sys.exit(__doc__)
    package, built, dll, wine_folder, artifacts = (Path(argument) for argument in arguments[:5])
    DEPLOYMENT = Deployment(package, built, dll, wine_folder, artifacts, arguments[5:])
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case) for case in (
        PackageTables, SilentInstall, InstalledProgram, Upgrade, SilentUninstall))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
