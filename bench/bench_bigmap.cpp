// A 131-megapixel scanned map (16200 x 8100 JPEG, generated here into a
// scratch directory, never kept): the command-line tool's render,
// screenshot and resize as whole commands, and their peak memory, beside
// libjpeg-turbo's own full decode of the same file (djpeg as a command, and
// the library's decode in this process) taken in the same run; then Paint
// of a 1000 x 800 view at magnifications from the whole map to 4 beside a
// memcpy of the view.
//
//   bench_bigmap PATH-TO-ZOPGEO [RUNS]
//
// Times are the median of RUNS (default 3) runs taken in turn, as wall
// time and as CPU time (user and system; the fair measure on a machine
// shared with other work); peak memory is the child's maximum resident
// set. Paint times are CPU times of this thread.
#include <cstddef>
#include <cstdio>
// libjpeg's header needs stdio's FILE and size_t declared first.
#include <jpeglib.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_jpeg.h"
#include "geomap/geomap.h"
#include "platform/graphics/pyramid.h"

namespace {

using namespace Zop_geomap;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The map is 16200 x 8100 = 131 220 000 pixels, about 525 MB when decoded at 4 bytes a pixel;
// every size and ratio printed below is derived from these two numbers.
constexpr int32_t kWidth = 16200, kHeight = 8100;
constexpr const char* kDataID = "big";

// Writes the map row by row (a scan's look: soft shading, paper grain,
// a grid of thin lines and some contour-like curves), so that making it
// costs no picture in memory.
void WriteBigJpeg(const std::string& file) {
  // One row buffer is reused for every row, so the pointer the callback returns holds row y only
  // until the next row is asked for.
  std::vector<unsigned char> row(size_t{kWidth} * 3);
  std::vector<int> columnShade(kWidth);
  // The column part of the shading depends only on x, so it is computed once, in the range -40 to
  // 40, instead of once per row.
  for (int32_t x = 0; x < kWidth; ++x) columnShade[x] = static_cast<int>(40 * std::sin(x / 700.0));
  std::mt19937 rng(9);
  zop_bench::LibjpegEncodeRows(file, kWidth, kHeight, 90, [&](int y) {
    const int rowShade = static_cast<int>(30 * std::cos(y / 530.0));
    for (int32_t x = 0; x < kWidth; ++x) {
      // Shade runs from about 100 to 248: 170, plus column and row shading of up to ±40 and ±30,
      // plus 0 to 8 of grain; green and blue are 15 and 50 lower and are clamped to a byte.
      const int shade = 170 + columnShade[x] + rowShade + static_cast<int>(rng() % 9);
      // Grid lines fall on every 400th column and row; the third test draws diagonal curves two
      // pixels wide wherever (x + 3y) mod 1777 is 0 or 1.
      const bool line = x % 400 == 0 || y % 400 == 0 || (x + 3 * y) % 1777 < 2;
      unsigned char* p = &row[3 * static_cast<size_t>(x)];
      p[0] = static_cast<unsigned char>(line ? 40 : std::clamp(shade, 0, 255));
      p[1] = static_cast<unsigned char>(line ? 40 : std::clamp(shade - 15, 0, 255));
      p[2] = static_cast<unsigned char>(line ? 60 : std::clamp(shade - 50, 0, 255));
    }
    return row.data();
  });
}

void WriteCalibration(const std::string& file) {
  TCalibData data;
  data.MapFName = "big.jpg";
  data.Caption = "131-megapixel benchmark map";
  const int32_t xs[] = {100, 16100, 100, 16100, 8100}, ys[] = {100, 100, 8000, 8000, 4050};
  for (int i = 0; i < 5; ++i) {
    // The count is raised before it is used, so the five points go into slots 1 to 5.
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = xs[i];
    q.MapY = ys[i];
    // Latitude and longitude are linear in the pixel: row 0 gives 80 and row 8100 gives -80,
    // column 0 gives -180. The centre point (8100, 4050) maps to latitude 0, longitude 0.
    q.Latitude = 80.0 - 160.0 * ys[i] / kHeight;
    q.Longitude = -180.0 + 360.0 * xs[i] / kWidth;
  }
  SaveCalDataToXMLFile(file, kDataID, data, cmEquiRect);
}

struct Run {
  double Seconds = 0;
  double CpuSeconds = 0;
  long PeakKiB = 0;
};

// Only this thread's CPU time is counted, so other processes and threads on the machine do not
// inflate the figures.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs the command, its output to /dev/null, and measures wall time and peak memory.
Run RunCommand(const std::vector<std::string>& argv) {
  std::fflush(stdout);  // or the child would print it again
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only stdout is discarded; the child's stderr still reaches the terminal.
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // This line is reached only if execvp fails; exit code 127 then makes the parent throw for
    // this command.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the child's own resource use; on Linux ru_maxrss is in kilobytes, which is why
  // Run's field is named PeakKiB.
  wait4(pid, &status, 0, &usage);
  Run r;
  r.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.PeakKiB = usage.ru_maxrss;
  r.CpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec * 1e-6;
  // A non-zero exit or a death by signal throws, naming the whole command, and the measurement is
  // discarded.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const auto& a : argv) line += a + " ";
    throw std::runtime_error("failed: " + line);
  }
  return r;
}

// The vector is taken by value so the caller's order is kept; with an even count the upper middle
// is returned, so {1, 2, 3, 4} gives 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// libjpeg-turbo's decode of the file into one RGBX buffer, in this process.
double LibjpegDecodeSeconds(const std::string& file) {
  const double start = ThreadCpuSeconds();
  std::FILE* f = std::fopen(file.c_str(), "rb");
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  // RGBX output gives 4 bytes per pixel, which matches the buffer allocated just below.
  cinfo.out_color_space = JCS_EXT_RGBX;
  jpeg_start_decompress(&cinfo);
  std::vector<unsigned char> pixels(size_t{cinfo.output_width} * cinfo.output_height * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    // Up to 16 rows are asked for at once; row pointers past the last row are clamped to the last
    // row, so they stay inside the buffer.
    for (int i = 0; i < 16; ++i)
      rows[i] = pixels.data() + std::min<size_t>(cinfo.output_scanline + i, cinfo.output_height - 1) *
                                    cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, rows, 16);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return ThreadCpuSeconds() - start;
}

class BenchMap : public DEreVuv {
 public:
  BenchMap() : DEreVuv(nullptr) {}
};

void PaintFigures(const std::string& cal) {
  BenchMap map;
  // Painting is held off while the view is sized and the map is loaded, and released once setup is
  // done.
  map.SetSuppressPaint(true);
  // The pixel limit is exactly the map's pixel count, and the width check below then requires the
  // full-size image to have loaded.
  map.SetMaxMapPixels(int64_t{kWidth} * kHeight);
  map.SetBounds(0, 0, 1000, 800);
  if (!map.LoadCalDataFromXML(cal, kDataID) || map.MapImgWidth() != kWidth)
    throw std::runtime_error("the benchmark map did not load");
  map.SetSuppressPaint(false);
  std::vector<uint32_t> from(1000 * 800, 0x123456), to(1000 * 800);
  std::vector<double> copies;
  for (int i = 0; i < 200; ++i) {
    const double s = ThreadCpuSeconds();
    std::memcpy(to.data(), from.data(), to.size() * 4);
    copies.push_back(ThreadCpuSeconds() - s);
    // Reading the copy back and aborting on a mismatch keeps the memcpy observable.
    if (to[i] != 0x123456) std::abort();
  }
  const double memcpySeconds = Median(copies);
  std::printf("memcpy of the 1000 x 800 view: %.3f ms\n", memcpySeconds * 1e3);
  for (int32_t k = 1; k <= 6; ++k) {
    Zop_platform::TBitmap level;
    const double s = ThreadCpuSeconds();
    Zop_platform::BuildPyramidLevel(map.MapBitmap(), k, level);
    std::printf("pyramid level %d (%d x %d) built in %.1f ms of CPU time\n", k, level.Width(), level.Height(),
                (ThreadCpuSeconds() - s) * 1e3);
  }
  std::printf("%-10s %-10s %12s %12s %10s %10s\n", "mag", "AntiAlias", "first ms", "paint ms", "x memcpy",
              "frames");
  // At magnification 1000 / 16200, about 0.0617, the map's full width fits the 1000-pixel view.
  const double whole = 1000.0 / kWidth;
  for (const bool aa : {true, false}) {
    map.SetAntiAlias(aa);
    for (const double mag : {whole, 0.1, 0.125, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0}) {
      map.SetSuppressPaint(true);
      map.SetMagnification(mag);
      // The view is centred 17 and 5 pixels off the exact middle of the map.
      map.BringMapPixelToCenter(Zop_platform::Point(kWidth / 2 + 17, kHeight / 2 + 5));
      const double s0 = ThreadCpuSeconds();
      // The paint that release triggers is timed on its own as "first"; the fifteen Paint calls
      // after it give the median.
      map.SetSuppressPaint(false);  // paints
      const double first = ThreadCpuSeconds() - s0;
      std::vector<double> paints;
      for (int i = 0; i < 15; ++i) {
        const double s = ThreadCpuSeconds();
        map.Paint();
        paints.push_back(ThreadCpuSeconds() - s);
      }
      const double paint = Median(paints);
      // The frames column is the paint time over one 60 Hz frame: a paint of 8.33 ms prints 0.5.
      std::printf("%-10.4f %-10s %12.2f %12.2f %10.2f %10.3f\n", mag, aa ? "on" : "off", first * 1e3, paint * 1e3,
                  paint / memcpySeconds, paint / (1.0 / 60));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) {
      std::cerr << "usage: bench_bigmap PATH-TO-ZOPGEO [RUNS]\n";
      return 2;
    }
    const std::string zopgeo = argv[1];
    // A RUNS value of zero or one that is not a number gives at least one run.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The process id in the directory name keeps runs going at the same time from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("zop-bench-bigmap-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string jpg = (dir / "big.jpg").string(), cal = (dir / "big.xml").string();
    WriteBigJpeg(jpg);
    WriteCalibration(cal);
    std::printf("map: %d x %d pixels (%.1f megapixels, %.1f MB decoded at 4 bytes), JPEG of %.1f MB\n", kWidth,
                kHeight, kWidth * double(kHeight) / 1e6, kWidth * double(kHeight) * 4 / 1e6,
                fs::file_size(jpg) / 1e6);
    const std::string maxPixels = std::to_string(int64_t{kWidth} * kHeight);
    const std::string out = (dir / "out.png").string(), ppm = (dir / "out.ppm").string();
    // std::to_string prints six decimals here, "0.061728".
    const std::string whole = std::to_string(1000.0 / kWidth);
    struct Job {
      const char* Name;
      std::vector<std::string> Argv;
    };
    // djpeg must stay the first job, because every ratio column divides by the median of job 0.
    const std::vector<Job> jobs = {
        {"djpeg (libjpeg-turbo, full decode)", {"djpeg", "-outfile", "/dev/null", jpg}},
        {"map render, whole map in 1000x500",
         {zopgeo, "map", "render", cal, out, "--magnify", whole, "--size", "1000x500", "--max-pixels", maxPixels}},
        {"map render, 1000x800 at magnification 1",
         {zopgeo, "map", "render", cal, out, "--size", "1000x800", "--max-pixels", maxPixels}},
        {"view --screenshot, 1000x800, whole map",
         {zopgeo, "view", cal, "--screenshot", out, "--size", "1000x800", "--max-pixels", maxPixels}},
        {"view --screenshot, 1000x800 at magnification 1",
         {zopgeo, "view", cal, "--screenshot", out, "--size", "1000x800", "--magnify", "1", "--max-pixels",
          maxPixels}},
        {"map resize 0.5 (decode, resize, encode, save)",
         {zopgeo, "map", "resize", cal, "0.5", "--output", (dir / "half.xml").string(), "--max-pixels", maxPixels}},
    };
    std::vector<std::vector<double>> times(jobs.size()), cpu(jobs.size());
    std::vector<long> peaks(jobs.size(), 0);
    std::vector<double> inProcess;
    // Each run times the in-process decode and then every job in turn, so any slow period of the
    // machine is spread over all of them rather than landing on one.
    for (int r = 0; r < runs; ++r) {
      inProcess.push_back(LibjpegDecodeSeconds(jpg));
      for (size_t j = 0; j < jobs.size(); ++j) {
        const Run run = RunCommand(jobs[j].Argv);
        times[j].push_back(run.Seconds);
        cpu[j].push_back(run.CpuSeconds);
        // Peak memory keeps the largest value over the runs, not the median.
        peaks[j] = std::max(peaks[j], run.PeakKiB);
      }
    }
    const double decode = Median(times[0]), decodeCpu = Median(cpu[0]), decodeInProcess = Median(inProcess);
    // This is the decoded image's size in KiB, the unit ru_maxrss reports, so the last column is
    // peak memory as a multiple of the 4-byte decoded map.
    const double pixelsMiB = kWidth * double(kHeight) * 4 / 1024.0;
    std::printf("libjpeg-turbo decode in this process: %.3f s of CPU time\n", decodeInProcess);
    std::printf("%-48s %8s %8s %8s %8s %9s %9s\n", "command", "wall s", "x djpeg", "CPU s", "x djpeg", "peak MB",
                "x pixels");
    for (size_t j = 0; j < jobs.size(); ++j)
      std::printf("%-48s %8.3f %8.2f %8.3f %8.2f %9.1f %9.2f\n", jobs[j].Name, Median(times[j]),
                  Median(times[j]) / decode, Median(cpu[j]), Median(cpu[j]) / decodeCpu, peaks[j] / 1024.0,
                  peaks[j] / pixelsMiB);
    PaintFigures(cal);
    fs::remove_all(dir);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "bench_bigmap: " << e.what() << "\n";
    return 1;
  }
}
