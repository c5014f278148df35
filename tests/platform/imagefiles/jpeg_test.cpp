/*
 * Tests TJPEGImage: encoding a bitmap and decoding it back within an error bound, clamping of the
 * compression quality, grayscale output, and OnProgress events on save and load. It also covers
 * exceptions thrown from the progress handler, and the refusal of empty, missing, truncated,
 * randomly damaged and oversized input. Encode and SampleJpeg produce the encoded bytes that the
 * other tests read. SampleJpeg builds its 97 x 61 file once and shares it.
 */
#include "platform/imagefiles/jpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/platform/graphics/image_test_util.h"
#include "platform/graphics/graphicerror.h"
#include "platform/io/errors.h"

using namespace Zop_platform;

namespace {

// Mean absolute difference per channel over every pixel: 0 for identical bitmaps and at most 255.
// Both bitmaps must have a's size and must not be empty.
double MeanAbsError(const TBitmap& a, const TBitmap& b) {
  double sum = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) {
      const TColor p = a.ScanLine(y)[x], q = b.ScanLine(y)[x];
      sum += std::abs(GetRValue(p) - GetRValue(q)) + std::abs(GetGValue(p) - GetGValue(q)) +
             std::abs(GetBValue(p) - GetBValue(q));
    }
  // Example: a 2 x 1 pair that differs by 6 in one channel of one pixel gives 6 / (3*2) = 1.
  return sum / (3.0 * a.Width() * a.Height());
}

// Returns the bytes of bmp encoded at the given quality, as SaveToStream writes them into a memory
// stream.
std::string Encode(const TBitmap& bmp, int quality) {
  TJPEGImage jpg;
  jpg.Assign(bmp);
  jpg.SetCompressionQuality(quality);
  TMemoryStream s;
  jpg.SaveToStream(s);
  return zop_test::StreamBytes(s);
}

// A 97 x 61 smooth picture encoded at the default quality.
const std::string& SampleJpeg() {
  // A function-local static: the lambda runs on the first call only, and later calls return the
  // same bytes.
  static const std::string bytes = [] {
    TBitmap bmp(97, 61);
    zop_test::FillSmooth(bmp);
    return Encode(bmp, TJPEGImage::DefaultQuality);
  }();
  return bytes;
}

}  // namespace

TEST(Jpeg, WrittenAndReadBackStaysClose) {
  zop_test::TempDir dir;
  TBitmap source(97, 61);  // not a multiple of the 16-pixel blocks
  zop_test::FillSmooth(source);
  TJPEGImage jpg;
  // A new image starts at quality 90.
  EXPECT_EQ(jpg.CompressionQuality(), 90);
  jpg.Assign(source);
  EXPECT_EQ(jpg.Width(), 97);
  EXPECT_EQ(jpg.Height(), 61);
  jpg.SaveToFile(dir.File("a.jpg"));
  const std::string bytes = zop_test::ReadBytes(dir.File("a.jpg"));
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");

  TJPEGImage back;
  back.LoadFromFile(dir.File("a.jpg"));
  EXPECT_FALSE(back.Grayscale());
  TBitmap loaded;
  back.AssignTo(loaded);
  ASSERT_EQ(loaded.Width(), 97);
  ASSERT_EQ(loaded.Height(), 61);
  EXPECT_EQ(loaded.PixelFormat(), pf24bit);
  // A smooth picture at quality 90 must come back within 2.5 levels per channel on average.
  EXPECT_LT(MeanAbsError(source, loaded), 2.5);
  // Every decoded pixel has a zero top byte, so only the colour bytes carry data.
  for (int32_t y = 0; y < 61; ++y)
    for (int32_t x = 0; x < 97; ++x) ASSERT_EQ(loaded.ScanLine(y)[x] >> 24, 0u);
}

TEST(Jpeg, QualityTradesSizeForError) {
  TBitmap source(128, 96);
  zop_test::FillRandom(source, 9);  // noise: every quality step shows
  const std::string low = Encode(source, 20), high = Encode(source, 95);
  // Random pixels lose most under strong compression, so the quality 20 output must be less than
  // half the size of the quality 95 one.
  EXPECT_LT(low.size() * 2, high.size());

  TJPEGImage q;
  q.SetCompressionQuality(0);
  // Quality is clamped into 1..100: 0 reads back as 1 and 300 as 100.
  EXPECT_EQ(q.CompressionQuality(), 1);
  q.SetCompressionQuality(300);
  EXPECT_EQ(q.CompressionQuality(), 100);
}

TEST(Jpeg, GrayscaleFilesStayGray) {
  TBitmap source(40, 20);
  zop_test::FillSmooth(source);
  TJPEGImage jpg;
  jpg.Assign(source);
  jpg.SetGrayscale(true);
  TMemoryStream s;
  jpg.SaveToStream(s);
  // The stream is rewound so the load reads from the first saved byte.
  s.SetPosition(0);
  TJPEGImage back;
  back.LoadFromStream(s);
  EXPECT_TRUE(back.Grayscale());
  TBitmap loaded;
  back.AssignTo(loaded);
  const TColor c = loaded.ScanLine(10)[20];
  // A gray file decodes to equal red, green and blue.
  EXPECT_EQ(GetRValue(c), GetGValue(c));
  EXPECT_EQ(GetGValue(c), GetBValue(c));
}

TEST(Jpeg, ReportsProgressFromStartToEnd) {
  TBitmap source(64, 200);
  zop_test::FillSmooth(source);
  TJPEGImage jpg;
  std::vector<std::pair<TProgressStage, int>> seen;
  jpg.OnProgress = [&](void* sender, TProgressStage stage, uint8_t percent, const std::string&) {
    EXPECT_EQ(sender, &jpg);
    seen.emplace_back(stage, percent);
  };
  jpg.Assign(source);
  TMemoryStream s;
  jpg.SaveToStream(s);
  // Pass 0 checks the events of the save, then loads the same stream, so pass 1 checks the events
  // of the load.
  for (int pass = 0; pass < 2; ++pass) {
    // At least three events are needed: the start, one or more running steps and the end.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(seen.back(), std::make_pair(psEnding, 100));
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
      EXPECT_EQ(seen[i].first, psRunning);
      // Running percentages rise strictly, starting from 0.
      EXPECT_GT(seen[i].second, seen[i - 1].second);
    }
    seen.clear();
    s.SetPosition(0);
    if (pass == 0) jpg.LoadFromStream(s);
  }
}

TEST(Jpeg, HandlerExceptionsPassThroughCleanly) {
  TJPEGImage jpg;
  jpg.OnProgress = [](void*, TProgressStage stage, uint8_t, const std::string&) {
    if (stage == psRunning) throw std::runtime_error("cancelled");
  };
  TMemoryStream s;
  zop_test::SetBytes(s, SampleJpeg());
  // The handler's own exception leaves the load with its type intact, not turned into
  // EInvalidGraphic, and the image is left empty.
  EXPECT_THROW(jpg.LoadFromStream(s), std::runtime_error);
  EXPECT_TRUE(jpg.Empty());
}

TEST(Jpeg, AHandlerMayStopASaveWhoseOutputHasGrown) {
  // Noise compresses badly: the encoded data outgrows any first buffer
  // long before the handler stops the save half-way.
  TBitmap source(320, 320);
  zop_test::FillRandom(source, 7);
  TJPEGImage jpg;
  jpg.Assign(source);
  jpg.SetCompressionQuality(100);
  jpg.OnProgress = [](void*, TProgressStage stage, uint8_t percent, const std::string&) {
    // Throwing at the first running event at or past half way stops the save in the middle of
    // encoding.
    if (stage == psRunning && percent >= 50) throw std::runtime_error("cancelled");
  };
  TMemoryStream s;
  EXPECT_THROW(jpg.SaveToStream(s), std::runtime_error);
  // A cancelled save writes nothing to the target stream.
  EXPECT_EQ(s.Size(), 0);  // nothing half-written
  jpg.OnProgress = nullptr;
  // The same image, with no handler, then saves in full.
  jpg.SaveToStream(s);  // and the image still saves whole
  s.SetPosition(0);
  TJPEGImage back;
  back.LoadFromStream(s);
  EXPECT_EQ(back.Width(), 320);
}

TEST(Jpeg, EmptyPicturesAndMissingFiles) {
  TJPEGImage jpg;
  TMemoryStream s;
  // Saving an image with no pixels and loading from an empty stream are both invalid graphics,
  // while a missing file is an input/output error.
  EXPECT_THROW(jpg.SaveToStream(s), EInvalidGraphic);
  EXPECT_THROW(jpg.LoadFromStream(s), EInvalidGraphic);
  EXPECT_THROW(jpg.LoadFromFile("no-such-dir/none.jpg"), EInOutError);
}

TEST(Jpeg, DamagedFilesRaiseAndNeverCrash) {
  const std::string& bytes = SampleJpeg();
  // Truncations anywhere: headers, tables, entropy data, the final marker.
  for (size_t n = 0; n + 1 < bytes.size(); n += (n < 700 ? 1 : 17)) {
    TMemoryStream s;
    zop_test::SetBytes(s, bytes.substr(0, n));
    TJPEGImage jpg;
    EXPECT_THROW(jpg.LoadFromStream(s), EInvalidGraphic) << "cut at " << n;
    EXPECT_TRUE(jpg.Empty());
  }
  zop_test::Rng rng(21);
  int refused = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string damaged = bytes;
    // One to three bytes at random positions take random values. Some damaged files still decode,
    // and such a result may hold at most 512 pixels per byte of file.
    const int flips = 1 + static_cast<int>(rng.Next() % 3);
    for (int k = 0; k < flips; ++k) damaged[rng.Next() % damaged.size()] = static_cast<char>(rng.Next());
    TMemoryStream s;
    zop_test::SetBytes(s, damaged);
    TJPEGImage jpg;
    try {
      jpg.LoadFromStream(s);
      EXPECT_LE(int64_t{jpg.Width()} * jpg.Height(), 512 * int64_t(damaged.size()));
    } catch (const EInvalidGraphic&) {
      ++refused;
    }
  }
  // At least one of the 1500 damaged files must be refused.
  EXPECT_GT(refused, 0);
}

TEST(Jpeg, HugeDimensionsInATinyFileAreRefused) {
  std::string bytes = SampleJpeg();
  // Baseline frame header: FF C0, length, precision, height, width.
  const size_t sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  bytes[sof + 5] = '\xEA', bytes[sof + 6] = '\x60';  // height 60000
  bytes[sof + 7] = '\xEA', bytes[sof + 8] = '\x60';  // width 60000
  TMemoryStream s;
  zop_test::SetBytes(s, bytes);
  TJPEGImage jpg;
  try {
    jpg.LoadFromStream(s);
    FAIL() << "3.6 billion pixels accepted from " << bytes.size() << " bytes";
  } catch (const EInvalidGraphic& e) {
    // The load must be refused, and its message must name the declared dimensions.
    EXPECT_NE(std::string(e.what()).find("60000 x 60000"), std::string::npos) << e.what();
  }
}

TEST(Jpeg, TheBitmapKeepsItsPixelsUntilAssigned) {
  TBitmap source(16, 16);
  zop_test::FillRandom(source, 1);
  TJPEGImage jpg;
  jpg.Assign(source);
  // Changing the source after Assign must not reach the image's pixels.
  source.ScanLine(0)[0] = clRed;  // the image took a copy
  TBitmap out(3, 3);
  jpg.AssignTo(out);
  // AssignTo gives the 3 x 3 target the image's 16 x 16 size.
  EXPECT_EQ(out.Width(), 16);
  EXPECT_NE(out.ScanLine(0)[0], clRed);
}
