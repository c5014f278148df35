// libFuzzer target: arbitrary bytes as a map image file (.bmp, .jpg or
// .png by its first bytes), loaded by the map control and read by the
// image layout reader of the GDAL exports. Whatever the file, the control
// shows it or raises; an image the control shows has the size the layout
// reader finds (the two read the same headers alike). The control checks a
// header's size against its pixel limit before decoding, so sizes of any
// 32 bits come through here.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geomap/calibration/geomaperror.h"
#include "geomap/control/erevuv.h"
#include "interop/calibration/imagelayout.h"
#include "platform/controls/application.h"
#include "platform/graphics/graphicerror.h"
#include "platform/io/errors.h"

namespace {

// Files of this process, alone in their directory.
std::string TempFile(const char* name) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/mapimage_fuzz_XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    return std::string(pattern);
  }();
  return dir + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char* name = data[0] == 'B' ? "input.bmp" : data[0] == 0xFF ? "input.jpg" : "input.png";
  const std::string file = TempFile(name);
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  Zop_geomap::DEreVuv map(nullptr);
  try {
    map.SetMapImgName(file);
  } catch (const Zop_geomap::EZOPGeoMapError&) {
  } catch (const Zop_platform::EInvalidGraphic&) {
  } catch (const Zop_platform::EInOutError&) {
  }
  Zop_platform::Application().ClearMessages();
  if (map.MapImgWidth() > 0) {
    Zop_interop::TImageLayout layout;
    try {
      layout = Zop_interop::ReadImageLayout(file);
    } catch (const Zop_geomap::EZOPGeoMapError& e) {
      // The control shows what the layout reader refuses; only CMYK JPEG
      // images, which a GDAL export does not take, may differ so.
      if (std::string(e.what()).find(" colour components; only grey and RGB") == std::string::npos) std::abort();
      return 0;
    }
    if (layout.Width != map.MapImgWidth() || layout.Height != map.MapImgHeight()) std::abort();
  }
  std::remove(file.c_str());
  return 0;
}
