// libFuzzer target: arbitrary bytes as a GeoPackage, imported into a new
// database. Whatever the file, the import ends (views, computed columns and
// endless queries bounded), raises the exchange error and leaves nothing
// behind, or creates a database that exports to GeoJSON again: whatever an
// import took, an export can write.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "geodb/geodb.h"
#include "interop/db/dbexchange.h"

using namespace Zop_interop;

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
  static const fs::path dir = [] {
    // In memory where the system offers it: the files are written anew
    // for every input.
    char shm[] = "/dev/shm/gpkg_fuzz_XXXXXX";
    char tmp[] = "/tmp/gpkg_fuzz_XXXXXX";
    char* pattern = ::mkdtemp(shm) ? shm : ::mkdtemp(tmp);
    if (!pattern) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const auto& e : fs::directory_iterator(Dir())) fs::remove(e.path());
  const std::string input = (Dir() / "input.gpkg").string(), db = (Dir() / "imported").string();
  FILE* f = std::fopen(input.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  try {
    ImportGeoPackage(input, db);
  } catch (const EZOPExchangeError&) {
    for (const auto& e : fs::directory_iterator(Dir()))
      if (e.path().filename().string().rfind("input.gpkg", 0) != 0) std::abort();  // a failed import leaves nothing
    return 0;
  }
  Zop_geodb::TGeoDB imported;
  imported.SetDBName(db);
  std::ostringstream out;
  ExportGeoJson(imported, out);  // raises, and so ends the run, when it cannot write what was taken
  return 0;
}
