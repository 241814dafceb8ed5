#!/usr/bin/env python3
"""Include cycles between the folders of src/, and the floors that hold them.

Maps each #include of a file in src/<folder>/, resolved to the file it
names, to an edge <folder> -> folder and prints the folder pairs that include each other and
the strongly connected sets of folders (more than one folder each). With
--edges it also lists each folder's edges. With --files it prints the
largest include cycle between files, a header and its source counted as one
(they are one class). With --floors it prints the floors, bottom first, and
every include of a file in a floor that names a folder of a floor above it
(a folder in no floor counts as above every floor; src/platform is the
ground floor below them, and is checked as one).
With --objects (the objects of each floor, as the build lists them) it also
prints every symbol an object of a floor uses that is defined only in a
floor above it, save the folders --allow lets a floor call. With
--check-floors any such include or call fails (exit status 1); with --report
the figures go to that file, and to the output only when the check fails.

Usage: scripts/folder-cycles.py [repository root] [--edges] [--files]
           [--floors NAME:FOLDER[,FOLDER...] ...] [--allow FLOOR:FOLDER ...]
           [--objects LIST] [--check-floors] [--report FILE]
"""
import argparse
import collections
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def source_files(src):
    """Each source and header below src, relative to it, with the files it includes.

    An include is resolved as the compiler does: beside the including file
    first, then from src (the include folder), "../" and "./" taken as
    written. Each resolved include is a path relative to src; an include
    found nowhere in src (a library's header) is left out.
    """
    files = {}
    root = os.path.realpath(src)
    for directory, _, names in os.walk(src):
        for name in names:
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(directory, name)
            includes = []
            with open(path, errors='replace') as text:
                for line in text:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    for base in (directory, src):
                        candidate = os.path.realpath(os.path.join(base, m.group(1)))
                        if candidate.startswith(root + os.sep) and os.path.isfile(candidate):
                            includes.append((os.path.relpath(candidate, root).replace(os.sep, '/'), m.group(1)))
                            break
            files[os.path.relpath(path, src)] = includes
    return files


def folder_edges(src, files):
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    edges = {f: set() for f in folders}
    for path, includes in files.items():
        f = path.split(os.sep)[0]
        for included, _ in includes:
            target = included.split('/')[0]
            if target in edges and target != f:
                edges[f].add(target)
    return edges


def strongly_connected(edges):
    """Tarjan's sets of more than one node, without recursion (file graphs run deep)."""
    index, low, stack, on_stack, sets = {}, {}, [], set(), []
    counter = 0
    for root in sorted(edges):
        if root in index:
            continue
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        work = [(root, iter(sorted(edges[root])))]
        while work:
            v, successors = work[-1]
            descended = False
            for w in successors:
                if w not in index:
                    index[w] = low[w] = counter
                    counter += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(edges[w]))))
                    descended = True
                    break
                if w in on_stack:
                    low[v] = min(low[v], index[w])
            if descended:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[v])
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
    return sets


def largest_file_cycle(files):
    """The largest set of classes (header and source as one) that include each other round."""
    unit = lambda path: os.path.splitext(path)[0]
    edges = collections.defaultdict(set)
    for path, includes in files.items():
        edges[unit(path)]
        for included, _ in includes:
            if included in files and unit(included) != unit(path):
                edges[unit(path)].add(unit(included))
    sets = strongly_connected(edges)
    return max(sets, key=len) if sets else []


def parse_floors(specs):
    """[(name, [folders])] bottom first, from NAME:FOLDER,FOLDER."""
    floors = []
    for spec in specs:
        name, _, folders = spec.partition(':')
        floors.append((name, [f for f in folders.split(',') if f]))
    return floors


def upward_includes(files, floors, src_folders):
    """(file, include as written) for each include of a folder above the file's floor.

    src/platform is the ground floor under them all: it includes nothing
    but itself.
    """
    level = {'platform': -1}
    for i, (_, members) in enumerate(floors):
        for f in members:
            level[f] = i
    top = len(floors)
    found = []
    for path, includes in sorted(files.items()):
        folder = path.split(os.sep)[0]
        if folder not in level:
            continue
        for included, written in includes:
            target = included.split('/')[0]
            if target in src_folders and level.get(target, top) > level[folder]:
                found.append((path, written))
    return found


def object_symbols(paths):
    """For each object, the names it defines and the names it leaves undefined (nm, mangled).

    Weak definitions count: a virtual table, a class's type information and
    an inline function are weak in every object that holds them, and a
    dynamic_cast or a constructor in a lower floor reaches them as surely as
    a call.
    """
    defined, undefined = {}, {}
    for start in range(0, len(paths), 200):
        chunk = paths[start:start + 200]
        out = subprocess.run(['nm', '-A', '-P'] + chunk, capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            head, _, rest = line.partition(': ')
            fields = rest.split()
            if len(fields) < 2:
                continue
            name, kind = fields[0], fields[1]
            if kind == 'U':
                undefined.setdefault(head, set()).add(name)
            elif kind in 'TDBRVWGSCiu':
                defined.setdefault(head, set()).add(name)
    return defined, undefined


def upward_calls(object_list, floors, allowances):
    """(floor, object, symbol, folder defining it) for each call into a floor above, not allowed."""
    order = {name: i for i, (name, _) in enumerate(floors)}
    order['platform'] = -1
    objects = []   # (floor, path)
    floor = None
    with open(object_list) as text:
        for line in text:
            line = line.strip()
            if line.startswith('floor '):
                floor = line.split()[1]
            elif line:
                objects.append((floor, line))
    defined, undefined = object_symbols([path for _, path in objects])
    # A name defined on several floors (a weak definition each object
    # using it keeps) belongs to the lowest of them.
    owner = {}
    for floor, path in objects:
        folder = re.search(r'/src/([^/]+)/', path)
        for name in defined.get(path, ()):
            known = owner.get(name)
            if known is None or order.get(floor, len(floors)) < order.get(known[0], len(floors)):
                owner[name] = (floor, folder.group(1) if folder else '?')
    allowed = {tuple(a.split(':', 1)) for a in allowances}
    found = []
    for floor, path in objects:
        mine = order.get(floor, len(floors))
        for name in sorted(undefined.get(path, ())):
            if name not in owner:
                continue
            their_floor, their_folder = owner[name]
            if order.get(their_floor, len(floors)) > mine and (floor, their_folder) not in allowed:
                found.append((floor, path, name, their_folder))
    return found


def main():
    parser = argparse.ArgumentParser(add_help=True)
    parser.add_argument('root', nargs='?', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    parser.add_argument('--edges', action='store_true')
    parser.add_argument('--files', action='store_true')
    parser.add_argument('--floors', nargs='+', default=[])
    parser.add_argument('--allow', nargs='*', default=[])
    parser.add_argument('--objects')
    parser.add_argument('--check-floors', action='store_true')
    parser.add_argument('--report')
    args = parser.parse_args()
    out = []

    src = os.path.join(args.root, 'src')
    files = source_files(src)
    edges = folder_edges(src, files)
    pairs = sorted((a, b) for a in edges for b in edges[a] if a < b and a in edges[b])
    out.append(f"mutual pairs: {len(pairs)}")
    for a, b in pairs:
        out.append(f"  {a} <-> {b}")
    for members in strongly_connected(edges):
        out.append(f"strongly connected ({len(members)}): {' '.join(members)}")
    if args.edges:
        for a in sorted(edges):
            out.append(f"{a} -> {' '.join(sorted(edges[a]))}")
    if args.files:
        cycle = largest_file_cycle(files)
        out.append(f"largest file include cycle ({len(cycle)}): {' '.join(cycle)}")

    if not args.floors:
        print('\n'.join(out))
        return 0
    floors = parse_floors(args.floors)
    out.append('floors, bottom first: ' + ' | '.join(f"{name} ({', '.join(folders)})" for name, folders in floors))
    failed = False
    includes = upward_includes(files, floors, set(edges))
    out.append(f"upward includes: {len(includes)}")
    for path, included in includes:
        out.append(f"  src/{path}: {included}")
    failed = failed or bool(includes)
    if args.objects:
        calls = upward_calls(args.objects, floors, args.allow)
        out.append(f"upward calls: {len(calls)}" + (f" (allowed: {' '.join(args.allow)})" if args.allow else ''))
        for floor, path, name, folder in calls[:200]:
            out.append(f"  {floor}: {os.path.basename(path)} uses {name} ({folder}/)")
        failed = failed or bool(calls)
    failing = failed and args.check_floors
    if args.report:
        with open(args.report, 'w') as report:
            report.write('\n'.join(out) + '\n')
    if failing or not args.report:
        print('\n'.join(out))
    return 1 if failing else 0


if __name__ == '__main__':
    sys.exit(main())
