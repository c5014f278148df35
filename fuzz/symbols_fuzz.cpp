// libFuzzer target: arbitrary bytes as a symbol file, read by the symbol
// repository with and without an identifier. Whatever the input, a read
// finds a section or not without raising, every symbol read has a kind of
// the enumeration and a size and length within MaxSymbolExtent, and a table
// that was read is stored and read back equal.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geomap/landmarks/attrscan.h"
#include "geomap/landmarks/symbolrepository.h"

using namespace Zop_geomap;

namespace {

// Files of this process, alone in their directory.
std::string TempFile(const char* name) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/symbols_fuzz_XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    return std::string(pattern);
  }();
  return dir + "/" + name;
}

void CheckTable(const TSymbolRepository& r) {
  if (r.NumEntries() < 0 || r.Capacity() < r.NumEntries()) std::abort();
  for (int32_t ix = 1; ix <= r.NumEntries(); ++ix) {
    const TSymbolProperties p = r.GetValues(ix).Properties;
    if (p.Kind > lmUserDef) std::abort();
    if (p.Size < 0 || p.Size > MaxSymbolExtent) std::abort();
    if (p.Length < -MaxSymbolExtent || p.Length > MaxSymbolExtent) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = TempFile("input.xml"), stored = TempFile("stored.xml");
  FILE* f = std::fopen(input.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  for (const char* id : {"", "A", " a "}) {
    TSymbolRepository r(nullptr);
    if (!r.LoadFromFile(input, id)) {
      if (r.NumEntries() != 0) std::abort();
      continue;
    }
    CheckTable(r);
    // What was read is stored and read back whole.
    r.StoreOnFile(stored, "fuzz");
    TSymbolRepository back(nullptr);
    if (!back.LoadFromFile(stored, "FUZZ") || back.NumEntries() != r.NumEntries()) std::abort();
    for (int32_t ix = 1; ix <= r.NumEntries(); ++ix)
      if (!(back.GetValues(ix) == r.GetValues(ix))) std::abort();
  }
  return 0;
}
