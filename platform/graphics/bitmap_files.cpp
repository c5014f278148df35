// The file and stream members of TBitmap: BMP through our own codec.
#include <utility>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/bmpcodec.h"
#include "platform/io/streams.h"

namespace Zop_platform {

void TBitmap::LoadFromStream(TStream& stream) {
  // Decode aside, so a damaged file leaves this bitmap as it was.
  TBitmap loaded;
  ReadBmp(stream, loaded, OnProgress, this);
  FPixels.swap(loaded.FPixels);
  FWidth = loaded.FWidth;
  FHeight = loaded.FHeight;
  FPixelFormat = loaded.FPixelFormat;
}

void TBitmap::LoadFromFile(const std::string& fileName) {
  // Read from the file as the rows are decoded: a large bitmap file is
  // never held in memory beside its pixels.
  TFileStream stream(fileName, fmOpenRead);
  LoadFromStream(stream);
}

void TBitmap::SaveToStream(TStream& stream) const {
  WriteBmp(*this, stream, OnProgress, const_cast<TBitmap*>(this));
}

void TBitmap::SaveToFile(const std::string& fileName) const {
  // Encoded in memory first: a failure to encode leaves no partial file.
  TMemoryStream encoded;
  SaveToStream(encoded);
  encoded.SaveToFile(fileName);
}

}  // namespace Zop_platform
