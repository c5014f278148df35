// Mouse buttons, the shift state of mouse events, and the event types that
// carry them.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/enumset.h"
#include "platform/core/object.h"

namespace Zop_platform {

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Keys and buttons held while a mouse event happened; ssDouble marks the
// second press of a double click.
enum TShiftStateFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TEnumSet<TShiftStateFlag>;

// The shift flag of a button (mbLeft -> ssLeft, ...).
constexpr TShiftStateFlag ButtonShiftFlag(TMouseButton b) {
  return b == mbLeft ? ssLeft : b == mbRight ? ssRight : ssMiddle;
}

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;

}  // namespace Zop_platform
