#!/usr/bin/env python3
"""Checks that every platform/ folder is one library and that the libraries depend one way.

    python3 tools/check_layers.py [--dot]

Each folder under platform/ with sources must have a build file that makes one library of
exactly its own .cpp files (hk_platform_library in its CMakeLists.txt). A file may include
headers of its own folder and of the libraries its library depends on (directly or through
them), never game/ code, and the dependencies between the libraries must have no cycle.
Prints each fault as FILE:LINE: what, and exits 1 if there is one; --dot prints the graph.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PLATFORM = ROOT / "platform"
LIBRARY = re.compile(r"hk_platform_library\(\s*(\w+)(.*?)\)\s*$", re.S | re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_library(folder):
    """(name, sources, deps) from the folder's build file, or None without one."""
    build = folder / "CMakeLists.txt"
    if not build.exists():
        return None
    text = re.sub(r"#.*", "", build.read_text())
    match = LIBRARY.search(text)
    if not match:
        return None
    words = match.group(2).split()
    part, sources, deps = None, [], []
    for word in words:
        if word in ("SOURCES", "DEPS"):
            part = word
        elif part == "SOURCES":
            sources.append(word)
        elif part == "DEPS" and word.startswith("hk_"):
            deps.append(word)
    return match.group(1), sources, deps


def main():
    faults = []
    folders = sorted(p for p in PLATFORM.iterdir() if p.is_dir())
    libraries = {}  # folder name -> (library, sources, deps)
    for folder in folders:
        code = sorted(folder.glob("*.cpp")) + sorted(folder.glob("*.h"))
        if not code:
            continue
        library = read_library(folder)
        if library is None:
            faults.append(f"{folder.relative_to(ROOT)}/CMakeLists.txt:1: the folder has sources but no library of its own")
            continue
        libraries[folder.name] = library
        listed = set(library[1])
        for source in folder.glob("*.cpp"):
            if source.name not in listed:
                faults.append(f"{source.relative_to(ROOT)}:1: not built by its folder's library {library[0]}")
        for name in listed:
            if "/" in name or not (folder / name).exists():
                faults.append(f"{folder.relative_to(ROOT)}/CMakeLists.txt:1: {name} is not a file of this folder")

    by_library = {lib: folder for folder, (lib, _, _) in libraries.items()}
    graph = {lib: [d for d in deps if d in by_library] for lib, _, deps in libraries.values()}

    # No cycle: a depth-first walk that meets a library on its own path has found one.
    state = {}

    def walk(lib, path):
        state[lib] = "open"
        for dep in graph[lib]:
            if state.get(dep) == "open":
                cycle = path[path.index(dep):] + [dep]
                faults.append(f"platform/{by_library[lib]}/CMakeLists.txt:1: dependency cycle " + " -> ".join(cycle))
            elif dep not in state:
                walk(dep, path + [dep])
        state[lib] = "done"

    for lib in sorted(graph):
        if lib not in state:
            walk(lib, [lib])

    def reachable(lib):
        seen, todo = set(), [lib]
        while todo:
            for dep in graph[todo.pop()]:
                if dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        return {by_library[d] for d in seen}

    for folder_name, (lib, _, _) in libraries.items():
        allowed = reachable(lib) | {folder_name}
        for path in sorted((PLATFORM / folder_name).iterdir()):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text()
            for match in INCLUDE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                header = match.group(1)
                where = f"{path.relative_to(ROOT)}:{line}"
                if header.startswith("game/"):
                    faults.append(f"{where}: platform code includes game code ({header})")
                elif header.startswith("platform/"):
                    other = header.split("/")[1]
                    if other not in allowed:
                        faults.append(f"{where}: {header} is not in {lib} or a library it depends on")

    if "--dot" in sys.argv[1:]:
        print("digraph platform {")
        for lib in sorted(graph):
            for dep in sorted(graph[lib]):
                print(f'  "{lib}" -> "{dep}";')
        print("}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
