#!/usr/bin/env python3
"""Fails when two folders of the program include each other, directly or
round a circle of folders. The two calls up that the program is built
around are the only includes that may close a circle: a generator's
show_help on a bad modifier (bank -> drill/help.h) and the answer editor's
Escape into finish_drill (console/answer.cpp -> finish/finish.h).

    python3 tests/include_circles.py SOURCE_DIRECTORY
"""
import pathlib
import re
import sys

FOLDERS = ["bank", "console", "drill", "finish", "run", "wording", "web"]
CALLS_UP = {("bank/bank.cpp", "drill/help.h"), ("console/answer.cpp", "finish/finish.h")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def edges(root):
    """(folder, folder, file, header) for each include across folders."""
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            name = path.relative_to(root).as_posix()
            for header in INCLUDE.findall(path.read_text(encoding="utf-8")):
                target = header.split("/")[0]
                if target in FOLDERS and target != folder and (name, header) not in CALLS_UP:
                    yield folder, target, name, header


def circle(graph):
    """A circle of folders as a list, or None."""
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for target in sorted(graph.get(folder, {})):
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target, path + [target])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in sorted(graph):
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    graph = {}
    for source, target, name, header in edges(root):
        graph.setdefault(source, {}).setdefault(target, []).append(f"{name} includes {header}")
    found = circle(graph)
    if found is None:
        print("no folder includes itself round a circle")
        return 0
    print("a circle of includes: " + " -> ".join(found))
    for source, target in zip(found, found[1:]):
        for why in graph[source][target]:
            print(f"  {why}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
