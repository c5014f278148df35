// TSymbolRepository: a numbered table of named landmark symbols, so that
// an application can offer a palette of symbols for its landmarks, with
// one backup copy and a file of its own (geomap/landmarks/symbolfile.h).
//
// Indices are 1-based: entries 1..NumEntries are FSymbols[0..n-1]. The
// storage (Capacity) is 1000 entries after construction and after a read
// starts, and exactly NumEntries after NumEntries, Backup or Restore set
// it. Entries that an enlarged NumEntries brings in are DefaultSymbolRecord.
//
// Allocation failures raise EZOPGeoMapError
// `Component "NAME": insufficient memory` and leave the table as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geomap/landmarks/landmarkrecords.h"
#include "geomap/landmarks/symbolfile.h"
#include "platform/core/component.h"

namespace Zop_platform {
class TTextFile;
}

namespace Zop_geomap {

inline constexpr int32_t SymbolCapacityStep = 1000;  // symbol storage grows in steps of this

class TSymbolRepository : public Zop_platform::TComponent {
 public:
  explicit TSymbolRepository(Zop_platform::TComponent* AOwner);
  ~TSymbolRepository() override;

  // From another repository: its entries, count, backup entries and backup
  // count, as an independent copy. From any other class (or null) the
  // platform's EConvertError.
  void Assign(const Zop_platform::TPersistent* Source) override;
  // Into another repository: Dest->Assign(this); otherwise the platform's
  // EConvertError.
  void AssignTo(Zop_platform::TPersistent* Dest) const override;

  // ---- The table -------------------------------------------------------

  int32_t NumEntries() const { return FNEntries; }
  // n >= 0: count := n and the storage holds exactly n entries; entries
  // beyond the old count are DefaultSymbolRecord. Negative n is ignored.
  void SetNumEntries(int32_t n);
  void SetNEntries(int32_t n) { SetNumEntries(n); }
  int32_t Capacity() const { return static_cast<int32_t>(FSymbols.size()); }

  // A copy of entry ix for 1 <= ix <= NumEntries, else DefaultSymbolRecord.
  TSymbol GetValues(int32_t ix) const;
  // Entry ix := v for 1 <= ix <= NumEntries, else nothing.
  void SetValues(int32_t ix, const TSymbol& v);
  TSymbol Symbols(int32_t ix) const { return GetValues(ix); }
  void SetSymbols(int32_t ix, const TSymbol& v) { SetValues(ix, v); }

  // Every entry 1..NumEntries becomes DefaultSymbolRecord; the count stays.
  void Clear();

  // ---- Backup ----------------------------------------------------------

  // The backup becomes a copy of the table (count and storage of exactly
  // NumEntries entries).
  void Backup();
  // The table becomes a copy of the backup.
  void Restore();
  int32_t NumBackupEntries() const { return FNEntriesBak; }

  // ---- Files -----------------------------------------------------------

  // Writes the whole table as the file `FName` (the name as given) with the
  // section identifier `DataID`. The old file is replaced only after a
  // complete write; a failure raises EInOutError and leaves it whole.
  void StoreOnFile(const std::string& FName, const std::string& DataID) const;
  // Opens `FName` (the name as given) and reads it with ReadFromOpenXMLFile.
  // False, with the table unchanged, when the file cannot be opened or
  // holds no such section.
  bool LoadFromFile(const std::string& FName, const std::string& DataID);
  // Reads the section `DataID` (empty: the first; letter case and blanks
  // around it do not matter) from the file's position. When found, the
  // table becomes its symbols (storage 1000, and n + 1000 from the n-th
  // symbol on for n = 1001, 2001, ...) and the result is true; otherwise
  // false with the table unchanged. Reading ends at "</lmsymbols>".
  bool ReadFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& DataID);

 private:
  // Runs `change`, turning an allocation failure into the component's
  // "insufficient memory" error; `change` must leave the state alone when
  // it fails.
  template <typename F>
  void WithMemory(F&& change);

  std::vector<TSymbol> FSymbols;
  std::vector<TSymbol> FSymbolsBak;
  int32_t FNEntries = 0;
  int32_t FNEntriesBak = 0;
};

}  // namespace Zop_geomap
