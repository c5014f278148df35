// The map control's image files: loading an image from a file or from
// memory within the pixel limit, saving it with its calibration, renaming
// its file and resampling it with its calibration points.
//
// Every change is prepared aside (decoded, checked, resampled) and put in
// place only when nothing can fail any more, so that a refused or damaged
// image leaves the control as it was.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <utility>

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/generated.h"
#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"
#include "geomap/render/stretch.h"
#include "platform/graphics/canvas.h"
#include "platform/imagefiles/jpeg.h"
#include "platform/imagefiles/jpegframe.h"
#include "platform/imagefiles/png.h"
#include "platform/io/ascii.h"
#include "platform/io/atomicfile.h"
#include "platform/io/fileutil.h"
#include "support/filesys.h"
#include "support/stringl.h"

namespace Zop_geomap {

using Zop_platform::TBitmap;

namespace {

enum class TImageFileType { Unknown, Bmp, Jpeg, Png };

// By the extension, without regard to case.
TImageFileType ImageFileType(const std::string& fileName) {
  const std::string ext = Zop_platform::LowerCaseAscii(Zop_platform::ExtractFileExt(fileName));
  if (ext == ".bmp") return TImageFileType::Bmp;
  if (ext == ".jpg" || ext == ".jpeg") return TImageFileType::Jpeg;
  if (ext == ".png") return TImageFileType::Png;
  return TImageFileType::Unknown;
}

// The size an image file declares in its header, read without decoding
// it, so that an image over the pixel limit is refused before its pixels
// take memory. False when the header does not say (the decoder then has
// the last word).
bool DeclaredImageSize(const std::string& fileName, TImageFileType type, int64_t& width, int64_t& height) {
  std::ifstream in(fileName, std::ios::binary);
  // A JPEG frame header may follow large metadata segments.
  const size_t wanted = type == TImageFileType::Jpeg ? 256 * 1024 : 32;
  std::string head(wanted, '\0');
  in.read(head.data(), static_cast<std::streamsize>(wanted));
  head.resize(static_cast<size_t>(in.gcount()));
  const auto byte = [&head](size_t i) { return static_cast<int64_t>(static_cast<unsigned char>(head[i])); };
  const auto be16 = [&byte](size_t i) { return byte(i) << 8 | byte(i + 1); };
  const auto le32 = [&byte](size_t i) {
    return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(byte(i) | byte(i + 1) << 8 |
                                                                           byte(i + 2) << 16 | byte(i + 3) << 24)));
  };
  switch (type) {
    case TImageFileType::Png:  // signature, IHDR length and type, then width and height
      if (head.size() < 24 || head.compare(12, 4, "IHDR") != 0) return false;
      width = be16(16) << 16 | be16(18);
      height = be16(20) << 16 | be16(22);
      return true;
    case TImageFileType::Bmp:  // file header, then the info header's size and dimensions
      if (head.size() < 26 || head.compare(0, 2, "BM") != 0) return false;
      if (le32(14) == 12) {
        width = byte(18) | byte(19) << 8;
        height = byte(20) | byte(21) << 8;
      } else {
        width = std::abs(le32(18));
        height = std::abs(le32(22));  // negative for rows stored top-down
      }
      return true;
    case TImageFileType::Jpeg: {  // the segments up to the first frame header, as libjpeg walks them
      std::string failure;
      const auto frame =
          Zop_platform::FindJpegFrame(reinterpret_cast<const uint8_t*>(head.data()), head.size(), failure);
      if (!frame) return false;
      width = frame->Width;
      height = frame->Height;
      return true;
    }
    case TImageFileType::Unknown:
      break;
  }
  return false;
}

// Decodes the image file into `image`; false for a type the control does
// not read. libpng reports no progress of its own, so a PNG load reports
// its start and end.
bool DecodeImageFile(const std::string& fileName, TBitmap& image, const Zop_platform::TProgressEvent& progress) {
  switch (ImageFileType(fileName)) {
    case TImageFileType::Bmp:
      image.OnProgress = progress;
      image.LoadFromFile(fileName);
      return true;
    case TImageFileType::Jpeg:
      // Decoded straight into the map bitmap: a large map is held once.
      Zop_platform::LoadJpegIntoBitmap(fileName, image, progress, &image);
      return true;
    case TImageFileType::Png:
      if (progress) progress(&image, Zop_platform::psStarting, 0, {});
      Zop_platform::LoadBitmapFromPng(image, fileName);
      if (progress) progress(&image, Zop_platform::psEnding, 100, {});
      return true;
    case TImageFileType::Unknown:
      break;
  }
  return false;
}

// Scales every pixel coordinate of the calibration lines and points.
void ScaleCalibPixels(TCalibData& data, double factor) {
  const auto scale = [factor](int32_t& c) { c = RoundToPixelSaturated(factor * c); };
  for (int32_t i = 1; i <= std::min(data.NumCalLines, MaxCalLines); ++i) {
    TCalibLine& line = data.CalLines[i];
    for (int32_t j = 1; j <= std::min(line.NumPoints, MaxCalLinePoints); ++j) {
      scale(line.CalPoints[j].X);
      scale(line.CalPoints[j].Y);
    }
  }
  for (int32_t i = 1; i <= std::min(data.NumCalQuads, MaxCalQuads); ++i) {
    scale(data.CalQuads[i].MapX);
    scale(data.CalQuads[i].MapY);
  }
}

}  // namespace

void DEreVuv::SetMaxMapPixels(int64_t Value) {
  if (Value < 1) throw EZOPGeoMapError::ForComponent(Name(), "MaxMapPixels must be at least 1");
  FMaxMapPixels = Value;
}

void DEreVuv::CheckPixelLimit(int64_t width, int64_t height) const {
  // Sizes come from file headers: each side may be up to 2^32, so the
  // product is checked for overflow before it is compared.
  int64_t pixels = 0;
  if (width < 0 || height < 0 || __builtin_mul_overflow(width, height, &pixels) || pixels > FMaxMapPixels)
    throw EZOPGeoMapError(PixelLimitMessage(Name(), width, height, FMaxMapPixels));
}

void DEreVuv::UseMapImage(const TBitmap& Value, const std::string& name) {
  // Checked before the copy, so that a refused image costs no memory.
  CheckPixelLimit(Value.Width(), Value.Height());
  TBitmap copy;
  copy.Assign(Value);
  UseMapImage(std::move(copy), name);
}

void DEreVuv::UseMapImage(TBitmap&& Value, const std::string& name) {
  CheckPixelLimit(Value.Width(), Value.Height());
  // The render buffer keeps the size of the view (Paint grows it with the
  // control): sized like the image it would only cost memory, and a long
  // thin image would exceed the bitmap limits after the image had changed.
  FImage.SetBitmap(std::move(Value));
  FImage.SetName(name);
  FView.FTopLeft = TPoint{0, 0};
}

void DEreVuv::LoadMapImage(const std::string& Value) {
  std::string fileToLoad = Value;
  if (OnMapImageRequest) OnMapImageRequest(this, fileToLoad);
  TBitmap image;
  const bool exists = Zop_platform::FileExists(fileToLoad);
  int64_t width = 0, height = 0;
  if (exists && DeclaredImageSize(fileToLoad, ImageFileType(fileToLoad), width, height))
    CheckPixelLimit(width, height);
  if (exists && DecodeImageFile(fileToLoad, image, OnDataLoading)) {
    UseMapImage(std::move(image), Value);
  } else {
    // A missing file, or one of a type the control does not read: an
    // empty map. The bitmap and the view stay for the next image.
    FImage.Unload();
  }
}

void DEreVuv::SetMapImgName(const std::string& Value) {
  LoadMapImage(Value);
  Paint();
}

void DEreVuv::SetMapBitMap(const TBitmap& Value) {
  UseMapImage(Value, GeneratedMapMemoryName);
  Paint();
}

void DEreVuv::SaveMap(const std::string& FileName, const std::string& DataID) {
  if (FImage.Width() <= 0 || FImage.Height() <= 0)
    throw EZOPGeoMapError::ForComponent(Name(), "no map image to save");
  const bool png = ImageFileType(FileName) == TImageFileType::Png;
  const std::string base = Zop_filesys::StripExtension(FileName);
  const std::string imageName = Zop_filesys::StripPath(base) + (png ? ".png" : ".jpg");
  const std::string imagePath = Zop_platform::ExtractFilePath(FileName) + imageName;

  // The image first: a calibration file never names an image that was not
  // written.
  Zop_platform::ReplaceFileAtomically(imagePath, [&](const std::string& temp) {
    if (png) {
      if (OnDataLoading) OnDataLoading(this, Zop_platform::psStarting, 0, {});
      Zop_platform::SaveBitmapToPng(FImage.Bitmap(), temp);
      if (OnDataLoading) OnDataLoading(this, Zop_platform::psEnding, 100, {});
    } else {
      // Encoded from the map's own pixels: saving a large map takes no copy of it.
      Zop_platform::SaveBitmapToJpeg(FImage.Bitmap(), temp, Zop_platform::TJPEGImage::DefaultQuality, OnDataLoading,
                                     this);
    }
  });
  CalcExtentsAndResolution();
  TCalibData data = FCalib.CalibData();
  data.MapFName = imageName;
  SaveCalDataToXMLFile(base + ".xml", DataID, data, FCalib.CalibModel());
  FCalib.CalibData().MapFName = imageName;
  FImage.SetName(imageName);
}

bool DEreVuv::RenameMapImg(const std::string& Name) {
  const std::string oldName = FImage.Name();
  if (oldName.empty() || !Zop_platform::FileExists(oldName)) return false;
  const std::string base =
      Zop_filesys::StripExtension(Zop_filesys::StripPath(Zop_stringl::ReduceStringToFN83CompliantChars(Name)));
  if (base.empty() || base == "." || base == "..") return false;
  const std::string newName =
      Zop_platform::ExtractFilePath(oldName) + base + Zop_platform::ExtractFileExt(oldName);
  // Never replace another file (another map's image, say) or a directory.
  // An entry of any kind (also a dangling link) blocks the name; so does
  // a target that cannot be examined.
  std::error_code ec;
  if (std::filesystem::symlink_status(newName, ec).type() != std::filesystem::file_type::not_found) return false;
  if (!Zop_platform::RenameFile(oldName, newName)) return false;
  FImage.SetName(newName);
  return true;
}

void DEreVuv::ResizeMap(double Magnification) {
  const int32_t w = FImage.Width(), h = FImage.Height();
  if (w <= 0 || h <= 0) throw EZOPGeoMapError::ForComponent(Name(), "no map image to resize");
  if (!std::isfinite(Magnification) || !(Magnification > 0.0))
    throw EZOPGeoMapError::ForComponent(Name(), "the magnification of ResizeMap must be a finite positive number");
  const double newW = std::nearbyint(w * Magnification), newH = std::nearbyint(h * Magnification);
  if (newW < 1.0 || newH < 1.0)
    throw EZOPGeoMapError::ForComponent(Name(), "ResizeMap would make the map image smaller than 1 pixel");
  // Either side alone may already exceed every limit; the product is
  // formed in doubles, exact far beyond the limit.
  if (newW * newH > static_cast<double>(MaxMapPixels()))
    throw EZOPGeoMapError(PixelLimitMessage(Name(), static_cast<int64_t>(std::min(newW, 1e15)),
                                            static_cast<int64_t>(std::min(newH, 1e15)), MaxMapPixels()));
  TBitmap resized(static_cast<int32_t>(newW), static_cast<int32_t>(newH));
  StretchWith(resized.Canvas(), StretchModeFor(FStyle.FAntiAlias), 0, 0, resized.Width(), resized.Height(),
              FImage.SourceCanvas(), 0, 0, w, h);
  UseMapImage(std::move(resized), FImage.Name());
  ScaleCalibPixels(FCalib.CalibData(), Magnification);
  RefitForImage();
  Paint();
}

void DEreVuv::ResizeMap(int32_t LongerEdgeLength) {
  const int32_t longer = std::max(FImage.Width(), FImage.Height());
  if (longer <= 0) throw EZOPGeoMapError::ForComponent(Name(), "no map image to resize");
  if (LongerEdgeLength <= 0)
    throw EZOPGeoMapError::ForComponent(Name(), "the longer edge length of ResizeMap must be positive");
  ResizeMap(static_cast<double>(LongerEdgeLength) / longer);
}

void DEreVuv::RefitForImage() {
  UseImageSize();
  FCalib.RecalcCalibration();
}

}  // namespace Zop_geomap
