// Any bytes loaded as a BMP file: a picture or EInvalidGraphic, never a
// crash, a leak, undefined behaviour or a runaway allocation.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphicerror.h"
#include "platform/io/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Zop_platform::TMemoryStream stream;
  stream.Write(data, static_cast<int64_t>(size));
  stream.Seek(0, Zop_platform::soBeginning);
  Zop_platform::TBitmap bitmap;
  try {
    bitmap.LoadFromStream(stream);
  } catch (const Zop_platform::EInvalidGraphic&) {
  }
  return 0;
}
