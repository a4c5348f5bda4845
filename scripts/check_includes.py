#!/usr/bin/env python3
"""Checks the #include "..." lines of src/ against the layers of the program.

1. Layers: a file may include its own layer and the layers below it only
   (platform < base < job/settings < actions < engine < log < app <
   presentation < ui; cli beside presentation; extbinder on platform alone).
   The layer of a path is its top folder under src/; the subfolders of
   presentation and ui all sit in their layer.
2. Circles: a unit is a header with its source (same path without the
   extension). Unit u depends on unit v when u's header or source includes
   v's header. Every strongly connected component of more than one unit is
   an include circle.

Prints what it finds and exits with 1 when anything is wrong, else 0.
Usage: scripts/check_includes.py [source root, default src/ beside scripts/]
"""

import os
import re
import sys

# Rank of each layer; a file may include ranks up to its own.
LAYER_RANK = {
    "platform": 0,
    "base": 1,
    "job": 2,
    "settings": 2,
    "actions": 3,
    "engine": 4,
    "log": 5,
    "app": 6,
    "presentation": 7,
    "cli": 7,
    "ui": 8,
}
# Layers that sit beside another of the same rank and may not include it.
NOT_BESIDE = {("cli", "presentation"), ("presentation", "cli"), ("job", "settings")}
# Layers that may include only the listed ones (besides themselves).
ONLY = {"extbinder": {"platform"}}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_EXTENSIONS = (".h", ".cpp")


def layer_of(path):
    return path.split("/", 1)[0]


def layer_problem(source, target):
    """Why `source` must not include `target` (paths below src/), or None."""
    a, b = layer_of(source), layer_of(target)
    if a == b:
        return None
    if a in ONLY:
        return None if b in ONLY[a] else f"{a} may include only {', '.join(sorted(ONLY[a]))}"
    if a not in LAYER_RANK:
        return f"unknown layer {a}"
    if b not in LAYER_RANK:
        return f"unknown layer {b}"
    if (a, b) in NOT_BESIDE:
        return f"{a} sits beside {b}"
    if LAYER_RANK[b] > LAYER_RANK[a]:
        return f"{b} lies above {a}"
    return None


def read_includes(root):
    """{path below root: [included paths that exist below root]}"""
    includes = {}
    for directory, _, names in os.walk(root):
        for name in sorted(names):
            if not name.endswith(SOURCE_EXTENSIONS):
                continue
            full = os.path.join(directory, name)
            path = os.path.relpath(full, root).replace(os.sep, "/")
            found = []
            with open(full, encoding="utf-8", errors="replace") as file:
                for line in file:
                    match = INCLUDE.match(line)
                    if match and os.path.isfile(os.path.join(root, match.group(1))):
                        found.append(match.group(1))
            includes[path] = found
    return includes


def unit_of(path):
    return os.path.splitext(path)[0]


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; components in a stable order."""
    index, low, on_stack, stack, components = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    includes = read_includes(root)

    wrong_layer = []
    for path in sorted(includes):
        for target in includes[path]:
            problem = layer_problem(path, target)
            if problem:
                wrong_layer.append(f"  {path} includes {target}: {problem}")

    graph = {}
    edges = {}
    for path, targets in includes.items():
        unit = unit_of(path)
        graph.setdefault(unit, set())
        for target in targets:
            if not target.endswith(".h") or unit_of(target) == unit:
                continue
            graph[unit].add(unit_of(target))
            graph.setdefault(unit_of(target), set())
            edges.setdefault((unit, unit_of(target)), []).append(path)
    circles = [c for c in strongly_connected(graph) if len(c) > 1]

    if wrong_layer:
        print(f"{len(wrong_layer)} include(s) against the layer order:")
        print("\n".join(wrong_layer))
    if circles:
        print(f"{len(circles)} include circle(s) between units:")
        for component in circles:
            members = set(component)
            print("  " + ", ".join(component))
            for unit in component:
                for successor in sorted(graph[unit] & members):
                    by = ", ".join(sorted(edges[(unit, successor)]))
                    print(f"    {unit} -> {successor} ({by})")
    if wrong_layer or circles:
        return 1
    print(f"{len(includes)} files: includes follow the layers, no include circles.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
