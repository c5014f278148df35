// Map image files through the map control: loading a 2000 x 1500 JPEG map
// with its calibration file, saving it (JPEG and calibration), and
// ResizeMap(0.5). Each is reported as a multiple of libjpeg-turbo's own
// decode of the same file into a plain RGB buffer, measured in the same
// run: the floor of any JPEG map load. libjpeg-turbo's encode of the same
// pixels at the control's quality is measured beside the save.
#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_jpeg.h"
#include "geomap/geomap.h"
#include "platform/imagefiles/jpeg.h"

namespace {

using namespace Zop_geomap;
using Zop_platform::TBitmap;
namespace fs = std::filesystem;
using zop_bench::RatioReporter;

constexpr int32_t kWidth = 2000, kHeight = 1500;
constexpr const char* kDataID = "bench";

// A scratch directory with bench.jpg (a map-like picture: smooth shading,
// fine lines and some noise, so that it compresses as a scan does) and
// bench.xml, its calibration.
const fs::path& Dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("zop-bench-mapfiles-" + std::to_string(::getpid()));
    fs::create_directories(d);
    TBitmap image(kWidth, kHeight);
    std::mt19937 rng(3);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint32_t shade = 160 + (x * 37 / kWidth) + (y * 41 / kHeight) + (rng() % 12);
        const bool line = x % 97 == 0 || y % 89 == 0 || (x + 2 * y) % 211 == 0;
        image.ScanLine(y)[x] = line ? 0x303030 : (shade << 16) | ((shade - 20) << 8) | (shade - 60);
      }
    Zop_platform::TJPEGImage jpeg;
    jpeg.Assign(image);
    jpeg.SaveToFile((d / "bench.jpg").string());
    TCalibData data;
    data.MapFName = "bench.jpg";
    data.Caption = "benchmark map";
    const int32_t xs[] = {100, 1900, 100, 1900, 1000}, ys[] = {100, 100, 1400, 1400, 750};
    for (int i = 0; i < 5; ++i) {
      TCalQuad& q = data.CalQuads[++data.NumCalQuads];
      q.MapX = xs[i];
      q.MapY = ys[i];
      q.Latitude = 48.0 - 2.0 * ys[i] / kHeight;
      q.Longitude = 9.0 + 4.0 * xs[i] / kWidth;
    }
    SaveCalDataToXMLFile((d / "bench.xml").string(), kDataID, data, cmBiquadraticPn);
    return d;
  }();
  return dir;
}

std::string DirFile(const char* name) { return (Dir() / name).string(); }

std::unique_ptr<DEreVuv> LoadedMap() {
  auto map = std::make_unique<DEreVuv>(nullptr);
  map->SetSuppressPaint(true);
  if (!map->LoadCalDataFromXML(DirFile("bench.xml"), kDataID) || map->MapImgWidth() != kWidth)
    throw std::runtime_error("the benchmark map did not load");
  return map;
}

// libjpeg-turbo alone: the file decoded into one RGB buffer.
void LibjpegDecode(std::vector<unsigned char>& pixels) {
  std::FILE* f = std::fopen(DirFile("bench.jpg").c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open bench.jpg");
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  pixels.resize(size_t{cinfo.output_width} * cinfo.output_height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + size_t{cinfo.output_scanline} * cinfo.output_width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
}

void BM_LibjpegDecode(benchmark::State& state) {
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    LibjpegDecode(pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// libjpeg-turbo alone: the map's pixels encoded to a file, at the quality
// and chroma subsampling of the map's JPEG writer.
void BM_LibjpegEncode(benchmark::State& state) {
  std::vector<unsigned char> pixels;
  LibjpegDecode(pixels);  // the map's own pixels
  for (auto _ : state) {
    zop_bench::LibjpegEncodeRows(DirFile("libjpeg-out.jpg"), kWidth, kHeight,
                                 Zop_platform::TJPEGImage::DefaultQuality,
                                 [&](int y) { return pixels.data() + size_t(y) * kWidth * 3; });
  }
}

void BM_LoadMap(benchmark::State& state) {
  DEreVuv map(nullptr);
  map.SetSuppressPaint(true);
  for (auto _ : state) benchmark::DoNotOptimize(map.LoadCalDataFromXML(DirFile("bench.xml"), kDataID));
}

void BM_SaveMap(benchmark::State& state) {
  const auto map = LoadedMap();
  for (auto _ : state) map->SaveMap(DirFile("saved.jpg"), kDataID);
}

void BM_ResizeHalf(benchmark::State& state) {
  const auto map = LoadedMap();
  TBitmap original;
  original.Assign(map->MapBitmap());
  const TCalibData calib = map->CalibData();
  for (auto _ : state) {
    state.PauseTiming();
    map->SetMapBitMap(original);
    map->SetCalibData(calib);
    state.ResumeTiming();
    map->ResizeMap(0.5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Dir();
  const std::pair<const char*, void (*)(benchmark::State&)> entries[] = {
      {"libjpeg_decode", BM_LibjpegDecode}, {"load_map", BM_LoadMap},     {"libjpeg_encode", BM_LibjpegEncode},
      {"save_map", BM_SaveMap},             {"resize_map_0.5", BM_ResizeHalf},
  };
  for (const auto& [name, fn] : entries)
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto base = reporter.times.find("libjpeg_decode");
  if (base != reporter.times.end() && base->second > 0) {
    std::printf("\nCPU time as a multiple of libjpeg-turbo's decode of the %d x %d file (%.2f ms):\n", kWidth,
                kHeight, base->second);
    for (const auto& [name, fn] : entries) {
      const auto it = reporter.times.find(name);
      if (it != reporter.times.end() && it != base) std::printf("  %-16s %8.2f x\n", name, it->second / base->second);
    }
  }
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Dir(), ec);
  return 0;
}
