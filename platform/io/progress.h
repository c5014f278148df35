// Progress reports of long loads and saves (image files): a stage, a
// percentage and an optional message, delivered synchronously to a handler
// that the caller assigns. Sender is the object that reports (a TBitmap or
// a TJPEGImage).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Zop_platform {

enum TProgressStage : uint8_t { psStarting, psRunning, psEnding };

using TProgressEvent =
    std::function<void(void* Sender, TProgressStage Stage, uint8_t PercentDone, const std::string& Msg)>;

}  // namespace Zop_platform
