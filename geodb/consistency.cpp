/*
 * Reads a database's seven files straight from disk and reports every way they break the format,
 * changing nothing. CheckFiles goes in a fixed order: it looks for leftover compaction files,
 * decodes the record file into a vector of records, reads the system data from the head of the
 * data file, and passes both to CheckRecordRules. It then loads each index file whose length fits
 * and verifies it against the same records. Each problem goes to a TFindingList that appends its
 * text to the caller's vector.
 */
#include "geodb/consistency.h"

#include <cstring>
#include <unordered_set>

#include "geodb/indexes.h"
#include "geodb/storage.h"
#include "platform/io/fileutil.h"

namespace Zop_geodb {

using Zop_platform::TFileHandle;

namespace {

// Entry numbers are shown one-based, so recno 0 of a record with ItemId 7 reads "entry 1 (ItemId
// 7)".
std::string EntryText(size_t recno, const TgdbData& rec) {
  return "entry " + std::to_string(recno + 1) + " (ItemId " + std::to_string(rec.ItemId) + ")";
}

}  // namespace

// The kind, town-block and block-bounds tests form one else-if chain, so each record gets at most
// one of these three findings. The ItemId tests below run for every record.
void CheckRecordRules(std::span<const TgdbData> records, int64_t dataFileSize, int32_t highestId,
                      TFindingList& findings) {
  std::unordered_set<int32_t> ids;
  ids.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const TgdbData& rec = records[i];
    // Testing the kind first keeps the GDB_ITEMNAMES lookup in the next branch within the table.
    if (rec.ItemKind >= GDB_ITEMKINDCOUNT)
      findings.Add("unknown kind", EntryText(i, rec) + ": unknown item kind " + std::to_string(rec.ItemKind));
    else if (!IsPolygonKind(rec.ItemKind) && rec.ItemKind != gitBLOB && rec.BlobOffset != -1)
      findings.Add("block of a town", EntryText(i, rec) + ": a " + GDB_ITEMNAMES[rec.ItemKind] +
                                          " has BlobOffset " + std::to_string(rec.BlobOffset) + " instead of -1");
    else if (!BlockFits(rec, dataFileSize))
      findings.Add("block outside", EntryText(i, rec) + ": its block lies outside the data file");
    // Only the later entry of a duplicate pair is reported, since the first insert succeeds.
    if (!ids.insert(rec.ItemId).second)
      findings.Add("duplicate ItemId", EntryText(i, rec) + ": ItemId used by an earlier entry");
    if (rec.ItemId > highestId)
      findings.Add("ItemId above HighestID", EntryText(i, rec) + ": ItemId above HighestID " +
                                                 std::to_string(highestId));
  }
}

namespace {

// Records are read before anything else because both CheckRecordRules and the index verification
// need them. A missing record file leaves the vector empty, so any index file that holds entries
// is then reported for its length.
void CheckFiles(const TGdbFileNames& names, TFindingList& findings) {
  if (Zop_platform::FileExists(names.NewGDS()) || Zop_platform::FileExists(names.NewGDD()) ||
      Zop_platform::FileExists(names.TmpGDS()) || Zop_platform::FileExists(names.TmpGDD()))
    findings.Add("unfinished compaction", "an unfinished garbage collection lies beside the files "
                                          "(the next opening completes or undoes it)");

  std::vector<TgdbData> records;
  if (!Zop_platform::FileExists(names.GDS)) {
    findings.Add("missing file", "the record file " + names.GDS + " is missing");
  } else {
    TFileHandle gds(names.GDS, Zop_platform::fmOpenRead);
    const std::vector<uint8_t> bytes = ReadWholeFile(gds);
    if (bytes.size() % GDB_RECORDSIZE != 0)
      findings.Add("partial record", "the record file ends in a partial record (" +
                                         std::to_string(bytes.size() % GDB_RECORDSIZE) + " bytes)");
    // The integer division drops a partial trailing record, which has already been reported above.
    records.resize(bytes.size() / GDB_RECORDSIZE);
    for (size_t i = 0; i < records.size(); ++i) {
      const uint8_t* raw = bytes.data() + i * GDB_RECORDSIZE;
      // Each record is built from a copy whose Closed byte is forced to 0 or 1, so the stored
      // record holds only those values. The raw byte is still kept for the finding below.
      uint8_t copy[GDB_RECORDSIZE];
      std::memcpy(copy, raw, sizeof copy);
      const uint8_t closed = copy[offsetof(TgdbData, Closed)];
      copy[offsetof(TgdbData, Closed)] = closed != 0 ? 1 : 0;
      std::memcpy(&records[i], copy, sizeof copy);
      if (closed > 1)
        findings.Add("Closed byte", EntryText(i, records[i]) + ": Closed byte " + std::to_string(closed));
      // Read from the raw bytes: the first byte of Name is its length.
      if (raw[offsetof(TgdbData, Name)] > 59)
        findings.Add("name length", EntryText(i, records[i]) + ": name length byte " +
                                        std::to_string(raw[offsetof(TgdbData, Name)]));
    }
  }

  // Both stay at their defaults when the data file is missing, and `system` also stays at its
  // default when the file is too short to hold the system data.
  int64_t dataFileSize = 0;
  TgdbSystemData system;
  if (!Zop_platform::FileExists(names.GDD)) {
    findings.Add("missing file", "the data file " + names.GDD + " is missing");
  } else {
    TFileHandle gdd(names.GDD, Zop_platform::fmOpenRead);
    dataFileSize = gdd.Size();
    if (dataFileSize < GDB_SYSTEMDATASIZE)
      findings.Add("short data file", "the data file holds " + std::to_string(dataFileSize) +
                                          " bytes, less than the 260 bytes of the system data");
    else
      ReadAt(gdd, 0, &system, GDB_SYSTEMDATASIZE);
    if (dataFileSize > GDB_MAXDATAFILESIZE)
      findings.Add("large data file", "the data file exceeds 2 GiB - 1 bytes, beyond its 32-bit offsets");
  }
  CheckRecordRules(records, dataFileSize, system.HighestID, findings);

  TGdbIndexSet indexes;
  for (int n = 0; n < TGdbIndexSet::Count; ++n) {
    const std::string& name = names.IX[static_cast<size_t>(n)];
    if (!Zop_platform::FileExists(name)) {
      findings.Add("missing file", "the index file " + name + " is missing");
      continue;
    }
    TFileHandle ix(name, Zop_platform::fmOpenRead);
    const int64_t size = ix.Size();
    if (size % GDB_INDEXENTRYSIZE != 0)
      findings.Add("partial index entry", "index file " + std::to_string(n) + " ends in a partial entry");
    // A file of exactly as many whole entries as records, plus a few stray bytes, passes this test
    // because the division rounds down. It is reported as partial and is still loaded and
    // verified. A length mismatch skips loading altogether.
    if (size / GDB_INDEXENTRYSIZE != static_cast<int64_t>(records.size())) {
      findings.Add("index length", "index file " + std::to_string(n) + " holds " +
                                       std::to_string(size / GDB_INDEXENTRYSIZE) + " entries for " +
                                       std::to_string(records.size()) + " records");
      continue;
    }
    const std::vector<uint8_t> bytes = ReadWholeFile(ix);
    indexes.LoadFile(n, bytes.data(), bytes.size());
    std::string why;
    if (!indexes.Verify(n, records, why)) findings.Add("index entry", "index file " + std::to_string(n) + ": " + why);
  }
}

}  // namespace

std::vector<std::string> CheckGeoDBConsistency(const std::string& DBName) {
  std::vector<std::string> out;
  {
    // The braces matter: the findings are summed up only when the list is destroyed. Returning
    // `out` from inside this scope would return it before those summary lines are added.
    TFindingList findings(out);  // sums up when it goes out of scope
    CheckFiles(TGdbFileNames::For(DBName), findings);
  }
  return out;
}

}  // namespace Zop_geodb
