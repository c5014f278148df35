// libFuzzer target: arbitrary bytes as the files of a database, opened
// read-only and then for writing, read through every retrieval and given
// one add.
//
// The input is a flags byte, then the files in the order of kFiles, each as
// a 4-byte little-endian length followed by that many bytes (cut to what
// is left of the input); a length with its top bit set stands for a missing
// file. What must hold, whatever the files:
//  - nothing crashes, and every failure is the database's error or an
//    input/output error;
//  - the read-only opening changes no byte, creates and removes no file,
//    and refuses the add;
//  - it holds what the writable opening of the same files holds (the same
//    records, indexes and system data), the one mending in memory what the
//    other mends on disk;
//  - an add that succeeds takes the next ItemId, which the ItemId index
//    then finds.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "geodb/geodb.h"
#include "platform/io/errors.h"
#include "platform/io/streams.h"

using namespace Zop_geodb;

namespace {

namespace fs = std::filesystem;

// The files of a database, and the leftovers of an interrupted compaction.
constexpr const char* kFiles[] = {".zopgds", ".zopgdd", ".zopgi0", ".zopgi1", ".zopgi2", ".zopgi3",
                                  ".zopgi4", ".zopgds.new", ".zopgdd.new", ".zopgds.tmp", ".zopgdd.tmp"};

const fs::path& Dir() {
  static const fs::path dir = [] {
    // In memory where the system offers it: the files are written anew
    // for every input.
    char shm[] = "/dev/shm/geodb_fuzz_XXXXXX";
    char tmp[] = "/tmp/geodb_fuzz_XXXXXX";
    char* pattern = ::mkdtemp(shm) ? shm : ::mkdtemp(tmp);
    if (!pattern) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

std::string Base() { return (Dir() / "db").string(); }

using TFiles = std::map<std::string, std::string>;

TFiles Snapshot() {
  TFiles files;
  for (const auto& e : fs::directory_iterator(Dir())) {
    FILE* f = std::fopen(e.path().c_str(), "rb");
    if (!f) std::abort();
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    files[e.path().filename().string()] = std::move(bytes);
  }
  return files;
}

void WriteFiles(const uint8_t* data, size_t size) {
  for (const auto& e : fs::directory_iterator(Dir())) fs::remove(e.path());
  for (const char* ext : kFiles) {
    if (size < 4) break;
    uint32_t length;
    std::memcpy(&length, data, 4);
    data += 4, size -= 4;
    if (length & 0x80000000u) continue;  // missing
    const size_t n = std::min<size_t>(length, size);
    FILE* f = std::fopen((Base() + ext).c_str(), "wb");
    if (!f) std::abort();
    if (n > 0 && std::fwrite(data, 1, n, f) != n) std::abort();
    std::fclose(f);
    data += n, size -= n;
  }
}

// Every read, on at most the first entries of a large file; the accessors
// also out of range.
void ReadAll(TGeoDB& db, uint8_t flags) {
  const int32_t n = db.NumEntries();
  const int32_t shown = std::min(n, 64);
  for (int32_t e = 0; e <= shown + 1; ++e) {
    const TgdbData rec = db.GetSumdata(e);
    (void)db.GetIxItemID(e), (void)db.GetIxLatLow(e), (void)db.GetIxLatHigh(e);
    (void)db.GetIxLongLow(e), (void)db.GetIxLongHigh(e);
    (void)db.SearchForItemID(rec.ItemId);
    (void)db.GetClosestItemIDIx(rec.ItemId);
    (void)db.GetClosestLatLowIx(rec.LatLow), (void)db.GetClosestLatHighIx(rec.LatHigh);
    (void)db.GetClosestLongLowIx(rec.LongLow), (void)db.GetClosestLongHighIx(rec.LongHigh);
    std::vector<int32_t> entries;
    db.ListInBox(rec.LatLow, rec.LongLow, rec.LatHigh, rec.LongHigh, entries);
    // An item's own box meets it (unless inverted or NaN, which meets nothing).
    if (e >= 1 && e <= n && rec.LatLow <= rec.LatHigh && rec.LongLow <= rec.LongHigh &&
        !std::binary_search(entries.begin(), entries.end(), e))
      std::abort();
    if (e < 1 || e > std::min(n, 16)) continue;  // each retrieval opens the data file
    try {
      TgdbPolygon polygon;
      db.RetrievePolygon(e, polygon);
    } catch (const EZOPGeoDBError&) {
    } catch (const Zop_platform::EInOutError&) {
    }
    try {
      TMetaInfo meta;
      db.GetMetaInfo(e, meta);
      Zop_platform::TMemoryStream stream;
      db.RetrieveBLOB(e, meta, stream);
      char buffer[64];
      db.RetrieveBLOB(e, meta, buffer, sizeof buffer);
    } catch (const EZOPGeoDBError&) {
    } catch (const Zop_platform::EInOutError&) {
    }
  }
  const char* patterns[] = {"", "*a?", "T"};
  const TgdbName pattern(patterns[flags % 3]);
  for (int32_t e = db.SearchData(pattern, static_cast<TgdbItem>(flags % 10), 1, 0), k = 0; e > 0 && k < 8;
       e = db.SearchData(pattern, static_cast<TgdbItem>(flags % 10), e + 1, 0), ++k) {
  }
  if (flags & 0x10) db.ExportDataDebug((Dir().parent_path() / (Dir().filename().string() + ".dump")).string());
}

// One add of the kind the flags choose; true when it stored an item.
bool AddOne(TGeoDB& db, uint8_t flags) {
  const TgdbPolygon points = {{46.5f, 7.5f}, {46.7f, 7.9f}};
  const char payload[] = "blob";
  switch ((flags >> 5) & 3) {
    case 0: return db.AddTown("Added", 45000, 0, TSCoords{46.9f, 7.4f}, 0, 1, 0) > 0;
    case 1: return db.AddLake("Added", points, 45000, 0, 0, 0, 0, 0, 0, 1, 0) > 0;
    case 2: return db.AddBLOB("Added", 45000, 0, 46, 47, 7, 8, 0, 1, 0, TMetaInfo{}, payload, sizeof payload) > 0;
    default: return db.AddBorder("Added", {}, true, 45000, 0, 0, 0, 0, 0, 0, 1, 0) > 0;
  }
}

// What an opening holds.
struct TContent {
  std::vector<TgdbData> records;
  std::vector<TIxItemIDRec> ids;
  std::vector<TIxLLRec> coords;
  TgdbSystemData system;
};

TContent ContentOf(const TGeoDB& db) {
  TContent c;
  for (int32_t e = 1; e <= db.NumEntries(); ++e) {
    c.records.push_back(db.GetSumdata(e));
    c.ids.push_back(db.GetIxItemID(e));
    for (auto get : {&TGeoDB::GetIxLatLow, &TGeoDB::GetIxLatHigh, &TGeoDB::GetIxLongLow, &TGeoDB::GetIxLongHigh})
      c.coords.push_back((db.*get)(e));
  }
  c.system = db.SystemData();
  return c;
}

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool Same(const TContent& a, const TContent& b) {
  return SameBytes(a.records, b.records) && SameBytes(a.ids, b.ids) && SameBytes(a.coords, b.coords) &&
         std::memcmp(&a.system, &b.system, sizeof a.system) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  WriteFiles(data + 1, size - 1);
  const bool lazy = flags & 0x80;

  // Read-only: no byte changes.
  const TFiles before = Snapshot();
  bool opened = false;
  TContent readOnly;
  {
    TGeoDB db;
    db.SetReadOnly(true);
    db.SetLazyWrite(lazy);
    try {
      db.SetDBName(Base());
      opened = true;
      ReadAll(db, flags);
      readOnly = ContentOf(db);
      try {
        AddOne(db, flags);
        std::abort();  // a read-only database took an item
      } catch (const EZOPGeoDBError&) {
      }
    } catch (const EZOPGeoDBError&) {
    } catch (const Zop_platform::EInOutError&) {
    }
  }
  if (Snapshot() != before) std::abort();

  // Writable: the same content, mended on disk; then one add.
  TGeoDB db;
  db.SetLazyWrite(lazy);
  try {
    db.SetDBName(Base());
  } catch (const EZOPGeoDBError&) {
    return 0;
  } catch (const Zop_platform::EInOutError&) {
    return 0;
  }
  if (opened && !Same(readOnly, ContentOf(db))) std::abort();
  ReadAll(db, flags);
  const int32_t entries = db.NumEntries();
  const int32_t highest = db.SystemData().HighestID;
  try {
    if (AddOne(db, flags)) {
      if (db.NumEntries() != entries + 1) std::abort();
      if (highest == INT32_MAX || db.SystemData().HighestID != highest + 1) std::abort();
      if (db.GetSumdata(db.NumEntries()).ItemId != highest + 1) std::abort();
      if (db.SearchForItemID(highest + 1) != db.NumEntries()) std::abort();
    }
  } catch (const EZOPGeoDBError&) {
    if (db.NumEntries() != entries) std::abort();
  } catch (const Zop_platform::EInOutError&) {
  }
  try {
    db.SetDBName("");
  } catch (const Zop_platform::EInOutError&) {
  }
  return 0;
}
