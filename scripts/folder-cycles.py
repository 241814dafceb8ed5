#!/usr/bin/env python3
"""Include cycles between the folders of src/.

Maps each #include "folder/file.h" in src/<folder>/ to an edge
<folder> -> folder and prints the folder pairs that include each other and
the strongly connected sets of folders (more than one folder each). With
--edges it also lists each folder's edges.

Usage: scripts/folder-cycles.py [repository root] [--edges]
"""
import os
import re
import sys


def folder_edges(src):
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    edges = {f: set() for f in folders}
    include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
    for f in folders:
        for directory, _, files in os.walk(os.path.join(src, f)):
            for name in files:
                with open(os.path.join(directory, name), errors='replace') as text:
                    for line in text:
                        m = include.match(line)
                        if not m or '/' not in m.group(1):
                            continue
                        target = m.group(1).split('/')[0]
                        if target in edges and target != f:
                            edges[f].add(target)
    return edges


def strongly_connected(edges):
    index, low, stack, on_stack, sets = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            members = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                members.append(w)
                if w == v:
                    break
            if len(members) > 1:
                sets.append(sorted(members))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return sets


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    edges = folder_edges(os.path.join(root, 'src'))
    pairs = sorted((a, b) for a in edges for b in edges[a] if a < b and a in edges[b])
    print(f"mutual pairs: {len(pairs)}")
    for a, b in pairs:
        print(f"  {a} <-> {b}")
    for members in strongly_connected(edges):
        print(f"strongly connected ({len(members)}): {' '.join(members)}")
    if '--edges' in sys.argv:
        for a in sorted(edges):
            print(f"{a} -> {' '.join(sorted(edges[a]))}")


if __name__ == '__main__':
    main()
