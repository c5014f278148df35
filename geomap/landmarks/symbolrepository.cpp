// TSymbolRepository: the table, its backup and its file.
#include "geomap/landmarks/symbolrepository.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "geomap/calibration/geomaperror.h"
#include "platform/io/atomicfile.h"
#include "platform/io/errors.h"
#include "platform/io/textfile.h"

namespace Zop_geomap {

namespace {

// The storage a read leaves for `count` symbols: 1000, and from the
// 1001st symbol on its count + 1000 whenever the count passes 1000·k + 1.
size_t ReadStorageFor(size_t count) {
  const size_t step = SymbolCapacityStep;
  // Worked values: 0 to 1000 symbols give 1000; 1001 gives 2001; 1500 gives (1499 / 1000) · 1000 +
  // 1 + 1000 = 2001; 2001 gives 3001.
  return count <= step ? step : (count - 1) / step * step + 1 + step;
}

}  // namespace

// The storage starts with 1000 default records while the count is still 0.
TSymbolRepository::TSymbolRepository(Zop_platform::TComponent* AOwner)
    : Zop_platform::TComponent(AOwner), FSymbols(SymbolCapacityStep, DefaultSymbolRecord()) {}

TSymbolRepository::~TSymbolRepository() = default;

template <typename F>
void TSymbolRepository::WithMemory(F&& change) {
  // Only allocation and length failures are translated; any other exception passes through
  // unchanged.
  try {
    change();
  } catch (const std::bad_alloc&) {
    throw EZOPGeoMapError::ForComponent(Name(), InsufficientMemoryText);
  } catch (const std::length_error&) {
    throw EZOPGeoMapError::ForComponent(Name(), InsufficientMemoryText);
  }
}

// ---------------------------------------------------------------------------
// Copying

void TSymbolRepository::Assign(const Zop_platform::TPersistent* Source) {
  const auto* src = dynamic_cast<const TSymbolRepository*>(Source);
  if (!src) {
    Zop_platform::TComponent::Assign(Source);
    return;
  }
  // Self-assignment returns early, so there is no pointless copy of the table onto itself.
  if (src == this) return;
  WithMemory([&] {
    // Both vectors are copied into locals before either member is replaced, so a failed second
    // copy leaves both tables untouched.
    std::vector<TSymbol> symbols = src->FSymbols, backup = src->FSymbolsBak;
    FSymbols = std::move(symbols);
    FSymbolsBak = std::move(backup);
  });
  // The counts are set only after the copies succeed, so they never describe storage that was not
  // installed.
  FNEntries = src->FNEntries;
  FNEntriesBak = src->FNEntriesBak;
}

void TSymbolRepository::AssignTo(Zop_platform::TPersistent* Dest) const {
  if (auto* repository = dynamic_cast<TSymbolRepository*>(Dest)) {
    repository->Assign(this);
    return;
  }
  Zop_platform::TComponent::AssignTo(Dest);
}

// ---------------------------------------------------------------------------
// The table

void TSymbolRepository::SetNumEntries(int32_t n) {
  if (n < 0) return;
  // The count is set after the new vector is in place, so a failed allocation leaves count and
  // storage consistent.
  WithMemory([&] {
    // Entries past the old count may hold what an earlier, larger table
    // left in the storage; new entries start as the default symbol.
    std::vector<TSymbol> symbols(static_cast<size_t>(n), DefaultSymbolRecord());
    // Only the live entries survive. Shrinking 5 to 3 keeps entries 1..3; growing 3 to 5 keeps
    // 1..3 and adds two defaults.
    std::copy_n(FSymbols.begin(), std::min(n, FNEntries), symbols.begin());
    FSymbols = std::move(symbols);
  });
  FNEntries = n;
}

TSymbol TSymbolRepository::GetValues(int32_t ix) const {
  // This is the same range check SetValues applies, so a bad index never reaches the vector.
  if (ix < 1 || ix > FNEntries) return DefaultSymbolRecord();
  return FSymbols[static_cast<size_t>(ix) - 1];
}

void TSymbolRepository::SetValues(int32_t ix, const TSymbol& v) {
  if (ix < 1 || ix > FNEntries) return;
  FSymbols[static_cast<size_t>(ix) - 1] = v;
}

void TSymbolRepository::Clear() {
  // Storage past the count keeps whatever it held.
  std::fill_n(FSymbols.begin(), FNEntries, DefaultSymbolRecord());
}

// ---------------------------------------------------------------------------
// Backup

void TSymbolRepository::Backup() {
  WithMemory([&] {
    // The backup's storage is exactly the count, so its Capacity can be smaller than the table's.
    std::vector<TSymbol> backup(FSymbols.begin(), FSymbols.begin() + FNEntries);
    FSymbolsBak = std::move(backup);
  });
  FNEntriesBak = FNEntries;
}

void TSymbolRepository::Restore() {
  WithMemory([&] {
    // This relies on the backup holding at least FNEntriesBak entries, which Backup and Assign
    // maintain.
    std::vector<TSymbol> symbols(FSymbolsBak.begin(), FSymbolsBak.begin() + FNEntriesBak);
    FSymbols = std::move(symbols);
  });
  FNEntries = FNEntriesBak;
}

// ---------------------------------------------------------------------------
// Files

void TSymbolRepository::StoreOnFile(const std::string& FName, const std::string& DataID) const {
  Zop_platform::ReplaceFileAtomically(FName, [&](const std::string& tempName) {
    Zop_platform::TTextFile file;
    file.Rewrite(tempName);
    // Only the first FNEntries entries are written, never the spare storage.
    WriteSymbolsToOpenXMLFile(file, true, DataID, FSymbols.data(), FNEntries);
    file.Close();
  });
}

bool TSymbolRepository::LoadFromFile(const std::string& FName, const std::string& DataID) {
  Zop_platform::TTextFile file;
  try {
    file.Reset(FName);
  } catch (const Zop_platform::EInOutError&) {
    // Only a failure to open is turned into false; errors raised while reading propagate.
    return false;
  }
  const bool found = ReadFromOpenXMLFile(file, DataID);
  file.Close();
  return found;
}

bool TSymbolRepository::ReadFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& DataID) {
  std::vector<TSymbol> symbols;
  bool found = false;
  size_t count = 0;
  WithMemory([&] {
    found = ReadSymbolsFromOpenXMLFile(file, DataID, symbols);
    count = symbols.size();
    // Padding happens inside WithMemory, so the read 1500 symbols become storage 2001 or an
    // insufficient-memory error.
    if (found) symbols.resize(ReadStorageFor(count), DefaultSymbolRecord());
  });
  if (!found) return false;
  FSymbols = std::move(symbols);
  // The count was taken before padding, so it excludes the default padding records.
  FNEntries = static_cast<int32_t>(count);
  return true;
}

}  // namespace Zop_geomap
