#!/usr/bin/env python3
"""Shows how the program's code is spread over its folders and where includes go round in a circle.

    tools/room_measure.py [SOURCE_DIR]

Prints each folder's share of the code's lines (every C++ source and header outside tests/: the
program, its benchmarks, fuzzers and tools; the Designer form is layout, not code; a unit's files
for different systems are alternatives, of which one build compiles one, so each such set counts
as its largest), every circle
of includes between the program's files (a file's header and its sources count as one), and every
include that crosses a room's wall.
Exits with 1 where a folder holds more than 35 % of the lines, a circle appears beyond the one the
window's global Form1 makes, or a wall is crossed; the build test room_measure runs it.
"""

import os
import re
import sys

# The program itself, whose includes are followed: what is built into Kreisbahnen.
PROGRAM_FOLDERS = ["orbit", "pace", "ui", "series", "desktop"]
PROGRAM_FILES = ["main.cpp"]
SOURCE_ENDINGS = (".cpp", ".h")
LARGEST_SHARE = 0.35

# The window reaches its run routines and they reach it back through the one global Form1, as do
# the picture commands through the window that owns them: the design's only circle.
ALLOWED_CIRCLES = [{"ui/OrbitRun", "ui/FlightFrames", "ui/Unit1"},
                   {"ui/OrbitRun", "ui/FlightFrames", "ui/Unit1", "ui/PictureCommands"}]

# What the Messreihe may use of ui/: its handlers' boundary, the error box, the quoted texts and the
# file writer (the KreisbahnenHandlers library); of ui/ only TForm1 sees the Messreihe.
HANDLERS = {"ui/TextConversion", "ui/ErrorBox", "ui/HandlerBoundary", "ui/WholeFile"}
SERIES_USERS_IN_UI = {"ui/Unit1"}

# A file for one system (linux/WindowFrame_xcb.cpp, WindowFrame_other.cpp, OrbitRun_web.cpp)
# belongs to its unit.
SYSTEM_SUFFIX = re.compile(r"_(xcb|other|atspi|linux|windows|web|emscripten|wasm|desktop|charconv)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def code_files(root):
    """Every C++ source and header outside tests/ and the build trees."""
    for directory, folders, names in os.walk(root):
        folders[:] = sorted(f for f in folders if not f.startswith((".", "build")) and
                            not (directory == root and f == "tests"))
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(directory, name), root)


def program_files(root):
    for name in PROGRAM_FILES:
        if os.path.isfile(os.path.join(root, name)):
            yield name
    for folder in PROGRAM_FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(directory, name), root)


def room(path):
    return path.split(os.sep)[0] if os.sep in path else "."


def unit(path):
    """ui/Unit1.cpp -> ui/Unit1; desktop/linux/WindowFrame_xcb.cpp -> desktop/WindowFrame."""
    stem = SYSTEM_SUFFIX.sub("", os.path.splitext(os.path.basename(path))[0])
    return room(path) + "/" + stem if room(path) != "." else stem


def circles(graph):
    """The strongly connected components of more than one unit (Tarjan)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(component)

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    # Keyed by the file, or for a system's file by its unit and kind (source or header).
    file_lines = {}
    for path in code_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as source:
            count = source.read().count("\n")
        stem, ending = os.path.splitext(os.path.basename(path))
        key = (unit(path), ending) if SYSTEM_SUFFIX.search(stem) else (path, "")
        file_lines[key] = max(file_lines.get(key, 0), count)
    lines = {}
    for (name, _), count in file_lines.items():
        lines[room(name)] = lines.get(room(name), 0) + count

    files = list(program_files(root))
    # Headers are found by name, as the build's include paths find them.
    header_units = {os.path.basename(path): unit(path) for path in files if path.endswith(".h")}
    graph = {}
    crossings = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8") as source:
            text = source.read()
        here = unit(path)
        for included in INCLUDE.findall(text):
            target = header_units.get(os.path.basename(included))
            if target is None or target == here:
                continue
            graph.setdefault(here, set()).add(target)
            crossing = wall_crossed(here, target)
            if crossing:
                crossings.append(f"{path} includes {included}: {crossing}")

    failed = False
    total = sum(lines.values())
    print(f"Lines of C++ outside tests/: {total}")
    for name, count in sorted(lines.items(), key=lambda item: -item[1]):
        share = count / total
        over = share > LARGEST_SHARE
        failed |= over
        print(f"  {name + '/' if name != '.' else 'main.cpp':10} {count:6} {100 * share:5.1f} %"
              + (f"  more than {100 * LARGEST_SHARE:.0f} %" if over else ""))

    print("Circles of includes:")
    found = circles(graph)
    for component in found:
        allowed = component in ALLOWED_CIRCLES
        failed |= not allowed
        print("  " + " <-> ".join(sorted(component)) + ("  (the global Form1)" if allowed else "  NEW"))
    if not found:
        print("  none")

    print("Walls crossed:")
    for crossing in crossings:
        print("  " + crossing)
    if not crossings:
        print("  none")
    failed |= bool(crossings)
    return 1 if failed else 0


def wall_crossed(here, target):
    """Why an include from one unit to another crosses a room's wall; None where it may."""
    source_room, target_room = here.split("/")[0], target.split("/")[0]
    if source_room in ("orbit", "pace") and target_room not in (source_room, "pace"):
        return f"{source_room}/ sees nothing but itself"
    if source_room == "desktop" and target_room in ("ui", "series", "orbit"):
        return "desktop/ is blind to ui/, series/ and orbit/"
    if source_room == "series" and target_room == "ui" and target not in HANDLERS:
        return "series/ sees of ui/ only the handlers' boundary, the error box, the quoted texts and the writer"
    if source_room == "ui" and target_room == "series" and here not in SERIES_USERS_IN_UI:
        return "of ui/ only TForm1 knows the Messreihe"
    return None


if __name__ == "__main__":
    sys.exit(main())
