// The module's own resources: named bitmaps and cursors that a module
// registers when it is loaded (a static registration object in its source)
// and loads by name, as a program reads resources from its executable.
// Names are matched ignoring letter case.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/controls/cursors.h"
#include "platform/graphics/bitmap.h"

namespace Zop_platform {

// A resource name that nothing registered.
class EResNotFound : public std::runtime_error {
 public:
  explicit EResNotFound(const std::string& message) : std::runtime_error(message) {}
};

// Draws the resource's picture into the bitmap handed to it (sets its size,
// pixel format and pixels).
using TBitmapResourceBuilder = std::function<void(TBitmap& Bitmap)>;

// Registering a name again replaces the earlier resource.
void RegisterBitmapResource(const std::string& Name, TBitmapResourceBuilder Builder);
void RegisterCursorResource(const std::string& Name, HCURSOR Cursor);

bool HasBitmapResource(const std::string& Name);
// Fills `Dest` from the resource; EResNotFound for an unknown name.
void LoadBitmapResource(const std::string& Name, TBitmap& Dest);
// EResNotFound for an unknown name.
HCURSOR LoadCursorResource(const std::string& Name);

// Registers a resource when the module's objects are initialised:
//   static const TBitmapResourceRegistration reg{"POINTR", DrawPointerGlyphs};
struct TBitmapResourceRegistration {
  TBitmapResourceRegistration(const std::string& Name, TBitmapResourceBuilder Builder) {
    RegisterBitmapResource(Name, std::move(Builder));
  }
};

}  // namespace Zop_platform
