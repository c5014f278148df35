// Faces found through fontconfig and rendered through FreeType, cached per
// face and pixel size. Internal to the graphics unit; callers hold
// FontLock() while they use a FontInstance.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Zop_platform::detail {

// A rendered glyph: coverage 0..255, rows top-down; (Left, Top) is the
// offset of its top-left pixel from the pen position on the baseline, Top
// counted upwards.
struct GlyphImage {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Coverage;
};

struct FontRequest {
  std::string Name;
  int32_t EmPixels = 11;  // character height in pixels
  bool Bold = false;
  bool Italic = false;
};

class FontInstance {
 public:
  virtual ~FontInstance() = default;
  virtual int32_t Ascent() const = 0;   // pixels above the baseline
  virtual int32_t Descent() const = 0;  // pixels below it
  // Whole-pixel advance of a character along the baseline.
  virtual int32_t Advance(char32_t ch) = 0;
  // The character turned by `tenthsOfDegree` counter-clockwise.
  virtual const GlyphImage& Glyph(char32_t ch, int32_t tenthsOfDegree, bool aliased) = 0;
  virtual int32_t UnderlineOffset() const = 0;  // below the baseline, pixels
  virtual int32_t StrikeOutOffset() const = 0;  // above the baseline, pixels
  virtual int32_t LineThickness() const = 0;
};

std::mutex& FontLock();
// The instance for the request, the system's sans font standing in for an
// unknown face; nullptr only when the system has no usable font at all.
FontInstance* FindFont(const FontRequest& request);
// The font file the name resolves to (empty when none), for diagnostics.
std::string FontFileFor(const std::string& name);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace Zop_platform::detail
