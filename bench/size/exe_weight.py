#!/usr/bin/env python3
"""What each part of Lumetra.exe weighs, read from the linker's map (out/windows-release/Lumetra.map).

Every input section that the image keeps (code, constants, unwind tables, data) is counted once, under
the library it came from (libstdc++, libwinpthread, ...). The program's own code reaches the linker as
link-time-optimised objects that name no source file; with one section per function and datum, the
symbol in each section's name says whose it is, so those are grouped by namespace instead (shell::,
nlohmann::, std:: inlined into our code, ...). Then the largest single symbols.

    exe_weight.py <map> [--top N]
"""
import argparse
import collections
import os
import re
import subprocess
import sys

# Output sections that take room in the file. Debug sections go to the program database.
KEPT = (".text", ".data", ".rdata", ".pdata", ".xdata", ".tls", ".CRT", ".idata", ".rsrc", ".reloc", ".bss")

INPUT = re.compile(r"^ (\.[^\s]+)(?:\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+(.+))?$")
CONTINUED = re.compile(r"^\s+(0x[0-9a-f]+)\s+(0x[0-9a-f]+)\s+(.+)$")
OUTPUT = re.compile(r"^(\.[A-Za-z_.]+)\s")


def demangle(names):
    if not names:
        return {}
    tool = "c++filt"
    try:
        done = subprocess.run([tool], input="\n".join(names), capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return {name: name for name in names}
    return dict(zip(names, done.stdout.splitlines()))


def owner(path):
    """The library an input file belongs to: the archive's name, or the object's."""
    archive = re.match(r"(.*?)\((.*)\)$", path)
    if archive:
        name = os.path.basename(archive.group(1))
        return re.sub(r"^lib|\.a$", "", name)
    base = os.path.basename(path)
    if re.search(r"ltrans|^cc\w+\.o$", base):
        return None  # the program's own, link-time-optimised code
    return base


def namespace(symbol):
    """shell::detail::AppCore::run_loop() -> shell; std::vector<...>::push_back -> std; main -> (global)."""
    text = re.sub(r"^(guard variable for|vtable for|typeinfo for|typeinfo name for|non-virtual thunk to) ", "", symbol)
    # Skip a return type or a template argument list before the name proper.
    depth = 0
    token = ""
    for char in text:
        if char in "<(":
            if depth == 0 and token:
                break
            depth += 1
        elif char in ">)":
            depth -= 1
        elif depth == 0:
            if char == " ":
                token = ""
                continue
            token += char
            if token.endswith("::"):
                return token[:-2]
    return "(global)"


def read_map(path):
    sections = []  # (output section, input section name, size, file)
    current = None
    pending = None
    with open(path, encoding="utf-8", errors="replace") as lines:
        started = False
        for line in lines:
            line = line.rstrip("\n")
            if not started:
                started = line.startswith("Linker script and memory map")
                continue
            top = OUTPUT.match(line)
            if top:
                current = top.group(1)
                pending = None
                continue
            if current not in KEPT:
                continue
            if pending is not None:
                more = CONTINUED.match(line)
                if more:
                    sections.append((current, pending, int(more.group(2), 16), more.group(3)))
                pending = None
                continue
            entry = INPUT.match(line)
            if not entry:
                continue
            if entry.group(2) is None:
                pending = entry.group(1)
            else:
                sections.append((current, entry.group(1), int(entry.group(3), 16), entry.group(4)))
    return sections


def section_symbol(name):
    """.text$_ZN5shell3fooEv -> _ZN5shell3fooEv; also .rdata$, .xdata$, .pdata$ and GCC's .text. names."""
    found = re.match(r"^\.[a-z]+[$.](.+)$", name)
    return found.group(1) if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("map")
    parser.add_argument("--top", type=int, default=25)
    args = parser.parse_args()

    sections = [s for s in read_map(args.map) if s[2] > 0]
    mangled = sorted({sym for _, name, _, _ in sections if (sym := section_symbol(name)) and sym.startswith("_Z")})
    names = demangle(mangled)

    by_owner = collections.Counter()
    by_output = collections.Counter()
    by_symbol = collections.Counter()
    by_member = collections.Counter()
    for output, name, size, path in sections:
        by_output[output] += size
        library = owner(path)
        symbol = section_symbol(name)
        readable = names.get(symbol, symbol) if symbol else None
        if library is None:
            library = "own: " + (namespace(readable) if readable and symbol.startswith("_Z") else "(unnamed)")
        by_owner[library] += size
        member = re.match(r".*/(lib[^/]*\.a)\((.*)\)$", path)
        if member:
            by_member[f"{member.group(1)}({member.group(2)})"] += size
        if readable and readable != "zzz":
            by_symbol[(readable, library)] += size

    total = sum(by_output.values())
    print(f"Lumetra.exe sections before alignment: {total:,} bytes ({total / 1024:.0f} KiB)")
    for output, size in by_output.most_common():
        print(f"  {output:<8} {size:>10,}")
    print("By library (own: the program's own code, by namespace):")
    for library, size in by_owner.most_common():
        if size < 512:
            continue
        print(f"  {size:>10,}  {100 * size / total:5.1f}%  {library}")
    print(f"Largest library members (top {args.top}):")
    for member, size in by_member.most_common(args.top):
        print(f"  {size:>10,}  {member}")
    print(f"Largest symbols (top {args.top}):")
    for (symbol, library), size in by_symbol.most_common(args.top):
        shown = symbol if len(symbol) < 110 else symbol[:107] + "..."
        print(f"  {size:>8,}  {library:<16} {shown}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
