// libFuzzer target: arbitrary bytes as a landmark file, read for the first
// section and for the section "A". Whatever the input, a read either finds
// no section (the list untouched) or leaves a consistent list; and the
// landmarks read, written and read again are stable: a second write and
// read gives the same records (the first write may still normalise texts
// the code page cannot hold).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geomap/landmarks/lmfile.h"
#include "platform/io/codepage.h"

using namespace Zop_geomap;

namespace {

// Files of this process, alone in their directory.
std::string TempFile(const char* name) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/landmarks_fuzz_XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    return std::string(pattern);
  }();
  return dir + "/" + name;
}

void CheckConsistent(const TLandMarkList& list) {
  if (list.NumLandMarks() < 0 || list.NumLandMarks() > list.Capacity()) std::abort();
  if (list.Capacity() % LandMarkCapacityStep != 0) std::abort();
  if (list.HighLightLandMark() != 0) std::abort();
}

TLandMarkList SavedAndRead(const TLandMarkList& list, const char* name) {
  SaveLandMarksToFile(TempFile(name), "round trip", list);
  TLandMarkList back;
  if (!LoadLandMarksFromFile(TempFile(name), " ROUND TRIP ", back)) std::abort();
  if (back.NumLandMarks() != list.NumLandMarks()) std::abort();
  return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(TempFile("input.xml").c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  // In the default page and under UTF-8, where short strings hold bytes
  // that a cut must not split.
  for (const Zop_platform::TCodePage page : {Zop_platform::TCodePage::cp1252, Zop_platform::TCodePage::cpUtf8})
  for (const char* id : {"", "A"}) {
    Zop_platform::SetSystemCodePage(page);
    TLandMarkList list;
    list.ResizeStorage(0);
    list.AddLandMark(1, 2, 3);
    list.SetHighLightLandMark(1);
    if (!LoadLandMarksFromFile(TempFile("input.xml"), id, list)) {
      if (list.NumLandMarks() != 1 || list.HighLightLandMark() != 1) std::abort();
      continue;
    }
    CheckConsistent(list);
    const TLandMarkList once = SavedAndRead(list, "once.xml");
    const TLandMarkList twice = SavedAndRead(once, "twice.xml");
    for (int32_t i = 1; i <= once.NumLandMarks(); ++i)
      if (!(once.GetLandMarkData(i) == twice.GetLandMarkData(i))) std::abort();
  }
  return 0;
}
