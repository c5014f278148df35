#!/usr/bin/env python3
"""Checks the layering of the tree against the unit graph of the build.

Usage: check_includes.py <source root> <unit file>

The unit file, written by CMake, holds one line per library unit: its
folder, then the folders of the units it builds on (its DEPS). The graph
must be acyclic, and every `#include "..."` of the tree must stay inside it:

- a file of a library unit includes headers of its own unit and of the
  units it names in DEPS, nothing else;
- a module's umbrella header (geomap/geomap.h, in a folder that holds units)
  includes headers of the units below it;
- a test folder links the units reachable from its unit (tests/geodb ->
  geodb and everything below), so it may include their headers, the test
  helpers of the same folders, and tests/common;
- tools, benchmarks and fuzz targets link the whole library and include any
  unit, but no test helper;
- a few units must never reach certain others, whatever their DEPS say
  (NEVER_REACHES: geomap/render knows nothing of geomap/control).

Every offending include is reported as file:line, and the check fails.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.inc')
WHOLE_LIBRARY_USERS = ('tools', 'bench', 'fuzz', 'hosts')
# Host adapters (hosts/qt) sit above the library: tools, benchmarks, tests
# and other host files may include them, the library never.
HOST_USERS = WHOLE_LIBRARY_USERS + ('tests',)
# Units that must never reach another, whatever their DEPS say: the render
# draws a scene given as values and knows nothing of the map control.
NEVER_REACHES = (('geomap/render', 'geomap/control'),)


def read_units(path):
    units = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            parts = line.split()
            if parts:
                units[parts[0]] = parts[1:]
    return units


def find_cycle(units):
    """A list of folders forming a cycle, or None."""
    state = {}

    def visit(u, stack):
        state[u] = 'open'
        stack.append(u)
        for d in units.get(u, []):
            if state.get(d) == 'open':
                return stack[stack.index(d):] + [d]
            if d not in state:
                found = visit(d, stack)
                if found:
                    return found
        stack.pop()
        state[u] = 'done'
        return None

    for u in sorted(units):
        if u not in state:
            found = visit(u, [])
            if found:
                return found
    return None


def closure(units, start):
    seen, todo = set(), [start]
    while todo:
        u = todo.pop()
        if u not in seen:
            seen.add(u)
            todo.extend(units.get(u, []))
    return seen


def nearest_unit(units, folder):
    """The unit whose folder is `folder` or its nearest enclosing folder."""
    while folder:
        if folder in units:
            return folder
        folder = os.path.dirname(folder)
    return None


def units_below(units, folder):
    return {u for u in units if u.startswith(folder + '/')}


def owner(units, rel):
    """What a library file belongs to: ('unit', {folder}) for a unit's file,
    ('umbrella', {units below}) for a module header above units, else None."""
    folder = os.path.dirname(rel)
    if folder in units:
        return {folder}
    below = units_below(units, folder)
    return below or None


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        rel_dir = '' if rel_dir == '.' else rel_dir
        # Hidden folders and build trees are not sources.
        dirnames[:] = sorted(d for d in dirnames
                             if not d.startswith('.') and not d.startswith('build')
                             and not os.path.exists(os.path.join(dirpath, d, 'CMakeCache.txt')))
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(rel_dir, name)


def check(root, units):
    problems = []
    for d in sorted(units):
        for dep in units[d]:
            if dep not in units:
                problems.append('unit %s: DEPS names %s, which is no unit' % (d, dep))
    for unit, far in NEVER_REACHES:
        if unit in units and far in closure(units, unit):
            problems.append('unit %s reaches %s, which it must never build on' % (unit, far))
    cycle = find_cycle(units)
    if cycle:
        problems.append('unit graph has a cycle: ' + ' -> '.join(cycle))

    library_tops = {u.split('/')[0] for u in units}
    for rel in source_files(root):
        top = rel.split('/')[0]
        folder = os.path.dirname(rel)
        if top == 'tests':
            test_folder = os.path.relpath(folder, 'tests') if folder != 'tests' else ''
            unit = nearest_unit(units, test_folder)
            may_use = closure(units, unit) if unit else set(units)
            may_use_tests = True
        elif top in WHOLE_LIBRARY_USERS:
            may_use, may_use_tests = set(units), False
        elif top in library_tops:
            own = owner(units, rel)
            if own is None:
                problems.append('%s: lies in no unit of the build' % rel)
                continue
            may_use = set(own)
            for u in own:
                if u == folder:
                    may_use.update(units[u])
            may_use_tests = False
        else:
            continue
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                problem = judge(root, units, rel, m.group(1), may_use, may_use_tests)
                if problem:
                    problems.append('%s:%d: #include "%s" %s' % (rel, number, m.group(1), problem))
    return problems


def judge(root, units, rel, name, may_use, may_use_tests):
    """None when `rel` may include `name`, else the reason it may not."""
    folder = os.path.dirname(rel)
    if name.endswith('.moc'):
        return None  # what Qt's moc generates for this very file
    beside = os.path.normpath(os.path.join(folder, name))
    if os.path.exists(os.path.join(root, beside)) and os.path.dirname(beside) == folder:
        return None  # a header of the same folder
    if not os.path.exists(os.path.join(root, name)):
        return 'names no file of the tree'
    target = os.path.normpath(name)
    target_folder = os.path.dirname(target)
    if target_folder == folder:
        return None
    if target.startswith('hosts/'):
        if rel.split('/')[0] in HOST_USERS:
            return None
        return 'reaches a host adapter, which the library never uses'
    if target.startswith('tests/'):
        if not may_use_tests:
            return 'reaches into the tests'
        helper_folder = os.path.relpath(target_folder, 'tests')
        if helper_folder == 'common':
            return None
        unit = nearest_unit(units, helper_folder)
        if unit is None or unit in may_use:
            return None
        return 'uses test helpers of %s, which this test does not link' % unit
    if target_folder in units:
        needed = {target_folder}
    else:
        needed = units_below(units, target_folder)
        if not needed:
            return 'names a file outside the library units'
    missing = sorted(needed - may_use)
    if missing:
        return 'reaches %s, which the unit graph does not allow here' % ', '.join(missing)
    return None


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    root, unit_file = sys.argv[1], sys.argv[2]
    units = read_units(unit_file)
    problems = check(root, units)
    for p in problems:
        print(p)
    if problems:
        print('%d layering problem(s)' % len(problems))
        return 1
    print('%d units, every include within the unit graph' % len(units))
    return 0


if __name__ == '__main__':
    sys.exit(main())
