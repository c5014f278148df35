// Faces found through fontconfig and rendered through FreeType, cached per
// face and pixel size. Internal to the graphics unit; callers hold
// FontLock() while they use a FontInstance.
#pragma once

#include <cstddef>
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
  // Bytes of glyph images held by this instance's cache.
  virtual size_t CachedGlyphBytes() const = 0;
};

// Bounds of the caches: glyph images per instance (the cache of an instance
// restarts when a new glyph would pass the bound), and live instances (all
// are dropped when a new one would pass it; faces stay open). A pointer
// from FindFont is therefore valid only until the next FindFont call.
constexpr size_t kMaxGlyphBytesPerInstance = size_t{2} << 20;
constexpr size_t kMaxGlyphsPerInstance = 8192;
constexpr size_t kMaxFontInstances = 32;

struct FontCacheUsage {
  size_t Instances = 0;
  size_t GlyphBytes = 0;
};
// What the caches hold now, for diagnostics and tests.
FontCacheUsage CurrentFontCacheUsage();

std::mutex& FontLock();
// The instance for the request, the system's sans font standing in for an
// unknown face; nullptr only when the system has no usable font at all.
FontInstance* FindFont(const FontRequest& request);
// The font file the name resolves to (empty when none), for diagnostics.
std::string FontFileFor(const std::string& name);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace Zop_platform::detail
