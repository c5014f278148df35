#!/usr/bin/env python3
"""Independent reader of a geographic database (seven files, one base name).

Reads the record file (.zopgds), the data file (.zopgdd) and the five index
files (.zopgi0 .. .zopgi4) byte by byte with nothing but `struct`, and checks
them against the file layout and the rules that tie the files together:

  errors (exit status 1)
    - a missing file, a file size that is not a whole number of records,
      a data file shorter than the 260-byte system data or beyond 2 GiB
    - short strings whose length byte exceeds their capacity, an unknown
      item kind, a Boolean that is neither 0 nor 1
    - index files that do not hold exactly one entry per record, entries
      naming a record that does not exist, keys that differ from the
      record's field, entries out of ascending order
    - ItemId values that repeat or exceed HighestID
    - a polygon or BLOB block that starts inside the system data or reaches
      beyond the data file, a negative NumPoints or Size, a town or
      undefined item with a block

  warnings (exit status 1 only with --strict)
    - conventions every writer of this format keeps: name bytes beyond the
      length are blanks, the box of a polygon is the box of its points
      (90/-90/180/-180 without points), a town's box is a single point,
      a lake is closed and a river, road or route open, DBVersion 4, a Description of at most 60 characters, ItemId >= 1,
      blocks of different records do not overlap

Usage: check_geodb.py [--strict] [--quiet] [--summary] PATH
PATH is any of the seven files or the base name; its extension is ignored.
Exit status: 0 consistent, 1 findings, 2 bad usage.
"""

import math
import os
import struct
import sys

RECORD_SIZE = 120
INDEX_ENTRY_SIZE = 8
SYSTEM_DATA_SIZE = 260
META_INFO_SIZE = 1024
POINT_SIZE = 8
MAX_FILE_SIZE = 2**31 - 1

ITEM_NAMES = ["Border", "Town", "City", "Lake", "River", "Road", "Route", "BLOB", "Undefined"]
POLYGON_KINDS = {0, 2, 3, 4, 5, 6}
TOWN, LAKE, BLOB, UNDEFINED = 1, 3, 7, 8
# Lakes are stored closed, rivers, roads and routes open.
CLOSED_BY_KIND = {3: 1, 4: 0, 5: 0, 6: 0}

# Meta information block: (offset, capacity) of its five short strings.
META_FIELDS = [("Keywords", 0, 255), ("Caption", 256, 127), ("FilePath", 384, 127),
               ("Descriptor", 512, 255), ("Comment", 768, 255)]

# Index number -> (file extension, key name, record field for the key).
INDEXES = [(".zopgi0", "ItemID", "item_id"), (".zopgi1", "LatLow", "lat_low"),
           (".zopgi2", "LatHigh", "lat_high"), (".zopgi3", "LongLow", "long_low"),
           (".zopgi4", "LongHigh", "long_high")]


class Record:
    """One 120-byte item record, decoded."""

    _LAYOUT = struct.Struct("<i B 59s f B 3x i i d i f f f f B 3x i B 3x")
    assert _LAYOUT.size == RECORD_SIZE

    def __init__(self, number, raw):
        (self.item_id, self.name_len, self.name_bytes, self.altitude, self.class_flag,
         self.tag, self.blob_offset, self.date, self.state_flag, self.lat_low, self.lat_high,
         self.long_low, self.long_high, self.kind, self.num_points, self.closed) = \
            self._LAYOUT.unpack(raw)
        self.number = number  # zero-based record number
        self.raw = raw

    def label(self):
        name = self.name_bytes[:min(self.name_len, 59)].decode("cp1252", errors="replace")
        return "record %d (ItemId %d, \"%s\")" % (self.number, self.item_id, name)

    def kind_name(self):
        return ITEM_NAMES[self.kind] if self.kind < len(ITEM_NAMES) else "kind %d" % self.kind

    def raw_key(self, field):
        offsets = {"item_id": 0, "lat_low": 92, "lat_high": 96, "long_low": 100, "long_high": 104}
        o = offsets[field]
        return self.raw[o:o + 4]


class Report:
    def __init__(self):
        self.errors = []
        self.warnings = []
        self.notes = []

    def error(self, text):
        self.errors.append(text)

    def warning(self, text):
        self.warnings.append(text)

    def note(self, text):
        self.notes.append(text)


def base_of(path):
    root, ext = os.path.splitext(path)
    return root if ext else path


def read_file(path, report):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        report.error("%s: file missing" % os.path.basename(path))
    except OSError as e:
        report.error("%s: cannot read: %s" % (os.path.basename(path), e.strerror))
    return None


def whole_records(data, size, what, report):
    """The bytes of data cut to whole records; a trailing piece is an error."""
    extra = len(data) % size
    if extra:
        report.error("%s: size %d is not a multiple of %d (%d trailing bytes)"
                     % (what, len(data), size, extra))
    return data[:len(data) - extra]


def f32(x):
    """x rounded to single precision, as a stored Single holds it."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def check_short_string(raw, capacity, what, report):
    if raw[0] > capacity:
        report.error("%s: length byte %d exceeds capacity %d" % (what, raw[0], capacity))


def check_system_data(data, report):
    high_id, version = struct.unpack_from("<ii", data, 0)
    check_short_string(data[8:72], 63, "system data Description", report)
    desc_len = data[8]
    revision = struct.unpack_from("<i", data, 72)[0]
    if version != 4:
        report.warning("system data: DBVersion %d (this format writes 4)" % version)
    if 60 < desc_len <= 63:
        report.warning("system data: Description of %d characters (at most 60 are stored)" % desc_len)
    if high_id < 0:
        report.error("system data: HighestID %d is negative" % high_id)
    description = data[9:9 + min(desc_len, 63)].decode("cp1252", errors="replace")
    return high_id, version, revision, description


def check_record(rec, data_size, report):
    lbl = rec.label()
    if rec.name_len > 59:
        report.error("%s: name length byte %d exceeds 59" % (lbl, rec.name_len))
    elif any(b != 0x20 for b in rec.name_bytes[rec.name_len:]):
        report.warning("%s: name bytes beyond the length are not blanks" % lbl)
    if rec.kind >= len(ITEM_NAMES):
        report.error("%s: ItemKind %d is not a known kind" % (lbl, rec.kind))
        return None
    if rec.item_id < 1:
        report.warning("%s: ItemId %d is below 1" % (lbl, rec.item_id))

    if rec.kind in POLYGON_KINDS:
        if rec.closed not in (0, 1):
            report.error("%s: Closed byte %d is not a Boolean" % (lbl, rec.closed))
        elif CLOSED_BY_KIND.get(rec.kind, rec.closed) != rec.closed:
            report.warning("%s: %s stored %s" % (lbl, rec.kind_name(), "closed" if rec.closed else "open"))
        if rec.num_points < 0:
            report.error("%s: %s with NumPoints %d" % (lbl, rec.kind_name(), rec.num_points))
            return None
        return check_block(rec, rec.num_points * POINT_SIZE, data_size, report)
    if rec.kind == BLOB:
        if rec.num_points < 0:
            report.error("%s: BLOB with Size %d" % (lbl, rec.num_points))
            return None
        return check_block(rec, META_INFO_SIZE + rec.num_points, data_size, report)
    # Towns and undefined items have no block.
    if rec.blob_offset != -1:
        report.error("%s: %s with BlobOffset %d (must be -1)" % (lbl, rec.kind_name(), rec.blob_offset))
    if rec.kind == TOWN and (rec.lat_low != rec.lat_high or rec.long_low != rec.long_high):
        report.warning("%s: town whose box is not a single point (%g..%g, %g..%g)"
                       % (lbl, rec.lat_low, rec.lat_high, rec.long_low, rec.long_high))
    return None


def check_block(rec, length, data_size, report):
    """The (start, end) of the record's block when it lies inside the data file."""
    lbl = rec.label()
    if rec.blob_offset < SYSTEM_DATA_SIZE:
        report.error("%s: %s with BlobOffset %d (below %d)"
                     % (lbl, rec.kind_name(), rec.blob_offset, SYSTEM_DATA_SIZE))
        return None
    if rec.blob_offset + length > data_size:
        report.error("%s: %s block of %d bytes at %d reaches beyond the data file (%d bytes)"
                     % (lbl, rec.kind_name(), length, rec.blob_offset, data_size))
        return None
    return (rec.blob_offset, rec.blob_offset + length)


def check_polygon_box(rec, data, report):
    lat_low, lat_high, long_low, long_high = f32(90), f32(-90), f32(180), f32(-180)
    for i in range(rec.num_points):
        lat, lon = struct.unpack_from("<ff", data, rec.blob_offset + POINT_SIZE * i)
        lat_low, lat_high = min(lat_low, lat), max(lat_high, lat)
        long_low, long_high = min(long_low, lon), max(long_high, lon)
    stored = (rec.lat_low, rec.lat_high, rec.long_low, rec.long_high)
    if stored != (lat_low, lat_high, long_low, long_high):
        report.warning("%s: box %s is not the box of its %d points %s"
                       % (rec.label(), fmt_box(stored), rec.num_points,
                          fmt_box((lat_low, lat_high, long_low, long_high))))


def check_meta_info(rec, data, report):
    for name, offset, capacity in META_FIELDS:
        check_short_string(data[rec.blob_offset + offset:], capacity,
                           "%s: meta information %s" % (rec.label(), name), report)


def fmt_box(box):
    return "[%g..%g, %g..%g]" % box


def keys_equal(raw_a, raw_b, is_float):
    if raw_a == raw_b:
        return True
    if is_float:  # 0.0 and -0.0 are the same key
        a, b = struct.unpack("<f", raw_a)[0], struct.unpack("<f", raw_b)[0]
        return a == b
    return False


def check_index(number, data, records, report):
    ext, key_name, field = INDEXES[number]
    what = "index %d (%s, %s)" % (number, key_name, ext)
    data = whole_records(data, INDEX_ENTRY_SIZE, what, report)
    count = len(data) // INDEX_ENTRY_SIZE
    if count != len(records):
        report.error("%s: %d entries for %d records" % (what, count, len(records)))
    is_float = number > 0
    fmt = "<fi" if is_float else "<ii"
    seen = {}
    previous = None
    order_faults = 0
    for pos in range(count):
        raw_key = data[INDEX_ENTRY_SIZE * pos:INDEX_ENTRY_SIZE * pos + 4]
        key, rec_no = struct.unpack_from(fmt, data, INDEX_ENTRY_SIZE * pos)
        where = "%s entry %d" % (what, pos)
        if is_float and math.isnan(key):
            report.error("%s: key is not a number" % where)
        elif previous is not None and key < previous:
            order_faults += 1
            if order_faults <= 5:
                report.error("%s: key %r below the key %r before it (not in ascending order)"
                             % (where, key, previous))
        if not (is_float and math.isnan(key)):
            previous = key
        if not 0 <= rec_no < len(records):
            report.error("%s: names record %d, but the record file holds %d records"
                         % (where, rec_no, len(records)))
            continue
        if rec_no in seen:
            report.error("%s: names record %d, already named by entry %d"
                         % (where, rec_no, seen[rec_no]))
            continue
        seen[rec_no] = pos
        rec = records[rec_no]
        if not keys_equal(raw_key, rec.raw_key(field), is_float):
            stored = struct.unpack("<f" if is_float else "<i", rec.raw_key(field))[0]
            report.error("%s: key %r differs from %s %r of %s"
                         % (where, key, key_name, stored, rec.label()))
    if order_faults > 5:
        report.error("%s: %d entries out of order in all" % (what, order_faults))
    missing = [r.number for r in records if r.number not in seen]
    if missing:
        shown = ", ".join(str(m) for m in missing[:10])
        report.error("%s: no entry for %d record(s): %s%s"
                     % (what, len(missing), shown, " ..." if len(missing) > 10 else ""))


def check_database(base):
    """Reads the seven files of `base` and returns (report, summary)."""
    report = Report()
    summary = {}
    gds = read_file(base + ".zopgds", report)
    gdd = read_file(base + ".zopgdd", report)
    indexes = [read_file(base + ext, report) for ext, _, _ in INDEXES]
    if gds is None or gdd is None:
        return report, summary

    if len(gdd) < SYSTEM_DATA_SIZE:
        report.error(".zopgdd: %d bytes, shorter than the %d-byte system data"
                     % (len(gdd), SYSTEM_DATA_SIZE))
        return report, summary
    for name, size in [(".zopgdd", len(gdd)), (".zopgds", len(gds))]:
        if size > MAX_FILE_SIZE:
            report.error("%s: %d bytes, beyond what 32-bit offsets address" % (name, size))
    high_id, version, revision, description = check_system_data(gdd, report)
    summary.update(HighestID=high_id, DBVersion=version, Revision=revision,
                   Description=description, data_bytes=len(gdd))

    gds = whole_records(gds, RECORD_SIZE, ".zopgds", report)
    records = [Record(i, gds[RECORD_SIZE * i:RECORD_SIZE * (i + 1)])
               for i in range(len(gds) // RECORD_SIZE)]
    summary["records"] = len(records)

    ids = {}
    blocks = []
    kinds = [0] * len(ITEM_NAMES)
    for rec in records:
        block = check_record(rec, len(gdd), report)
        if rec.kind < len(ITEM_NAMES):
            kinds[rec.kind] += 1
        if rec.item_id in ids:
            report.error("%s: ItemId %d repeats that of record %d"
                         % (rec.label(), rec.item_id, ids[rec.item_id]))
        else:
            ids[rec.item_id] = rec.number
        if rec.item_id > high_id:
            report.error("%s: ItemId %d exceeds HighestID %d" % (rec.label(), rec.item_id, high_id))
        if block is None:
            continue
        blocks.append((block[0], block[1], rec.number))
        if rec.kind in POLYGON_KINDS:
            check_polygon_box(rec, gdd, report)
        else:
            check_meta_info(rec, gdd, report)
    summary["kinds"] = {ITEM_NAMES[k]: n for k, n in enumerate(kinds) if n}

    # Blocks of different records do not share bytes; the bytes no record
    # refers to are the garbage that compaction reclaims.
    used = 0
    end_so_far, owner = SYSTEM_DATA_SIZE, None
    for start, end, rec_no in sorted(blocks):
        if start < end_so_far and owner is not None and end > start:
            report.warning("record %d: block %d..%d overlaps the block of record %d"
                           % (rec_no, start, end, owner))
        used += max(0, end - max(start, end_so_far))
        if end > end_so_far:
            end_so_far, owner = end, rec_no
    summary["unreferenced_bytes"] = len(gdd) - SYSTEM_DATA_SIZE - used

    for number, data in enumerate(indexes):
        if data is not None:
            check_index(number, data, records, report)
    return report, summary


def print_summary(base, summary):
    print("database %s" % base)
    for key in ("DBVersion", "HighestID", "Revision", "Description", "records", "data_bytes",
                "unreferenced_bytes"):
        if key in summary:
            print("  %-18s %s" % (key, summary[key]))
    if summary.get("kinds"):
        print("  %-18s %s" % ("kinds", ", ".join("%s %d" % kv for kv in summary["kinds"].items())))


def main(argv):
    args = argv[1:]
    options = {a for a in args if a.startswith("--")}
    paths = [a for a in args if not a.startswith("--")]
    unknown = options - {"--strict", "--quiet", "--summary", "--help"}
    if "--help" in options:
        print(__doc__)
        return 0
    if unknown or len(paths) != 1:
        sys.stderr.write("usage: check_geodb.py [--strict] [--quiet] [--summary] PATH\n")
        return 2
    base = base_of(paths[0])
    report, summary = check_database(base)
    if "--summary" in options:
        print_summary(base, summary)
    quiet = "--quiet" in options
    for text in report.errors:
        print("error: " + text)
    for text in report.warnings:
        if not quiet:
            print("warning: " + text)
    failed = bool(report.errors) or ("--strict" in options and bool(report.warnings))
    if not quiet:
        print("%s: %s (%d errors, %d warnings)"
              % (base, "INCONSISTENT" if failed else "consistent", len(report.errors),
                 len(report.warnings)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
