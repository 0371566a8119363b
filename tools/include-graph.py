#!/usr/bin/env python3
"""The folders of src/ and the includes between them, checked against the floors of docs/architecture.md.

    tools/include-graph.py           prints every folder-to-folder edge with its include count, then the findings
    tools/include-graph.py --check   prints only the findings; exit status 1 when there is one

A finding is an include of a folder on a higher floor, an include between folders on one floor that closes a cycle,
a folder cycle of any kind, a <windows.h>-family header in src/base, or a folder that no floor names.
"""
import os
import re
import sys

# Lowest floor first. A folder may include its own floor's other folders (without a cycle) and every floor below.
FLOORS = [
    ["base"],
    ["platform"],
    ["settings", "capture", "service", "updater", "recognition"],
    ["hotkeys", "history"],
    ["app"],
]
FLOOR_OF = {folder: level for level, folders in enumerate(FLOORS) for folder in folders}
WIN32_HEADERS = re.compile(r"#\s*include\s*<(windows|windowsx|winuser|wingdi|shlobj|shellapi|commctrl|winhttp)\.h>",
                           re.IGNORECASE)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]+"', re.MULTILINE)


def read_edges(src):
    edges = {}  # (from, to) -> [file, ...]
    problems = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in FLOOR_OF:
            problems.append(f"src/{folder}: no floor names this folder (tools/include-graph.py, FLOORS)")
        for root, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(root, name)
                with open(file, encoding="utf-8") as f:
                    text = f.read()
                shown = os.path.relpath(file, os.path.dirname(src))
                if folder == "base" and WIN32_HEADERS.search(text):
                    problems.append(f"{shown}: the portable ground includes a Win32 header")
                for target in INCLUDE.findall(text):
                    if target != folder and os.path.isdir(os.path.join(src, target)):
                        edges.setdefault((folder, target), []).append(shown)
    return edges, problems


def cycles(edges):
    """The strongly connected folder groups of more than one folder (Tarjan)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, []).append(b)
        graph.setdefault(b, [])
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in graph[node]:
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                group.append(top)
                if top == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def main():
    check_only = "--check" in sys.argv[1:]
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    src = os.path.normpath(src)
    edges, problems = read_edges(src)
    for (a, b), files in sorted(edges.items()):
        if a in FLOOR_OF and b in FLOOR_OF and FLOOR_OF[b] > FLOOR_OF[a]:
            problems.append(f"{a} -> {b}: upward include, in {', '.join(sorted(set(files)))}")
    for group in cycles(edges):
        pairs = [f"{a} <-> {b}" for (a, b) in sorted(edges) if a < b and (b, a) in edges]
        shown = f" (both ways: {', '.join(pairs)})" if pairs else ""
        problems.append(f"folder cycle: {', '.join(group)}{shown}")
    if not check_only:
        print("folder -> folder  includes")
        for (a, b), files in sorted(edges.items(), key=lambda e: (FLOOR_OF.get(e[0][0], 99), e[0])):
            print(f"  {a:9} -> {b:9} {len(files)}")
    for problem in problems:
        print(problem)
    if not check_only:
        print(f"{len(problems)} finding(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
