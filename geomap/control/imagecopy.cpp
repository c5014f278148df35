// The whole map image onto the clipboard.
#include "geomap/control/erevuv.h"
#include "platform/controls/clipboard.h"

namespace Zop_geomap {

void DEreVuv::CopyEntireMapToClipboard() const {
  if (FImage.Bitmap().Empty()) return;
  Zop_platform::Clipboard().Assign(FImage.Bitmap());
}

}  // namespace Zop_geomap
