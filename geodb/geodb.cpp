// TGeoDB: lifecycle, system data, accessors and searches.
#include "geodb/geodb.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "geodb/indexes.h"
#include "geodb/storage.h"
#include "platform/io/codepage.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"

namespace Zop_geodb {

using Zop_platform::EInOutError;
using Zop_platform::TFileHandle;

namespace {

TgdbSystemData DefaultSystemData() { return TgdbSystemData{}; }

// An unfinished GarbageCollection is completed when its record file had
// been committed (renamed to ".new"), and undone otherwise.
void RecoverGarbageCollection(const TGdbFileNames& names, std::vector<std::string>& repairs) {
  using Zop_platform::FileExists;
  if (FileExists(names.NewGDS())) {
    if (FileExists(names.NewGDD()) && !Zop_platform::RenameFile(names.NewGDD(), names.GDD))
      Zop_platform::RaiseLastOSError("Cannot rename file", names.NewGDD());
    if (!Zop_platform::RenameFile(names.NewGDS(), names.GDS))
      Zop_platform::RaiseLastOSError("Cannot rename file", names.NewGDS());
    repairs.push_back("completed an interrupted garbage collection");
  }
  bool undone = false;
  for (const std::string& leftover : {names.NewGDD(), names.TmpGDD(), names.TmpGDS()})
    if (FileExists(leftover)) undone = Zop_platform::DeleteFile(leftover) || undone;
  if (undone) repairs.push_back("removed the files of an interrupted garbage collection");
}

TgdbData EmptyRecord() {
  TgdbData rec;
  NormalizeRecord(rec);
  rec.Date = 0;
  rec.ItemKind = gitUndefined;
  rec.BlobOffset = -1;
  return rec;
}

// Windows-1252 letters in lower case, for comparing names.
unsigned char LowerCp1252(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

// '*' any run, '?' any one character; without either, a prefix match.
bool NameMatches(std::string_view pattern, std::string_view name) {
  const bool wild = pattern.find_first_of("*?") != std::string_view::npos;
  if (!wild) {
    if (pattern.size() > name.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i)
      if (LowerCp1252(static_cast<unsigned char>(pattern[i])) != LowerCp1252(static_cast<unsigned char>(name[i])))
        return false;
    return true;
  }
  // Greedy matching with a single back-up point for the last '*'.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || (pattern[p] != '*' && LowerCp1252(static_cast<unsigned char>(pattern[p])) ==
                                                        LowerCp1252(static_cast<unsigned char>(name[n]))))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// ---- Construction ------------------------------------------------------------

TGeoDB::TGeoDB(Zop_platform::TComponent* AOwner)
    : Zop_platform::TComponent(AOwner),
      FIx(std::make_unique<TGdbIndexSet>()),
      FFiles(std::make_unique<TGdbKeptFiles>()) {}

TGeoDB::~TGeoDB() {
  FNumSumItems = 0;
  if (FLazyWrite) {
    try {
      SaveAllIndexes();
    } catch (...) {
      // A destructor cannot report; LazyWrite := false reports such failures.
    }
  }
}

void TGeoDB::Fail(const std::string& operationAndText) const {
  throw EZOPGeoDBError(Zop_platform::ComponentErrorText(Name(), operationAndText));
}

void TGeoDB::Progress(int32_t Percent) const {
  if (ProgressWanted()) OnPercentDone(const_cast<TGeoDB*>(this), Percent);
}

// ---- Files kept open ----------------------------------------------------------------

TGdbWriteFile& TGeoDB::RecordFile() {
  if (!FFiles->Records.IsOpen()) FFiles->Records.Open(FNameGDS);
  return FFiles->Records;
}

TGdbWriteFile& TGeoDB::DataFile() {
  if (!FFiles->Data.IsOpen()) FFiles->Data.Open(FNameGDD);
  return FFiles->Data;
}

void TGeoDB::ReleaseFiles() {
  if (!FLazyWrite) DropFiles();
}

void TGeoDB::DropFiles() {
  FFiles->Records.Close();
  FFiles->Data.Close();
}

// ---- Opening and closing -------------------------------------------------------

std::string TGeoDB::GetGDBName() const { return TGdbFileNames::For(FNameGDS).Base; }

void TGeoDB::SetGDBName(const std::string& Path) {
  if (Path.empty())
    CloseDatabase();
  else
    OpenDatabase(Path);
}

void TGeoDB::CloseDatabase() {
  if (FLazyWrite) SaveAllIndexes();
  FLazyWrite = false;
  const TgdbSystemData previous = FSystemData;
  ForgetOpenDatabase();
  std::memcpy(FSystemData.Reserved, previous.Reserved, sizeof(FSystemData.Reserved));
}

void TGeoDB::ForgetOpenDatabase() {
  DropFiles();
  FNameGDS.clear();
  FNameGDD.clear();
  for (auto& name : FNameIX) name.clear();
  FNumSumItems = 0;
  FSumData.clear();
  FIx->Clear();
  FSystemData = DefaultSystemData();  // never another database's system data
}

void TGeoDB::OpenDatabase(const std::string& path) {
  // The database open so far keeps its pending index changes.
  if (IsOpen() && FLazyWrite) SaveAllIndexes();

  ForgetOpenDatabase();
  const TGdbFileNames names = TGdbFileNames::For(path);
  FOpenRepairs.clear();

  std::vector<std::string> repairs;
  {
    TFindingList findings(repairs);
    RecoverGarbageCollection(names, repairs);

    // Index files 1..4, then 0, then the record file: create what is missing.
    for (int n : {1, 2, 3, 4, 0})
      if (!Zop_platform::FileExists(names.IX[static_cast<size_t>(n)]))
        WriteWholeFile(names.IX[static_cast<size_t>(n)], nullptr, 0);

    std::vector<TgdbData> records;
    {
      TFileHandle gds(names.GDS, Zop_platform::FileExists(names.GDS) ? Zop_platform::fmOpenReadWrite
                                                                     : Zop_platform::fmCreate);
      if (gds.Size() % GDB_RECORDSIZE != 0)
        repairs.push_back("the record file ends in a partial record, which is ignored");
      records = ReadRecordFile(gds);
      // A deletion interrupted between moving the last record and cutting
      // the file leaves the last record twice: finish the deletion.
      if (records.size() >= 2) {
        const TgdbData& last = records.back();
        for (size_t i = 0; i + 1 < records.size(); ++i) {
          if (records[i].ItemId == last.ItemId && std::memcmp(&records[i], &last, sizeof last) == 0) {
            records.pop_back();
            gds.Truncate(static_cast<int64_t>(records.size()) * GDB_RECORDSIZE);
            repairs.push_back("finished an interrupted deletion (the last record was present twice)");
            break;
          }
        }
      }
      gds.Close();
    }

    int32_t maxItemId = 0;
    for (const TgdbData& rec : records) maxItemId = std::max(maxItemId, rec.ItemId);

    int64_t dataFileSize = GDB_SYSTEMDATASIZE;
    {
      const bool exists = Zop_platform::FileExists(names.GDD);
      TFileHandle gdd(names.GDD, exists ? Zop_platform::fmOpenReadWrite : Zop_platform::fmCreate);
      const int64_t size = gdd.Size();
      if (size > GDB_MAXDATAFILESIZE) Fail("SetDBName: data file exceeds 2 GiB.");
      bool writeBack = !exists;
      if (exists) {
        gdd.Read(&FSystemData, std::min<int64_t>(size, GDB_SYSTEMDATASIZE));
        if (size < GDB_SYSTEMDATASIZE) {
          repairs.push_back("the data file was shorter than its system data; completed to 260 bytes");
          writeBack = true;
        }
      }
      if (FSystemData.HighestID < maxItemId) {
        if (exists || !records.empty())
          repairs.push_back("HighestID " + std::to_string(FSystemData.HighestID) + " was below ItemId " +
                            std::to_string(maxItemId) + "; raised");
        FSystemData.HighestID = maxItemId;
        writeBack = true;
      }
      if (writeBack) WriteAt(gdd, 0, &FSystemData, GDB_SYSTEMDATASIZE);
      dataFileSize = std::max<int64_t>(size, GDB_SYSTEMDATASIZE);
      gdd.Close();
    }

    // Records that break the rules are reported, not changed.
    CheckRecordRules(records, dataFileSize, FSystemData.HighestID, findings);

    // Indexes: taken from their files when they agree with the records,
    // rebuilt otherwise.
    std::vector<int> rebuilt;
    for (int n = 0; n < TGdbIndexSet::Count; ++n) {
      TFileHandle ix(names.IX[static_cast<size_t>(n)], Zop_platform::fmOpenReadWrite);
      const int64_t size = ix.Size();
      std::string why;
      if (size / GDB_INDEXENTRYSIZE == static_cast<int64_t>(records.size())) {
        const std::vector<uint8_t> bytes = ReadWholeFile(ix);
        FIx->LoadFile(n, bytes.data(), bytes.size());
        if (FIx->Verify(n, records, why)) continue;
      } else {
        why = std::to_string(size / GDB_INDEXENTRYSIZE) + " entries for " + std::to_string(records.size()) +
              " records";
      }
      FIx->Rebuild(n, records);
      rebuilt.push_back(n);
      repairs.push_back("index file " + std::to_string(n) + " rebuilt: " + why);
    }

    FSumData = std::move(records);
    FNumSumItems = static_cast<int32_t>(FSumData.size());
    FNameGDS = names.GDS;
    FNameGDD = names.GDD;
    FNameIX = names.IX;
    if (!FLazyWrite)
      for (int n : rebuilt) SaveIndex(n);
  }
  FOpenRepairs = std::move(repairs);
}

// ---- Index files -----------------------------------------------------------------

void TGeoDB::SaveIndex(int32_t n) {
  if (FNameIX[0].empty() || n < 0 || n >= TGdbIndexSet::Count) return;
  WriteWholeFile(FNameIX[static_cast<size_t>(n)], FIx->FileBytes(n), FIx->FileSize(n));
}

void TGeoDB::SaveAllIndexes() {
  for (int n = 0; n < TGdbIndexSet::Count; ++n) SaveIndex(n);
}

void TGeoDB::SetLazyWrite(bool Value) {
  if (Value == FLazyWrite) return;
  if (!Value) SaveAllIndexes();  // on failure the changes stay pending
  FLazyWrite = Value;
  ReleaseFiles();
}

// ---- System data ---------------------------------------------------------------------

void TGeoDB::WriteSystemData(const char* operation) {
  try {
    DataFile().WriteAt(0, &FSystemData, GDB_SYSTEMDATASIZE);
  } catch (const EInOutError&) {
    Fail(std::string(operation) + ": cannot open database.");
  }
}

std::string TGeoDB::Description() const { return FSystemData.Description.Str(); }

void TGeoDB::SetDescription(const std::string& Value) {
  if (!IsOpen()) return;
  const std::string text = Zop_platform::Utf8ToCp1252(Value);
  FSystemData.Description.AssignRaw(std::string_view(text).substr(0, 60));
  const TFileUse use(*this);
  WriteSystemData("SetDescription");
}

void TGeoDB::SetRevision(int32_t Value) {
  if (!IsOpen()) return;
  FSystemData.Revision = Value;
  const TFileUse use(*this);
  WriteSystemData("SetRevision");
}

// ---- Accessors ---------------------------------------------------------------------------

namespace {
size_t ClampedPosition(int32_t ix, int32_t count) {
  return static_cast<size_t>(std::clamp(ix, 1, count) - 1);
}
}  // namespace

TgdbData TGeoDB::GetSumdata(int32_t ix) const {
  if (FNumSumItems <= 0) return EmptyRecord();
  return FSumData[ClampedPosition(ix, FNumSumItems)];
}

namespace {

// The entry at one-based position ix (clamped), handing out the one-based
// entry number; an empty entry for an empty index.
template <class Entry>
Entry EntryAt(const std::vector<Entry>& index, int32_t ix) {
  if (index.empty()) return {};
  Entry entry = index[ClampedPosition(ix, static_cast<int32_t>(index.size()))];
  ++entry.index;
  return entry;
}

template <class Entry, class Key>
int32_t ClosestPosition(const std::vector<Entry>& index, Key key) {
  return BisectIndex(index.data(), static_cast<int32_t>(index.size()), key) + 1;
}

}  // namespace

TIxItemIDRec TGeoDB::GetIxItemID(int32_t ix) const { return EntryAt(FIx->ItemIDs(), ix); }
TIxLLRec TGeoDB::GetIxLatLow(int32_t ix) const { return EntryAt(FIx->Coords(1), ix); }
TIxLLRec TGeoDB::GetIxLatHigh(int32_t ix) const { return EntryAt(FIx->Coords(2), ix); }
TIxLLRec TGeoDB::GetIxLongLow(int32_t ix) const { return EntryAt(FIx->Coords(3), ix); }
TIxLLRec TGeoDB::GetIxLongHigh(int32_t ix) const { return EntryAt(FIx->Coords(4), ix); }

// ---- Searching ---------------------------------------------------------------------------

int32_t TGeoDB::GetClosestItemIDIx(int32_t ItemID) const { return ClosestPosition(FIx->ItemIDs(), ItemID); }
int32_t TGeoDB::GetClosestLatLowIx(double Latit) const { return ClosestPosition(FIx->Coords(1), Latit); }
int32_t TGeoDB::GetClosestLatHighIx(double Latit) const { return ClosestPosition(FIx->Coords(2), Latit); }
int32_t TGeoDB::GetClosestLongLowIx(double Longit) const { return ClosestPosition(FIx->Coords(3), Longit); }
int32_t TGeoDB::GetClosestLongHighIx(double Longit) const { return ClosestPosition(FIx->Coords(4), Longit); }

int32_t TGeoDB::SearchForItemID(int32_t ItemID) const {
  const auto& index = FIx->ItemIDs();
  const int32_t m = static_cast<int32_t>(index.size());
  const int32_t pos = BisectIndex(index.data(), m, ItemID);
  if (pos < m && index[static_cast<size_t>(pos)].ItemID == ItemID) return index[static_cast<size_t>(pos)].index + 1;
  return 0;
}

int32_t TGeoDB::SearchData(const TgdbName& Name, TgdbItem ItemType, int32_t StartSearchAt,
                           uint8_t ClassNumber) const {
  const std::string_view pattern = Name.Raw();
  for (int32_t i = std::max(StartSearchAt, 1); i <= FNumSumItems; ++i) {
    const TgdbData& rec = FSumData[static_cast<size_t>(i - 1)];
    if (ItemType != gitUndefined && rec.ItemKind != ItemType) continue;
    if (ClassNumber != 0 && rec.ClassFlag != ClassNumber) continue;
    if (NameMatches(pattern, rec.Name.Raw())) return i;
  }
  return 0;
}

int32_t TGeoDB::SearchData(const TgdbName& Name) const { return SearchData(Name, gitUndefined, 1, 0); }

const TgdbData* TGeoDB::LocateEntry(int32_t DBEntry) const {
  if (FNumSumItems <= 0 || DBEntry > FNumSumItems) return nullptr;
  return &FSumData[static_cast<size_t>(std::max(DBEntry, 1) - 1)];
}

// ---- Free functions ------------------------------------------------------------------------

void ClearMetaInfo(TMetaInfo& MetaInfo) {
  MetaInfo.Keywords.Length = 0;
  MetaInfo.Caption.Length = 0;
  MetaInfo.FilePath.Length = 0;
  MetaInfo.Descriptor.Length = 0;
  MetaInfo.Comment.Length = 0;
}

TSCoords ExtractLocation(const TgdbData& GdbData) { return {GdbData.LatLow, GdbData.LongLow}; }

}  // namespace Zop_geodb
