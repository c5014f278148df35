// Landmark files of 100 000 landmarks: SaveLandMarksToFile and
// LoadLandMarksFromFile (what the map control's SaveLandmarks and
// LoadLandMarks run), each beside the floor of any such reader or writer:
// the same file read line by line with std::ifstream/std::getline, and the
// same lines written with std::ofstream, without taking anything apart.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "geomap/landmarks/lmfile.h"

namespace {

using namespace Zop_geomap;
namespace fs = std::filesystem;

constexpr int32_t kCount = 100000;

// Made once, on the first call; the process id in the name keeps runs that happen at the same time
// apart.
const fs::path& Dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zop-bench-landmarks-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string DirFile(const char* name) { return (Dir() / name).string(); }

// Landmarks spread over the Alps with captions, identifiers and times, as
// a survey would record them.
const TLandMarkList& Landmarks() {
  static const TLandMarkList list = [] {
    TLandMarkList l;
    l.ResizeStorage(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
      TLandMark lm = InitialDefaultLandMark();
      // 7919 and 104729 share no factor with 100000, so each product modulo kCount hits every
      // residue once and no two landmarks share a latitude or a longitude. The int64_t keeps 99999
      // * 104729 from overflowing; for i = 1 the latitude is 45.5 + 2.5 * 0.07919 = 45.698.
      lm.Latitude = 45.5 + 2.5 * static_cast<double>((int64_t{i} * 7919) % kCount) / kCount;
      lm.Longitude = 5.5 + 5.5 * static_cast<double>((int64_t{i} * 104729) % kCount) / kCount;
      lm.Altitude = 400 + (i % 4000) * 1.25;
      lm.ClassFlag = static_cast<uint8_t>(i % 7);
      lm.Tag = i;
      lm.SymbolProps.Kind = static_cast<TLandMarkElement>(i % 9);
      const std::string number = std::to_string(i);
      lm.Identifier = std::string("P").append(number);
      // Every tenth caption carries double quotes, so the save and the load also handle quoted
      // text.
      lm.Caption.Text = std::string("Point ").append(number).append(i % 10 == 0 ? " \"summit\"" : "");
      // Consecutive times differ by 1/86400.
      lm.Time = 45000 + i / 86400.0;
      // A refused landmark ends the setup with an exception rather than timing a shorter list.
      if (!l.AddLandMark(lm)) throw std::runtime_error("landmark refused");
    }
    return l;
  }();
  return list;
}

// The file that both readers read.
const std::string& SavedFile() {
  // Written once on first use, so both readers read the same file the writer produced.
  static const std::string name = [] {
    const std::string file = DirFile("landmarks.xml");
    SaveLandMarksToFile(file, "bench", Landmarks());
    return file;
  }();
  return name;
}

void BM_SaveLandMarks(benchmark::State& state) {
  const TLandMarkList& list = Landmarks();
  for (auto _ : state) SaveLandMarksToFile(DirFile("saved.xml"), "bench", list);
  // Items are counted as landmarks in all four benchmarks, so their rates compare per landmark.
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_OfstreamLines(benchmark::State& state) {
  // The lines are collected outside the timing. std::getline drops each '\n', and the loop writes
  // it back.
  std::vector<std::string> lines;
  {
    std::ifstream in(SavedFile(), std::ios::binary);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  for (auto _ : state) {
    std::ofstream out(DirFile("plain.xml"), std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_LoadLandMarks(benchmark::State& state) {
  const std::string& file = SavedFile();
  TLandMarkList list;
  // Each pass loads into this same list. The count check throws unless every load leaves exactly
  // kCount landmarks in it.
  list.ResizeStorage(0);
  for (auto _ : state) {
    if (!LoadLandMarksFromFile(file, "bench", list) || list.NumLandMarks() != kCount)
      throw std::runtime_error("the landmark file did not load");
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_IfstreamLines(benchmark::State& state) {
  const std::string& file = SavedFile();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    size_t bytes = 0;
    // Summing the sizes and passing the total to DoNotOptimize keeps the reads from being
    // optimised away.
    for (std::string l; std::getline(in, l);) bytes += l.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// Each benchmark runs for at least one second, in milliseconds.
BENCHMARK(BM_SaveLandMarks)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OfstreamLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadLandMarks)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_IfstreamLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
