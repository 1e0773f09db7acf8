#!/usr/bin/python3
"""Checks the header and the resources of the cross-built Lumetra.exe.

usage: /usr/bin/python3 check_executable.py <Lumetra.exe> <icons dir> <resources dir>

Needs Debian's python3-pefile, which belongs to /usr/bin/python3.
"""

import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree
import zlib
from pathlib import Path

import pefile

EXE = ICONS = RESOURCES = None

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
EN_US = 1033
MIB, KIB = 1024 * 1024, 4096
# The icon group's entries in order: (size, the file in icons/ that is that image).
GROUP = [(32, "32x32.png"), (16, "16x16.png"), (24, "24x24.png"), (48, "48x48.png"), (64, "64x64.png"),
         (256, "128x128@2x.png")]


def png_chunks(data):
    """[(type, payload)] of a PNG file, checking the signature and every CRC."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature"
    chunks, at = [], 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, payload = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert crc == zlib.crc32(kind + payload), f"CRC of {kind}"
        chunks.append((kind, payload))
        at += 12 + length
    return chunks


def png_rgba(data):
    """The pixels of an 8-bit RGBA, non-interlaced PNG, rows top to bottom: an implementation of its own,
    independent of the build's decoder."""
    chunks = png_chunks(data)
    width, height = struct.unpack(">II", chunks[0][1][:8])
    raw = zlib.decompress(b"".join(payload for kind, payload in chunks if kind == b"IDAT"))
    stride, out, previous = width * 4, bytearray(), bytearray(width * 4)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else b if pb <= pc else c
            else:
                predictor = (0, a, b, (a + b) // 2)[kind]
            row[i] = (row[i] + predictor) & 0xFF
        out += row
        previous = row
    return bytes(out)


class Executable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = Path(EXE).read_bytes()
        cls.pe = pefile.PE(data=cls.data)
        cls.resources = {}
        for kind in cls.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name in kind.directory.entries:
                for language in name.directory.entries:
                    entry = language.data.struct
                    cls.resources[(kind.id, name.id, language.id)] = cls.pe.get_data(entry.OffsetToData, entry.Size)

    def resource(self, kind, name):
        return self.resources[(kind, name, EN_US)]


class Header(Executable):
    def test_machine_subsystem_and_versions(self):
        header, optional = self.pe.FILE_HEADER, self.pe.OPTIONAL_HEADER
        for name, actual, expected in [
            ("machine x86-64", header.Machine, 0x8664),
            ("PE32+", optional.Magic, 0x20B),
            ("GUI subsystem", optional.Subsystem, 2),
            ("OS version", (optional.MajorOperatingSystemVersion, optional.MinorOperatingSystemVersion), (6, 0)),
            ("subsystem version", (optional.MajorSubsystemVersion, optional.MinorSubsystemVersion), (6, 0)),
            ("stack reserve", optional.SizeOfStackReserve, MIB),
            ("stack commit", optional.SizeOfStackCommit, KIB),
            ("heap reserve", optional.SizeOfHeapReserve, MIB),
            ("heap commit", optional.SizeOfHeapCommit, KIB),
            ("checksum", optional.CheckSum, 0),
        ]:
            with self.subTest(name):
                self.assertEqual(actual, expected)

    def test_flags(self):
        dll = pefile.DLL_CHARACTERISTICS
        wanted = (dll["IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA"] | dll["IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE"]
                  | dll["IMAGE_DLLCHARACTERISTICS_NX_COMPAT"]
                  | dll["IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE"])
        self.assertEqual(self.pe.OPTIONAL_HEADER.DllCharacteristics, wanted)
        image = pefile.IMAGE_CHARACTERISTICS
        characteristics = self.pe.FILE_HEADER.Characteristics
        self.assertTrue(characteristics & image["IMAGE_FILE_EXECUTABLE_IMAGE"])
        self.assertTrue(characteristics & image["IMAGE_FILE_LARGE_ADDRESS_AWARE"])
        self.assertFalse(characteristics & image["IMAGE_FILE_DLL"])
        # Address randomisation needs the relocations that stay in the file.
        self.assertFalse(characteristics & image["IMAGE_FILE_RELOCS_STRIPPED"])
        relocations = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
        self.assertGreater(relocations.Size, 0)

    def test_nothing_after_the_last_section_and_no_signature(self):
        self.assertIsNone(self.pe.get_overlay_data_start_offset())
        end = max(section.PointerToRawData + section.SizeOfRawData for section in self.pe.sections)
        self.assertEqual(len(self.data), end)
        security = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
        self.assertEqual((security.VirtualAddress, security.Size), (0, 0))
        self.assertEqual((self.pe.FILE_HEADER.PointerToSymbolTable, self.pe.FILE_HEADER.NumberOfSymbols), (0, 0))

    def test_debug_directory_names_the_program_database_by_file_name(self):
        entries = [entry for entry in self.pe.DIRECTORY_ENTRY_DEBUG
                   if entry.struct.Type == pefile.DEBUG_TYPE["IMAGE_DEBUG_TYPE_CODEVIEW"]]
        self.assertEqual(len(entries), 1)
        self.assertEqual(entries[0].entry.CvSignature, b"RSDS")
        self.assertEqual(entries[0].entry.PdbFileName.rstrip(b"\0"), b"Lumetra.pdb")

    def test_imports(self):
        imports = {entry.dll.decode().lower(): {symbol.name.decode() for symbol in entry.imports if symbol.name}
                   for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertLessEqual({"TaskDialogIndirect", "SetWindowSubclass", "DefSubclassProc", "RemoveWindowSubclass"},
                             imports.get("comctl32.dll", set()))
        # Self-contained: no runtime library of the compiler (libstdc++, libgcc, libwinpthread) beside it.
        self.assertEqual([dll for dll in imports if dll.startswith("lib")], [])


class Resources(Executable):
    def test_table_of_types_names_and_languages(self):
        self.assertEqual(sorted(self.resources), sorted(
            [(RT_ICON, icon, EN_US) for icon in range(1, 7)]
            + [(RT_GROUP_ICON, 32512, EN_US), (RT_VERSION, 1, EN_US), (RT_MANIFEST, 1, EN_US)]))

    def test_icon_group_directory_matches_the_images(self):
        group = self.resource(RT_GROUP_ICON, 32512)
        self.assertEqual(struct.unpack("<HHH", group[:6]), (0, 1, len(GROUP)))
        self.assertEqual(len(group), 6 + 14 * len(GROUP))
        for index, (size, file_name) in enumerate(GROUP):
            with self.subTest(size=size):
                width, height, colours, reserved, planes, bits, length, icon_id = struct.unpack(
                    "<BBBBHHIH", group[6 + 14 * index:20 + 14 * index])
                side = 0 if size == 256 else size
                self.assertEqual((width, height, colours, reserved, planes, bits), (side, side, 0, 0, 1, 32))
                self.assertEqual(icon_id, index + 1)
                image = self.resource(RT_ICON, icon_id)
                self.assertEqual(length, len(image))
                self.assertEqual(image, (Path(ICONS) / file_name).read_bytes())

    def test_every_icon_is_an_rgba_png_of_three_chunks(self):
        for index, (size, _) in enumerate(GROUP):
            with self.subTest(size=size):
                chunks = png_chunks(self.resource(RT_ICON, index + 1))
                self.assertEqual([kind for kind, _ in chunks], [b"IHDR", b"IDAT", b"IEND"])
                self.assertEqual(struct.unpack(">IIBBBBB", chunks[0][1]), (size, size, 8, 6, 0, 0, 0))

    def test_packaging_ico_holds_the_same_images_in_group_order(self):
        ico = (Path(ICONS) / "icon.ico").read_bytes()
        self.assertEqual(struct.unpack("<HHH", ico[:6]), (0, 1, len(GROUP)))
        group = self.resource(RT_GROUP_ICON, 32512)
        for index in range(len(GROUP)):
            with self.subTest(entry=index + 1):
                entry = ico[6 + 16 * index:22 + 16 * index]
                length, offset = struct.unpack("<II", entry[8:])
                self.assertEqual(entry[:12], group[6 + 14 * index:18 + 14 * index])
                self.assertEqual(ico[offset:offset + length], self.resource(RT_ICON, index + 1))

    def test_packaging_icons_hold_the_picture_in_their_sizes(self):
        for file_name, size in [("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)]:
            with self.subTest(file_name):
                header = png_chunks((Path(ICONS) / file_name).read_bytes())[0][1]
                self.assertEqual(struct.unpack(">IIBB", header[:10]), (size, size, 8, 6))
        icns = (Path(ICONS) / "icon.icns").read_bytes()
        self.assertEqual((icns[:4], struct.unpack(">I", icns[4:8])[0]), (b"icns", len(icns)))
        sizes = {b"icp4": 16, b"icp5": 32, b"ic11": 32, b"icp6": 64, b"ic12": 64, b"ic07": 128, b"ic08": 256,
                 b"ic13": 256, b"ic09": 512, b"ic14": 512}
        at, kinds = 8, []
        while at < len(icns):
            kind, (length,) = icns[at:at + 4], struct.unpack(">I", icns[at + 4:at + 8])
            header = png_chunks(icns[at + 8:at + length])[0][1]
            self.assertEqual(struct.unpack(">II", header[:8]), (sizes[kind], sizes[kind]), kind)
            kinds.append(kind)
            at += length
        self.assertEqual(sorted(kinds), sorted(sizes))

    def test_default_window_icon_is_icon_1_decoded(self):
        rgba = png_rgba(self.resource(RT_ICON, 1))
        self.assertEqual(len(rgba), 4096)
        self.assertTrue(rgba in self.data, "the 4096 RGBA bytes of icon 1 are not in the executable")

    def test_version_information(self):
        self.assertEqual(len(self.resource(RT_VERSION, 1)), 464)
        self.assertEqual(self.pe.VS_VERSIONINFO[0].Length, 464)
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        for field, expected in [("Signature", 0xFEEF04BD), ("StrucVersion", 0x00010000),
                                ("FileVersionMS", 0x00010000), ("FileVersionLS", 0),
                                ("ProductVersionMS", 0x00010000), ("ProductVersionLS", 0),
                                ("FileFlagsMask", 0x3F), ("FileFlags", 0), ("FileOS", 0x00040004),
                                ("FileType", 1), ("FileSubtype", 0), ("FileDateMS", 0), ("FileDateLS", 0)]:
            with self.subTest(field):
                self.assertEqual(getattr(fixed, field), expected)
        string_files = [info for infos in self.pe.FileInfo for info in infos if info.Key == b"StringFileInfo"]
        self.assertEqual(len(string_files), 1)
        tables = string_files[0].StringTable
        self.assertEqual([table.LangID for table in tables], [b"000004b0"])
        self.assertEqual(list(tables[0].entries.items()), [
            (b"CompanyName", b"lumetra"), (b"FileDescription", b"Lumetra"), (b"FileVersion", b"0.1.0"),
            (b"ProductName", b"Lumetra"), (b"ProductVersion", b"0.1.0")])
        variables = [info for infos in self.pe.FileInfo for info in infos if info.Key == b"VarFileInfo"]
        self.assertEqual([var.entry for var in variables[0].Var], [{b"Translation": "0x0000 0x04b0"}])

    def test_manifest_selects_only_common_controls_6(self):
        manifest = self.resource(RT_MANIFEST, 1)
        self.assertEqual(len(manifest), 334)
        self.assertEqual(manifest, (Path(RESOURCES) / "Lumetra.manifest").read_bytes())
        manifest.decode("ascii")
        namespace = "{urn:schemas-microsoft-com:asm.v1}"
        root = ElementTree.fromstring(manifest)
        self.assertEqual((root.tag, root.attrib), (namespace + "assembly", {"manifestVersion": "1.0"}))
        self.assertEqual([element.tag for element in root.iter()], [
            namespace + tag for tag in ("assembly", "dependency", "dependentAssembly", "assemblyIdentity")])
        identity = root.find(f"{namespace}dependency/{namespace}dependentAssembly/{namespace}assemblyIdentity")
        self.assertEqual(identity.attrib, {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
            "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"})


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    EXE, ICONS, RESOURCES = sys.argv[1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
