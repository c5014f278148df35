#!/usr/bin/env python3
"""The independent reader must catch every kind of damage.

Takes a consistent database written by the library (at least one town, one
polygon with points, a river and one BLOB), checks that check_geodb.py
accepts it, then damages copies of it one way at a time and checks that each
copy is rejected with the finding that names the damage.

With --tool ZOPGEO the library is held against the reader on every damaged
copy: retrieving each entry's points or BLOB must answer or refuse without
crashing, `zopgeo db check` must reject the copy too, `zopgeo db repair`
must not crash, and a copy the library calls consistent after repairing
must pass the reader. Randomly damaged copies then go through check, info,
list, get, repair and compact, which must answer or refuse, never crash.

Usage: corruption_test.py [--tool ZOPGEO] PATH
PATH is the base name or any of the seven files.
"""

import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_geodb.py")
EXTENSIONS = [".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3", ".zopgi4"]
REC = 120


def run_checker(base, *options):
    proc = subprocess.run([sys.executable, CHECKER, *options, base],
                          capture_output=True, text=True)
    return proc.returncode, proc.stdout + proc.stderr


def read(base, ext):
    with open(base + ext, "rb") as f:
        return bytearray(f.read())


def write(base, ext, data):
    with open(base + ext, "wb") as f:
        f.write(data)


def records(base):
    gds = read(base, ".zopgds")
    return [(i, gds[REC * i:REC * (i + 1)]) for i in range(len(gds) // REC)]


def first_of_kind(base, kinds):
    for i, raw in records(base):
        if raw[108] in kinds and (raw[108] == 1 or struct.unpack_from("<i", raw, 112)[0] > 0):
            return i
    raise SystemExit("sample database lacks an item of kind %s" % sorted(kinds))


def patch_record(base, number, offset, fmt, value):
    gds = read(base, ".zopgds")
    struct.pack_into(fmt, gds, REC * number + offset, value)
    write(base, ".zopgds", gds)


def patch_index(base, ext, position, offset, fmt, value):
    ix = read(base, ext)
    struct.pack_into(fmt, ix, 8 * position + offset, value)
    write(base, ext, ix)


def append(base, ext, extra):
    write(base, ext, read(base, ext) + extra)


def swap_first_entries(base, ext):
    ix = read(base, ext)
    first, second = ix[0:8], ix[8:16]
    if first[:4] == second[:4]:
        raise SystemExit("sample database: first two keys of %s are equal" % ext)
    ix[0:8], ix[8:16] = second, first
    write(base, ext, ix)


def corruptions(source, base):
    """(description, damage to the copy `base`, text the report must contain);
    the items to damage are picked in the pristine `source`."""
    polygon = first_of_kind(source, {0, 2, 3, 4, 5, 6})
    blob = first_of_kind(source, {7})
    town = first_of_kind(source, {1})
    river = first_of_kind(source, {4})
    data_size = os.path.getsize(source + ".zopgdd")
    max_id = max(struct.unpack_from("<i", raw, 0)[0] for _, raw in records(source))
    other_id = struct.unpack_from("<i", records(source)[town][1], 0)[0]
    return [
        ("record file cut inside a record",
         lambda: write(base, ".zopgds", read(base, ".zopgds")[:-7]), "not a multiple of 120"),
        ("extra record without index entries",
         lambda: append(base, ".zopgds", records(base)[town][1]), "entries for"),
        ("index entry naming a missing record",
         lambda: patch_index(base, ".zopgi2", 0, 4, "<i", 1000), "names record 1000"),
        ("index 0 out of order", lambda: swap_first_entries(base, ".zopgi0"), "ascending order"),
        ("index 3 out of order", lambda: swap_first_entries(base, ".zopgi3"), "ascending order"),
        ("index key differs from the record",
         lambda: patch_record(base, polygon, 96, "<f", 89.5), "differs from LatHigh"),
        ("index file cut short",
         lambda: write(base, ".zopgi4", read(base, ".zopgi4")[:-8]), "no entry for 1 record"),
        ("index file missing", lambda: os.remove(base + ".zopgi1"), "file missing"),
        ("polygon reaching beyond the data file",
         lambda: patch_record(base, polygon, 112, "<i", data_size), "beyond the data file"),
        ("BLOB reaching beyond the data file",
         lambda: patch_record(base, blob, 76, "<i", data_size - 1000), "beyond the data file"),
        ("block inside the system data",
         lambda: patch_record(base, polygon, 76, "<i", 100), "below 260"),
        ("negative NumPoints", lambda: patch_record(base, polygon, 112, "<i", -3), "NumPoints -3"),
        ("town with a block", lambda: patch_record(base, town, 76, "<i", 260), "must be -1"),
        ("unknown item kind", lambda: patch_record(base, town, 108, "<B", 9), "not a known kind"),
        ("name longer than 59", lambda: patch_record(base, town, 4, "<B", 60), "exceeds 59"),
        ("ItemId above HighestID",
         lambda: write(base, ".zopgdd", struct.pack("<i", max_id - 1) + read(base, ".zopgdd")[4:]),
         "exceeds HighestID"),
        ("repeated ItemId",
         lambda: patch_record(base, blob, 0, "<i", other_id), "repeats that of record"),
        ("data file shorter than the system data",
         lambda: write(base, ".zopgdd", read(base, ".zopgdd")[:200]), "shorter than"),
        ("meta information string too long",
         lambda: patch_meta(base, blob, 384, 200), "FilePath: length byte 200"),
        # Conventions of every writer, reported as warnings (fatal with --strict).
        ("--strict: river stored closed",
         lambda: patch_record(base, river, 116, "<B", 1), "River stored closed"),
        ("--strict: name padding not blank",
         lambda: patch_record(base, town, 62, "<B", 0), "not blanks"),
    ]


def patch_meta(base, blob, offset, value):
    offset_of_block = struct.unpack_from("<i", records(base)[blob][1], 76)[0]
    gdd = read(base, ".zopgdd")
    gdd[offset_of_block + offset] = value
    write(base, ".zopgdd", gdd)


# Damage that only the reader looks for: the library's check covers the
# record, index and system data rules and where blocks lie, not the text
# inside a BLOB's meta block (which it reads safely, cut to capacity).
READER_ONLY = {"meta information string too long"}


# In a sanitizer build a fault must not hide behind the exit status 1 of an
# ordinary refusal.
SANITIZER_STATUS = 86
TOOL_ENV = dict(os.environ,
                ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":exitcode=%d" % SANITIZER_STATUS,
                UBSAN_OPTIONS=os.environ.get("UBSAN_OPTIONS", "") + ":exitcode=%d" % SANITIZER_STATUS)


def run_tool(tool, *args):
    proc = subprocess.run([tool, "db", *args], capture_output=True, text=True, env=TOOL_ENV)
    output = proc.stdout + proc.stderr
    if "Sanitizer" in output or "runtime error:" in output:
        return SANITIZER_STATUS, output
    return proc.returncode, output


def cross_check_with_tool(tool, base, description):
    """The library's own check must also reject the damage, opening and
    repairing must not crash, and what the library calls consistent after
    its repair the independent reader must accept. The findings as text."""
    problems = []
    status, output = run_tool(tool, "check", base)
    if status != 1:
        problems.append("zopgeo db check exited %d, expected 1:\n%s" % (status, output))
    # Retrieval from the damaged files (the opening mends what it can)
    # answers or refuses, never crashes.
    for entry in range(1, len(read(base, ".zopgds")) // REC + 1):
        for extra in (["--points"], ["--out", os.devnull]):
            status, output = run_tool(tool, "get", base, str(entry), *extra)
            if status not in (0, 1, 2):
                problems.append("zopgeo db get %d %s exited %d (crash?):\n%s"
                                % (entry, " ".join(extra), status, output))
    status, output = run_tool(tool, "repair", base)
    if status not in (0, 1):
        problems.append("zopgeo db repair exited %d (crash?):\n%s" % (status, output))
    elif status == 0:
        reader_status, reader_output = run_checker(base)
        if reader_status != 0:
            problems.append("the library repaired it to \"consistent\", the reader disagrees:\n"
                            + output + reader_output)
    print("  library: %s" % output.strip().splitlines()[-1] if output.strip() else "  library: (no output)")
    return problems


def random_damage(rng, base):
    """Flips, overwrites or cuts bytes of one or two files at random: what a
    foreign writer or a broken disk could leave. A text naming the damage."""
    done = []
    for _ in range(rng.randint(1, 2)):
        ext = rng.choice(EXTENSIONS)
        data = read(base, ext)
        action = rng.choice(["flip", "int", "cut"]) if data else "int"
        if action == "cut":
            del data[rng.randrange(len(data)):]
            done.append("%s cut to %d bytes" % (ext, len(data)))
        elif action == "flip":
            for _ in range(rng.randint(1, 8)):
                data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
            done.append("%s bits flipped" % ext)
        else:
            value = rng.choice([-1, 0, 2**31 - 1, -2**31, rng.randrange(-2**31, 2**31)])
            at = rng.randrange(max(1, len(data) - 3)) & ~3
            data[at:at + 4] = struct.pack("<i", value)
            done.append("%s int %d at %d" % (ext, value, at))
        write(base, ext, data)
    return "; ".join(done)


def fuzz_with_tool(tool, source, tmp, rounds=20, seed=20261212):
    """Randomly damaged copies: the library's check, opening, listing,
    retrieval and repair answer or refuse, never crash."""
    rng = random.Random(seed)
    base = os.path.join(tmp, "fuzzed")
    failures = 0
    for k in range(rounds):
        for ext in EXTENSIONS:
            shutil.copyfile(source + ext, base + ext)
        what = random_damage(rng, base)
        commands = [["check", base], ["info", base], ["list", base]]
        entries = len(read(base, ".zopgds")) // REC
        for entry in rng.sample(range(1, entries + 1), min(entries, 3)):
            commands.append(["get", base, str(entry), "--points"])
            commands.append(["get", base, str(entry), "--out", os.devnull])
        commands += [["repair", base], ["compact", base], ["check", base]]
        for command in commands:
            status, output = run_tool(tool, *command)
            if status not in (0, 1, 2):
                failures += 1
                print("FUZZ %d (%s): zopgeo db %s exited %d\n%s"
                      % (k, what, " ".join(command), status, output))
                break
    print("fuzzed %d copies, %d failure(s)" % (rounds, failures))
    return failures


def main(argv):
    args = argv[1:]
    tool = None
    if len(args) == 3 and args[0] == "--tool":
        tool, args = args[1], args[2:]
    if len(args) != 1:
        sys.stderr.write("usage: corruption_test.py [--tool ZOPGEO] PATH\n")
        return 2
    source = os.path.splitext(args[0])[0]
    status, output = run_checker(source, "--strict")
    if status != 0:
        print("the pristine database is not accepted:\n" + output)
        return 1
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, "damaged")
        for description, damage, expected in corruptions(source, base):
            for ext in EXTENSIONS:
                shutil.copyfile(source + ext, base + ext)
            damage()
            strict = description.startswith("--strict")
            status, output = run_checker(base, *(["--strict"] if strict else []))
            if status == 0 or expected not in output:
                failures += 1
                print("NOT CAUGHT: %s (status %d, expected \"%s\")\n%s"
                      % (description, status, expected, output))
                continue
            print("caught: %s" % description)
            if tool and not strict and description not in READER_ONLY:
                for problem in cross_check_with_tool(tool, base, description):
                    failures += 1
                    print("LIBRARY DISAGREES on %s: %s" % (description, problem))
        if tool:
            failures += fuzz_with_tool(tool, source, tmp)
    print("%d failure(s)" % failures if failures else "every damage caught")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
