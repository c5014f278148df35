/*
 * Holds one cap on map-image size, in pixels, for the whole run. A function-local static is seeded
 * from MachineSizedMapPixelLimit on first use, and TakeMaxPixelsOption can overwrite it.
 * CheckImageWithinPixelLimit reads the value in effect when it runs, so the option must be taken
 * before any image is checked. WithPixelLimitHint adds the option's name to the library's own
 * limit message.
 */
#include "pixel_limit.h"

#include <stdexcept>

#include "cli.h"
#include "geomap/control/pixellimit.h"

namespace zopgeo_tool {

namespace {

// The static is set up on the first call, so the machine-sized default is computed at most once,
// and only when something needs it.
int64_t& Limit() {
  static int64_t limit = Zop_geomap::MachineSizedMapPixelLimit();
  return limit;
}

// WithPixelLimitHint looks for this prefix anywhere in a message to recognise the library's limit
// error.
const std::string kLimitMessageStart = "Cannot use map image, maximum of ";

}  // namespace

const char* const kMaxPixelsHelp =
    "  --max-pixels N      the largest map image to open, in pixels (default: a\n"
    "                      quarter of the machine's memory at 4 bytes a pixel)\n";

int64_t MapPixelLimit() { return Limit(); }

void TakeMaxPixelsOption(Args& args) {
  const auto text = TakeOption(args, "max-pixels");
  if (!text) return;
  std::size_t used = 0;
  long long value = 0;
  // std::stoll throws on text with no number or on an out-of-range value; both are turned into
  // used = 0 so that they give the same UsageError.
  try {
    value = std::stoll(*text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // This refuses an empty parse, trailing text ("1e6" parses only the "1", so used is 1 of 3) and
  // values of 0 or less.
  if (used == 0 || used != text->size() || value < 1)
    throw UsageError("bad --max-pixels \"" + *text + "\": expected a whole number of pixels, at least 1");
  Limit() = value;
}

// Other messages come back unchanged, so this is harmless to call on any error text.
std::string WithPixelLimitHint(const std::string& message) {
  if (message.find(kLimitMessageStart) == std::string::npos) return message;
  return message + "; --max-pixels N raises the limit";
}

void CheckImageWithinPixelLimit(const std::string& file, int64_t width, int64_t height) {
  // The product is taken in 64 bits. For example, 20000 x 15000 = 300000000 pixels, which is
  // refused when it exceeds the limit.
  if (width * height <= MapPixelLimit()) return;
  throw std::runtime_error(file + " is " + std::to_string(width) + " x " + std::to_string(height) + " = " +
                           std::to_string(width * height) + " pixels, more than the limit of " +
                           std::to_string(MapPixelLimit()) + "; --max-pixels N raises it");
}

}  // namespace zopgeo_tool
