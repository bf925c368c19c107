#!/usr/bin/env python3
"""The front end's folders as the sources and the build hold them.

  tools/folder_map.py [--check] [--build BUILD] [SOURCE]

Prints, for src/ of the checkout SOURCE (default: this one):
  - the folder pairs used both ways: folder A includes a header of folder B
    and B one of A (a header is taken to be the folder's that holds it);
  - the libraries of the build in BUILD (its compile_commands.json) and the
    sources of src/ each compiles, and every source compiled more than once;
  - the file-scope mutable state of src/: the variables the objects of src/
    define in writable memory (.bss, .data; static locals included), and how
    often their names occur: in their own file for a name of that file
    alone, else anywhere in src/.
src/ here is the front end: snes/ and gen/ are left out, being their own.
Without a build only the first list is printed. With --check it prints
only what is wrong and fails when a pair of folders is used both ways, or
(with a build) two libraries use each other's symbols or a source of src/
is compiled more than once.
"""
import argparse
import collections
import json
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_EXT = (".h", ".cpp")


def folders_of(src):
    """Each source of src/ by its folder, and each header name by its folder."""
    files = collections.defaultdict(list)
    owner = {}
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if name.endswith(SOURCE_EXT):
                files[folder].append(os.path.join(path, name))
                if name.endswith(".h"):
                    owner[name] = folder
    return files, owner


def uses_between(files, owner):
    """(A, B) -> the headers of B that A's sources include, for A != B."""
    uses = collections.defaultdict(set)
    for folder, paths in files.items():
        for path in paths:
            with open(path, encoding="utf-8", errors="replace") as f:
                for header in INCLUDE.findall(f.read()):
                    other = owner.get(os.path.basename(header))
                    if other and other != folder:
                        uses[(folder, other)].add(os.path.basename(header))
    return uses


def both_ways(uses):
    return sorted({tuple(sorted(p)) for p in uses if (p[1], p[0]) in uses})


def print_pairs(uses):
    both = both_ways(uses)
    print(f"folder pairs used both ways: {len(both)}")
    for a, b in both:
        print(f"  {a} <-> {b}:  {a} includes {', '.join(sorted(uses[(a, b)]))};"
              f"  {b} includes {', '.join(sorted(uses[(b, a)]))}")
    edges = sorted(uses)
    print(f"uses between folders: {len(edges)}")
    for a, b in edges:
        print(f"  {a} -> {b}")


def target_of(output):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return m.group(1) if m else "?"


def compiled(build, checkout):
    """target -> sources of src/ it compiles, source -> targets, objects."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    src = os.path.realpath(os.path.join(checkout, "src")) + os.sep
    by_target = collections.defaultdict(list)
    by_source = collections.defaultdict(list)
    objects = []
    sources = []
    for c in commands:
        path = os.path.realpath(os.path.join(c["directory"], c["file"]))
        output = c.get("output") or c["command"].split(" -o ")[1].split()[0]
        if not path.startswith(src):
            continue
        rel = path[len(src):]
        target = target_of(output)
        by_target[target].append(rel)
        by_source[rel].append(target)
        objects.append(os.path.join(c["directory"], output))
        sources.append(path)
    return by_target, by_source, objects, sources


def print_libraries(build, checkout):
    by_target, by_source, objects, sources = compiled(build, checkout)
    print(f"targets compiling sources of src/: {len(by_target)}")
    for target in sorted(by_target):
        print(f"  {target}: {' '.join(sorted(by_target[target]))}")
    twice = {s: t for s, t in by_source.items() if len(t) > 1}
    print(f"sources compiled more than once: {len(twice)}")
    for s in sorted(twice):
        print(f"  {s}: {' '.join(sorted(twice[s]))}")
    return objects, sources


def mutable_variables(obj):
    """(name, local) of the variables an object defines in writable memory:
    .bss and .data, not what is read-only once relocated."""
    out = subprocess.run(["objdump", "-t", "-C", obj], capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"^[0-9a-f]+ (.)(.{6}) (\S+)\t[0-9a-f]+ (.*)$", line)
        if not m or "O" not in m.group(2):
            continue
        section, name = m.group(3), m.group(4)
        if not section.startswith((".bss", ".data", ".tbss", ".tdata")) or section.startswith(".data.rel.ro"):
            continue
        if name.startswith((".hidden", "guard variable", "vtable", "typeinfo", "std::", "__")) or "{lambda" in name:
            continue
        found.append((name, m.group(1) == "l"))
    return found


def print_state(objects, sources, files):
    everything = ""
    for paths in files.values():
        for path in paths:
            with open(path, encoding="utf-8", errors="replace") as f:
                everything += f.read() + "\n"
    rows = []
    seen = set()
    for obj, source in zip(objects, sources):
        # A source compiled twice defines its variables twice; they count once.
        if source in seen:
            continue
        seen.add(source)
        if not os.path.exists(obj):
            print(f"  (not built: {obj})", file=sys.stderr)
            continue
        with open(source, encoding="utf-8", errors="replace") as f:
            own = f.read()
        for name, local in mutable_variables(obj):
            # A name of this file alone (static, in an anonymous namespace,
            # or a function's static) is used only in it.
            ident = re.sub(r"\[.*$", "", name.split("::")[-1])
            text = own if local or "::" in name else everything
            rows.append((name, len(re.findall(r"\b" + re.escape(ident) + r"\b", text))))
    rows.sort()
    print(f"file-scope mutable variables: {len(rows)}, their names occurring {sum(n for _, n in rows)} times in src/")
    for name, n in rows:
        print(f"  {name}: {n}")


def symbol_uses(build, checkout):
    """(A, B) -> the symbols library A's objects take from library B's, as
    the linker sees them: a declaration written outside the headers counts
    too."""
    by_target, _, objects, _ = compiled(build, checkout)
    target_of_object = {}
    for obj in objects:
        target_of_object[obj] = target_of(obj)
    defined, wanted = {}, collections.defaultdict(set)
    for obj, target in target_of_object.items():
        if not os.path.exists(obj):
            continue
        for line in subprocess.run(["nm", "--defined-only", "-g", obj], capture_output=True, text=True).stdout.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1] not in "wWvVu":
                defined[parts[2]] = target
        for line in subprocess.run(["nm", "-u", obj], capture_output=True, text=True).stdout.splitlines():
            wanted[target].add(line.split()[-1])
    uses = collections.defaultdict(set)
    for target, symbols in wanted.items():
        for symbol in symbols:
            if symbol in defined and defined[symbol] != target:
                uses[(target, defined[symbol])].add(symbol)
    return uses


def demangled(symbol):
    return subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip() or symbol


def check(uses, build, checkout):
    wrong = 0
    for a, b in both_ways(uses):
        print(f"{a} and {b} use each other: {a} includes {', '.join(sorted(uses[(a, b)]))},"
              f" {b} includes {', '.join(sorted(uses[(b, a)]))}")
        wrong += 1
    if build:
        linked = symbol_uses(build, checkout)
        for a, b in both_ways(linked):
            print(f"the libraries {a} and {b} use each other's symbols: {a} {demangled(min(linked[(a, b)]))},"
                  f" {b} {demangled(min(linked[(b, a)]))}")
            wrong += 1
        for source, targets in sorted(compiled(build, checkout)[1].items()):
            if len(targets) > 1:
                print(f"src/{source} is compiled by {' and '.join(sorted(targets))}")
                wrong += 1
    return 1 if wrong else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="fail on a pair used both ways or a source built twice")
    ap.add_argument("--build", help="build folder with compile_commands.json")
    ap.add_argument("source", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = ap.parse_args()
    src = os.path.join(args.source, "src")
    files, owner = folders_of(src)
    uses = uses_between(files, owner)
    if args.check:
        sys.exit(check(uses, args.build, args.source))
    print_pairs(uses)
    if args.build:
        objects, sources = print_libraries(args.build, args.source)
        print_state(objects, sources, files)


if __name__ == "__main__":
    main()
