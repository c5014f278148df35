/*
 * Builds a database and runs a writer batch from nothing but serial numbers, each of which fixes
 * an item's kind, name, date, class, place, polygon or BLOB. That lets Store write an item and
 * ContentProblem check a recovered record using only its Tag. WriteBaseDatabase returns one 'A'
 * event per starting item, with the serial it holds last. RunBatch runs seeded adds, replaces and
 * deletes with a GarbageCollection in the middle. Before each step it sends a lower-case event,
 * and the upper-case one once the step has returned. EventReader gives these fixed-size events
 * back to the reading end of the pipe.
 */
#include "writer_model.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <random>

namespace geodb_crash {

using namespace Zop_geodb;

namespace {

// The kind an item of a given serial has; replacements keep the kind, so
// they take the next serial of the same residue.
constexpr TgdbItem kKinds[] = {gitTown, gitBorder, gitLake, gitRiver, gitBLOB};
constexpr int32_t kKindCount = 5;

// Example: serial 7 gives 7 % 5 = 2, a lake; serials 2 and 102 are both lakes.
TgdbItem KindOf(int32_t serial) { return kKinds[serial % kKindCount]; }

std::string NameOf(int32_t serial) { return "item " + std::to_string(serial); }

// Example: serial 5 lies at latitude 5 % 160 - 80 + 0.25 = -74.75 and longitude 35 % 340 - 170 +
// 0.5 = -134.5.
TSCoords TownOf(int32_t serial) {
  return TSCoords{static_cast<float>(serial % 160 - 80) + 0.25f, static_cast<float>(serial * 7 % 340 - 170) + 0.5f};
}

// Between 3 and 402 points, all derived from the serial. Example: serial 1 has 3 + 37 = 40 points
// starting at latitude -59 and longitude -167.
TgdbPolygon PolygonOf(int32_t serial) {
  TgdbPolygon p(static_cast<size_t>(3 + serial * 37 % 400));
  const float lat0 = static_cast<float>(serial % 100 - 60), lon0 = static_cast<float>(serial * 3 % 300 - 170);
  for (size_t j = 0; j < p.size(); ++j) {
    const float t = static_cast<float>(j);
    p[j] = TSCoords{lat0 + 0.001f * t + 0.01f * static_cast<float>(j % 7), lon0 + 0.002f * t - 0.01f * static_cast<float>(j % 5)};
  }
  return p;
}

// Serials from kLargeSerials on stand for BLOBs of 1.5 MB: they make a
// GarbageCollection last long enough for kills to land inside it.
constexpr int32_t kLargeSerials = 900000;

// Below kLargeSerials the size is serial * 7919 % 70000 bytes, for example 7919 for serial 1. The
// bytes depend on the serial and the position, so a block moved to the wrong place or cut short
// reads back different.
std::vector<uint8_t> BlobOf(int32_t serial) {
  std::vector<uint8_t> b(static_cast<size_t>(serial >= kLargeSerials ? 1500000 : serial * 7919 % 70000));
  for (size_t k = 0; k < b.size(); ++k) b[k] = static_cast<uint8_t>(serial * 13 + k * 7 + (k >> 8));
  return b;
}

TMetaInfo MetaOf(int32_t serial) {
  TMetaInfo m;
  m.Caption = "blob " + std::to_string(serial);
  m.Keywords = "crash test";
  return m;
}

// Writes the item of `serial` as a new item (entry 0) or over `entry`.
int32_t Store(TGeoDB& db, int32_t serial, int32_t entry) {
  // All fields come from the serial, and the serial itself is stored as the tag; ContentProblem
  // reads it back from there. An add returns the new entry, and a replace returns the entry it was
  // given.
  const TgdbName name = NameOf(serial);
  const double date = 46000.0 + serial;
  const uint8_t cls = static_cast<uint8_t>(serial % 7);
  switch (KindOf(serial)) {
    case gitTown:
      if (entry == 0) return db.AddTown(name, date, 0, TownOf(serial), 1.0f, cls, serial);
      db.ReplaceTown(entry, name, date, 0, TownOf(serial), 1.0f, cls, serial);
      return entry;
    case gitBorder:
      if (entry == 0) return db.AddBorder(name, PolygonOf(serial), true, date, 0, 0, 0, 0, 0, 2.0f, cls, serial);
      db.ReplaceBorder(entry, name, PolygonOf(serial), true, date, 0, 0, 0, 0, 0, 2.0f, cls, serial);
      return entry;
    case gitLake:
      if (entry == 0) return db.AddLake(name, PolygonOf(serial), date, 0, 0, 0, 0, 0, 3.0f, cls, serial);
      db.ReplaceLake(entry, name, PolygonOf(serial), date, 0, 0, 0, 0, 0, 3.0f, cls, serial);
      return entry;
    case gitRiver:
      if (entry == 0) return db.AddRiver(name, PolygonOf(serial), date, 0, 0, 0, 0, 0, 4.0f, cls, serial);
      db.ReplaceRiver(entry, name, PolygonOf(serial), date, 0, 0, 0, 0, 0, 4.0f, cls, serial);
      return entry;
    default: {
      const std::vector<uint8_t> blob = BlobOf(serial);
      const TSCoords at = TownOf(serial);
      if (entry == 0)
        return db.AddBLOB(name, date, 0, at.Latit, at.Latit + 1, at.Longit, at.Longit + 1, 5.0f, cls, serial,
                          MetaOf(serial), blob.data(), static_cast<int32_t>(blob.size()));
      db.ReplaceBLOB(entry, name, date, 0, at.Latit, at.Latit + 1, at.Longit, at.Longit + 1, 5.0f, cls, serial,
                     MetaOf(serial), blob.data(), static_cast<int32_t>(blob.size()));
      return entry;
    }
  }
}

// Writes one whole Event, retrying only when the write was interrupted by a signal. The text is
// cut to one byte less than the field; ErrorText bounds its read by the field size in any case.
void Send(int fd, char op, int32_t id = 0, int32_t serial = 0, const std::string& text = {}) {
  Event e;
  e.op = op;
  e.id = id;
  e.serial = serial;
  std::memcpy(e.text, text.data(), std::min(text.size(), sizeof e.text - 1));
  ssize_t n;
  do n = write(fd, &e, sizeof e);
  while (n < 0 && errno == EINTR);
}

}  // namespace

std::string ErrorText(const Event& e) { return std::string(e.text, strnlen(e.text, sizeof e.text)); }

// Gathers partial reads until a whole Event has arrived. End of the pipe or an error, even in the
// middle of an event, gives nullopt, which ends the parent's reading loops.
std::optional<Event> EventReader::Next() {
  Event e;
  size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&e);
  while (got < sizeof e) {
    const ssize_t n = read(fd_, bytes + got, sizeof e - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    got += static_cast<size_t>(n);
  }
  return e;
}

// Serials 1 to 12 give every kind two or three times. The large BLOB and the three replacements
// then leave old blocks behind for GarbageCollection to drop.
std::vector<Event> WriteBaseDatabase(const std::string& base) {
  TGeoDB db;
  db.SetDBName(base);
  std::vector<Event> items;
  for (int32_t serial = 1; serial <= 12; ++serial) {
    const int32_t entry = Store(db, serial, 0);
    items.push_back(Event{'A', db.GetSumdata(entry).ItemId, serial, {}});
  }
  // A large BLOB, replaced by another: 1.5 MB to copy and 1.5 MB to drop.
  const int32_t large = Store(db, kLargeSerials + 4, 0);
  // Replaces entry `large` with serial kLargeSerials + 104. Its residue is again 4, so it stays a
  // BLOB, and its event records that last serial.
  Store(db, kLargeSerials + 104, large);
  items.push_back(Event{'A', db.GetSumdata(large).ItemId, kLargeSerials + 104, {}});
  // Replace three items: their old blocks become garbage.
  for (size_t i : {1u, 4u, 8u}) {
    // Items 1, 4 and 8 (serials 2, 5 and 9) become 102, 105 and 109. The event keeps the item's
    // ItemId and takes the new serial.
    const int32_t serial = items[i].serial + 100;  // same residue, same kind
    Store(db, serial, db.SearchForItemID(items[i].id));
    items[i].serial = serial;
  }
  return items;
}

// Returns 0 after sending 'E', or 3 after sending 'X' with the exception text. The parent tells a
// self-kill from a failure only by this status and the events.
int RunBatch(const std::string& base, const BatchPlan& plan, int fd) {
  try {
    TGeoDB db;
    db.SetDBName(base);
    db.SetLazyWrite(plan.lazyWrite);
    std::vector<int32_t> live;
    // The ItemIds on disk at the start are the items that may be replaced or deleted.
    for (int32_t e = 1; e <= db.NumEntries(); ++e) live.push_back(db.GetSumdata(e).ItemId);
    std::mt19937 rng(plan.seed);
    // Batch serials start at 1000, above every base serial except the large ones, so a record's
    // tag tells which add or replace wrote it.
    int32_t nextSerial = 1000;
    constexpr int kOps = 40, kCollectAt = 20;
    for (int op = 0; op < kOps; ++op) {
      // The collection runs once, before operation 20. The 'G' event carries its duration in
      // microseconds in the serial field, and the parent uses that to time kills.
      if (op == kCollectAt) {
        Send(fd, 'g');
        const auto t0 = std::chrono::steady_clock::now();
        int32_t reports = 0;
        // A negative plan value leaves the handler unset. Otherwise the process kills itself at
        // the report with that zero-based count.
        if (plan.selfKillAtCollectionReport >= 0) {
          db.OnPercentDone = [&](Zop_platform::TObject*, int32_t) {
            if (reports++ == plan.selfKillAtCollectionReport) raise(SIGKILL);
          };
        }
        db.GarbageCollection();
        db.OnPercentDone = nullptr;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        Send(fd, 'G', 0, static_cast<int32_t>(us.count()));
      }
      const uint32_t r = rng() % 100;
      // Of the draws from 0 to 99, 0 to 44 add, 45 to 74 replace and 75 to 99 delete. With fewer
      // than three live items the batch always adds, so a pick never meets an empty list.
      if (r < 45 || live.size() < 3) {
        const int32_t serial = nextSerial++;
        Send(fd, 'a', 0, serial);
        const int32_t entry = Store(db, serial, 0);
        const int32_t id = db.GetSumdata(entry).ItemId;
        live.push_back(id);
        Send(fd, 'A', id, serial);
      } else {
        const size_t pick = rng() % live.size();
        const int32_t id = live[pick];
        const int32_t entry = db.SearchForItemID(id);
        if (entry <= 0) throw std::runtime_error("operation " + std::to_string(op) + ": live item " + std::to_string(id) +
                                   " not found among " + std::to_string(db.NumEntries()) + " entries");
        if (r < 75) {
          const int32_t residue = db.GetSumdata(entry).Tag % kKindCount;
          int32_t serial = nextSerial;
          while (serial % kKindCount != residue) ++serial;
          // The replacement takes the first unused serial with the item's residue, so its kind
          // stays. Example: nextSerial 1003 and residue 1 give 1006, and nextSerial becomes 1007.
          nextSerial = serial + 1;
          Send(fd, 'r', id, serial);
          Store(db, serial, entry);
          Send(fd, 'R', id, serial);
        } else {
          Send(fd, 'd', id);
          db.DeleteData(entry);
          live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
          Send(fd, 'D', id);
        }
      }
    }
    if (plan.lazyWrite) {
      Send(fd, 's');
      const auto t0 = std::chrono::steady_clock::now();
      // With LazyWrite, turning it off does the deferred saving of the indexes; the 's' and 'S'
      // events bracket it and report its time.
      db.SetLazyWrite(false);
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
      Send(fd, 'S', 0, static_cast<int32_t>(us.count()));
    }
    Send(fd, 'E');
    return 0;
  } catch (const std::exception& e) {
    Send(fd, 'X', 0, 0, e.what());
    return 3;
  }
}

// Returns an empty text when the record matches what its tag's serial describes, otherwise the
// first difference found. A retrieval that throws is reported as a problem, not passed on.
std::string ContentProblem(TGeoDB& db, int32_t entry) {
  const TgdbData rec = db.GetSumdata(entry);
  const int32_t serial = rec.Tag;
  // The test's own add after the crash passes -1 as the tag.
  if (serial < 0) return {};  // added by the test after the crash
  if (rec.Name.Str() != NameOf(serial)) return "name \"" + rec.Name.Str() + "\" for serial " + std::to_string(serial);
  if (rec.ItemKind != KindOf(serial)) return "kind " + std::to_string(rec.ItemKind) + " for serial " + std::to_string(serial);
  try {
    switch (rec.ItemKind) {
      case gitTown: {
        const TSCoords at = TownOf(serial);
        // A town is stored with a block offset of -1 and its place in LatLow and LongLow.
        if (rec.BlobOffset != -1) return "town with a block";
        if (rec.LatLow != at.Latit || rec.LongLow != at.Longit) return "town at the wrong place";
        return {};
      }
      case gitBLOB: {
        const std::vector<uint8_t> want = BlobOf(serial);
        if (rec.Size != static_cast<int32_t>(want.size())) return "BLOB of " + std::to_string(rec.Size) + " bytes";
        // The buffer is one byte larger than the expected size and filled with 0xEE. The extra
        // byte is dropped before the comparison.
        std::vector<uint8_t> got(want.size() + 1, 0xEE);
        TMetaInfo meta;
        if (!db.RetrieveBLOB(entry, meta, got.data(), static_cast<int32_t>(got.size())))
          return "RetrieveBLOB returned false";
        got.pop_back();
        if (got != want) return "BLOB payload differs";
        if (meta.Caption.Str() != MetaOf(serial).Caption.Str()) return "BLOB meta information differs";
        return {};
      }
      default: {
        const TgdbPolygon want = PolygonOf(serial);
        TgdbPolygon got;
        if (!db.RetrievePolygon(entry, got)) return "RetrievePolygon returned false";
        if (got.size() != want.size()) return "polygon of " + std::to_string(got.size()) + " points";
        for (size_t j = 0; j < want.size(); ++j)
          if (got[j].Latit != want[j].Latit || got[j].Longit != want[j].Longit)
            return "polygon point " + std::to_string(j) + " differs";
        return {};
      }
    }
  } catch (const std::exception& e) {
    return std::string("retrieval raised: ") + e.what();
  }
}

}  // namespace geodb_crash
