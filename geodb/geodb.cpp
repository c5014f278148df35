// TGeoDB: lifecycle, system data, accessors and searches.
#include "geodb/geodb.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "geodb/boxsearch.h"
#include "geodb/dblock.h"
#include "geodb/indexes.h"
#include "geodb/recordlist.h"
#include "geodb/storage.h"
#include "platform/io/codepage.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"

namespace Zop_geodb {

using Zop_platform::EInOutError;
using Zop_platform::TFileHandle;

namespace {

TgdbSystemData DefaultSystemData() { return TgdbSystemData{}; }

// BlobOffset -1 and kind gitUndefined follow the format rule for undefined items. GetSumdata
// returns this record when the database holds no records.
TgdbData EmptyRecord() {
  TgdbData rec;
  NormalizeRecord(rec);
  rec.Date = 0;
  rec.ItemKind = gitUndefined;
  rec.BlobOffset = -1;
  return rec;
}

// Names compare without regard to the case of the code page's letters
// (under UTF-8, of ASCII letters).
class TNameMatcher {
 public:
  // The code page is read once, so one SearchData scan uses a single page for all names.
  TNameMatcher() : FPage(Zop_platform::SystemCodePage()) {}

  // '*' any run, '?' any one character; without either, a prefix match.
  bool Matches(std::string_view pattern, std::string_view name) const {
    const bool wild = pattern.find_first_of("*?") != std::string_view::npos;
    // Without wildcards the match is a case-folded prefix compared byte by byte: "ber" matches
    // "Bern" and "Berlin", and an empty pattern matches every name.
    if (!wild) {
      if (pattern.size() > name.size()) return false;
      for (size_t i = 0; i < pattern.size(); ++i)
        if (!Same(pattern[i], name[i])) return false;
      return true;
    }
    // Greedy matching with a single back-up point for the last '*'.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
      // Under UTF-8, '?' consumes a whole multi-byte character, not just one byte.
      if (p < pattern.size() && pattern[p] == '?') {
        ++p;
        n = NextCharacter(name, n);
      } else if (p < pattern.size() && pattern[p] != '*' && Same(pattern[p], name[n])) {
        ++p;
        ++n;
      } else if (p < pattern.size() && pattern[p] == '*') {
        starP = p++;
        starN = n;
      } else if (starP != std::string_view::npos) {
        p = starP + 1;
        n = starN = NextCharacter(name, starN);
      } else {
        return false;
      }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
  }

 private:
  bool Same(char a, char b) const {
    return Zop_platform::LowerCaseByte(static_cast<unsigned char>(a), FPage) ==
           Zop_platform::LowerCaseByte(static_cast<unsigned char>(b), FPage);
  }
  // Past the character at name[n]: one byte, under UTF-8 one character.
  size_t NextCharacter(std::string_view name, size_t n) const {
    ++n;
    // Skips UTF-8 continuation bytes, which have the form 10xxxxxx.
    if (FPage == Zop_platform::TCodePage::cpUtf8)
      while (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) ++n;
    return n;
  }

  Zop_platform::TCodePage FPage;
};

}  // namespace

// ---- Construction ------------------------------------------------------------

TGeoDB::TGeoDB(Zop_platform::TComponent* AOwner)
    : Zop_platform::TComponent(AOwner),
      FSumData(std::make_unique<TGdbRecordList>()),
      FIx(std::make_unique<TGdbIndexSet>()),
      FFiles(std::make_unique<TGdbKeptFiles>()),
      FLock(std::make_unique<TGdbLock>()) {}

// Under LazyWrite the in-memory indexes are written here. Any failure is lost, so a caller who
// needs to see it should switch LazyWrite off before destruction.
TGeoDB::~TGeoDB() {
  FNumSumItems = 0;
  if (FLazyWrite && !FReadOnly) {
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
  // The event takes a non-const sender, which is why const is cast away here.
  if (ProgressWanted()) OnPercentDone(const_cast<TGeoDB*>(this), Percent);
}

// ---- Files kept open ----------------------------------------------------------------

TGdbWriteFile& TGeoDB::RecordFile() {
  // The record file is opened on first use and stays open until DropFiles.
  if (!FFiles->Records.IsOpen()) FFiles->Records.Open(FNameGDS);
  return FFiles->Records;
}

TGdbWriteFile& TGeoDB::DataFile() {
  if (!FFiles->Data.IsOpen()) FFiles->Data.Open(FNameGDD);
  return FFiles->Data;
}

// Under LazyWrite the files stay open between operations; otherwise each operation closes them
// when it finishes.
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

// If SaveAllIndexes throws, the database stays open with LazyWrite still on. The Reserved bytes of
// the system data survive the reset to defaults, while all other fields return to their defaults.
void TGeoDB::CloseDatabase() {
  if (FLazyWrite && !FReadOnly) SaveAllIndexes();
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
  FSumData->Clear();
  FIx->Clear();
  DropBoxGrid();
  FSystemData = DefaultSystemData();  // never another database's system data
  FLock->Release();  // last: everything above is done with the files
}

// ---- Index files -----------------------------------------------------------------

void TGeoDB::SaveIndex(int32_t n) {
  // With no open database, or n outside the index range, this returns quietly without the
  // writability check.
  if (FNameIX[0].empty() || n < 0 || n >= TGdbIndexSet::Count) return;
  RequireWritable("SaveIndex");
  // Rewrites the whole index file from its in-memory image.
  WriteWholeFile(FNameIX[static_cast<size_t>(n)], FIx->FileBytes(n), FIx->FileSize(n));
}

void TGeoDB::SaveAllIndexes() {
  for (int n = 0; n < TGdbIndexSet::Count; ++n) SaveIndex(n);
}

void TGeoDB::SetLazyWrite(bool Value) {
  if (Value == FLazyWrite) return;
  // On failure the changes stay pending. Read-only, nothing can be pending.
  if (!Value && !FReadOnly) SaveAllIndexes();
  FLazyWrite = Value;
  // Switching LazyWrite off closes the files kept open until now.
  ReleaseFiles();
}

// ---- System data ---------------------------------------------------------------------

void TGeoDB::WriteSystemData(const char* operation) {
  try {
    // The system data occupy the first GDB_SYSTEMDATASIZE bytes of the data file. An I/O error
    // becomes a component error naming the operation.
    DataFile().WriteAt(0, &FSystemData, GDB_SYSTEMDATASIZE);
  } catch (const EInOutError&) {
    Fail(std::string(operation) + ": cannot open database.");
  }
}

std::string TGeoDB::Description() const { return FSystemData.Description.Str(); }

void TGeoDB::SetDescription(const std::string& Value) {
  if (!IsOpen()) return;
  RequireWritable("SetDescription");
  const std::string text = Zop_platform::Utf8ToSystem(Value);
  // At most 60 bytes are kept; under UTF-8 the cut is chosen by Utf8CutPoint instead of a plain
  // byte count.
  const size_t kept = Zop_platform::SystemCodePage() == Zop_platform::TCodePage::cpUtf8
                          ? Zop_platform::Utf8CutPoint(text, 60)
                          : std::min<size_t>(text.size(), 60);
  FSystemData.Description.AssignRaw(std::string_view(text).substr(0, kept));
  const TFileUse use(*this);
  WriteSystemData("SetDescription");
}

void TGeoDB::SetRevision(int32_t Value) {
  if (!IsOpen()) return;
  RequireWritable("SetRevision");
  FSystemData.Revision = Value;
  const TFileUse use(*this);
  WriteSystemData("SetRevision");
}

// ---- Accessors ---------------------------------------------------------------------------

namespace {
// Maps a one-based position into 1..count and returns it zero-based: with count 10, ix 0 gives 0
// and ix 99 gives 9. Callers must ensure count is at least 1.
size_t ClampedPosition(int32_t ix, int32_t count) {
  return static_cast<size_t>(std::clamp(ix, 1, count) - 1);
}
}  // namespace

TgdbData TGeoDB::GetSumdata(int32_t ix) const {
  if (FNumSumItems <= 0) return EmptyRecord();
  return FSumData->Get(ClampedPosition(ix, FNumSumItems));
}

namespace {

// The entry at one-based position ix (clamped), handing out the one-based
// entry number; an empty entry for an empty index.
template <class Entry>
Entry EntryAt(const std::vector<Entry>& index, int32_t ix) {
  // Entries store zero-based record numbers; the copy handed out is one-based.
  if (index.empty()) return {};
  Entry entry = index[ClampedPosition(ix, static_cast<int32_t>(index.size()))];
  ++entry.index;
  return entry;
}

template <class Entry, class Key>
int32_t ClosestPosition(const std::vector<Entry>& index, Key key) {
  // BisectIndex gives a zero-based position, returned here one-based.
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
  // A position of m means the key lies above every entry. Found returns the one-based record
  // number, otherwise 0.
  if (pos < m && index[static_cast<size_t>(pos)].ItemID == ItemID) return index[static_cast<size_t>(pos)].index + 1;
  return 0;
}

void TGeoDB::DropBoxGrid() { FBoxGrid.reset(); }

int32_t TGeoDB::ListInBox(double LatSouth, double LongWest, double LatNorth, double LongEast,
                          std::vector<int32_t>& Entries) const {
  Entries.clear();
  if (FNumSumItems <= 0) return 0;
  // The grid is built on the first query from the in-memory coordinate indexes and kept until
  // DropBoxGrid. Until then it must match the records passed to Query.
  if (!FBoxGrid) {
    FBoxGrid = std::make_unique<TGdbBoxGrid>();
    const std::span<const TIxLLRec> coords[4] = {FIx->Coords(1), FIx->Coords(2), FIx->Coords(3), FIx->Coords(4)};
    FBoxGrid->Build(coords, FNumSumItems);
  }
  FBoxGrid->Query(LatSouth, LongWest, LatNorth, LongEast, FSumData->All().data(), Entries);
  // The grid yields zero-based record numbers; callers get one-based entries.
  for (int32_t& e : Entries) ++e;
  return static_cast<int32_t>(Entries.size());
}

int32_t TGeoDB::SearchData(const TgdbName& Name, TgdbItem ItemType, int32_t StartSearchAt,
                           uint8_t ClassNumber) const {
  const std::string_view pattern = Name.Raw();
  const TNameMatcher matcher;
  // A start below 1 begins at the first record. The result is a one-based entry, so passing result
  // + 1 as StartSearchAt continues the search.
  for (int32_t i = std::max(StartSearchAt, 1); i <= FNumSumItems; ++i) {
    const TgdbData& rec = (*FSumData)[static_cast<size_t>(i - 1)];
    // gitUndefined accepts every kind, and ClassNumber 0 accepts every class.
    if (ItemType != gitUndefined && rec.ItemKind != ItemType) continue;
    if (ClassNumber != 0 && rec.ClassFlag != ClassNumber) continue;
    if (matcher.Matches(pattern, rec.Name.Raw())) return i;
  }
  return 0;
}

int32_t TGeoDB::SearchData(const TgdbName& Name) const { return SearchData(Name, gitUndefined, 1, 0); }

int32_t TGeoDB::SearchName(std::string_view Pattern, TgdbItem ItemType, int32_t StartSearchAt,
                           uint8_t ClassNumber) const {
  // A pattern the system code page cannot represent matches nothing.
  if (!Zop_platform::CodePageHolds(Pattern, Zop_platform::SystemCodePage())) return 0;
  TgdbName name;
  name.AssignRaw(Zop_platform::Utf8ToCodePage(Pattern, Zop_platform::SystemCodePage()));
  return SearchData(name, ItemType, StartSearchAt, ClassNumber);
}

const TgdbData* TGeoDB::LocateEntry(int32_t DBEntry) const {
  // An entry of 0 or less yields the first record; an entry above the count yields nullptr.
  if (FNumSumItems <= 0 || DBEntry > FNumSumItems) return nullptr;
  return &(*FSumData)[static_cast<size_t>(std::max(DBEntry, 1) - 1)];
}

// ---- Free functions ------------------------------------------------------------------------

void ClearMetaInfo(TMetaInfo& MetaInfo) {
  // Only the lengths are reset; the bytes behind them stay as they were.
  MetaInfo.Keywords.Length = 0;
  MetaInfo.Caption.Length = 0;
  MetaInfo.FilePath.Length = 0;
  MetaInfo.Descriptor.Length = 0;
  MetaInfo.Comment.Length = 0;
}

// The location is the south-west corner of the item's box.
TSCoords ExtractLocation(const TgdbData& GdbData) { return {GdbData.LatLow, GdbData.LongLow}; }

}  // namespace Zop_geodb
