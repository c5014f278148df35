/*
 * Builds monochrome cursor images, either from rows of text characters or from AND/XOR bit masks,
 * and keeps the screen's table that maps cursor numbers to images. Both builders go through
 * MakeImage, which checks the size and hot spot and starts every pixel transparent; the builder
 * then writes the pixels. TScreen's constructor seeds the table with name-only system images, and
 * Cursors falls back to crDefault for unknown numbers. ActiveCursor picks a number from the
 * screen-wide cursor first, then the control chain.
 */
#include "platform/controls/cursors.h"

#include <stdexcept>

#include "platform/controls/control.h"

namespace Zop_platform {

namespace {

// Pairs a platform cursor number with the name a host maps to its window system's shape; several
// numbers share one name.
struct SystemCursor {
  TCursor Id;
  const char* Name;
};

// Names as window systems commonly call these shapes.
constexpr SystemCursor kSystemCursors[] = {
    {crDefault, "default"},      {crNone, "none"},           {crArrow, "default"},
    {crCross, "crosshair"},      {crIBeam, "text"},          {crSizeNESW, "nesw-resize"},
    {crSizeNS, "ns-resize"},     {crSizeNWSE, "nwse-resize"}, {crSizeWE, "ew-resize"},
    {crUpArrow, "up-arrow"},     {crHourGlass, "wait"},      {crDrag, "copy"},
    {crNoDrop, "no-drop"},       {crHSplit, "col-resize"},   {crVSplit, "row-resize"},
    {crMultiDrag, "copy"},       {crSQLWait, "progress"},    {crNo, "not-allowed"},
    {crAppStart, "progress"},    {crHelp, "help"},           {crHandPoint, "pointer"},
    {crSizeAll, "move"},
};

// Both sides must be 1 to 256 and the hot spot must lie inside the image; a 32x32 image gets 1024
// pixels, all transparent.
HCURSOR MakeImage(int32_t w, int32_t h, int32_t hx, int32_t hy) {
  if (w <= 0 || h <= 0 || w > 256 || h > 256) throw std::invalid_argument("cursor size out of range");
  if (hx < 0 || hy < 0 || hx >= w || hy >= h) throw std::invalid_argument("cursor hot spot outside the image");
  auto img = std::make_shared<TCursorImage>();
  img->Width = w;
  img->Height = h;
  img->HotSpotX = hx;
  img->HotSpotY = hy;
  img->Pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), cpTransparent);
  return img;
}

}  // namespace

TCursorPixel TCursorImage::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return cpTransparent;
  return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
}

HCURSOR CursorFromRows(const std::vector<std::string>& Rows, int32_t HotSpotX, int32_t HotSpotY) {
  size_t width = 0;
  // The image is as wide as the longest row, so shorter rows keep their transparent tail; no rows
  // gives size 0 and MakeImage throws.
  for (const auto& r : Rows) width = std::max(width, r.size());
  HCURSOR base = MakeImage(static_cast<int32_t>(width), static_cast<int32_t>(Rows.size()), HotSpotX, HotSpotY);
  // The new image has no other holder yet, so dropping const to fill its pixels is confined to
  // this builder.
  auto img = std::const_pointer_cast<TCursorImage>(base);
  for (size_t y = 0; y < Rows.size(); ++y)
    for (size_t x = 0; x < Rows[y].size(); ++x) {
      TCursorPixel p;
      switch (Rows[y][x]) {
        case '.': case ' ': p = cpTransparent; break;
        case 'X': p = cpBlack; break;
        case 'o': p = cpWhite; break;
        case '~': p = cpInverted; break;
        default: throw std::invalid_argument(std::string("cursor row: unknown pixel character '") + Rows[y][x] + "'");
      }
      // Indexed with the padded width, not the row's own length.
      img->Pixels[y * width + x] = p;
    }
  return img;
}

HCURSOR CursorFromMasks(int32_t Width, int32_t Height, int32_t HotSpotX, int32_t HotSpotY,
                        const std::vector<uint8_t>& AndMask, const std::vector<uint8_t>& XorMask) {
  HCURSOR base = MakeImage(Width, Height, HotSpotX, HotSpotY);
  auto img = std::const_pointer_cast<TCursorImage>(base);
  // Each mask row is rounded up to whole 16-bit words and measured in bytes: Width 20 gives
  // (35/16)=2 words, so 4 bytes a row.
  const size_t stride = static_cast<size_t>((Width + 15) / 16) * 2;
  const size_t need = stride * static_cast<size_t>(Height);
  if (AndMask.size() < need || XorMask.size() < need)
    throw std::invalid_argument("cursor masks are shorter than the cursor size needs");
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      const size_t byte = static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8);
      // Most significant bit first: x = 9 reads byte 1 of the row, bit 6.
      const int bit = 7 - x % 8;
      const bool a = (AndMask[byte] >> bit) & 1;
      const bool b = (XorMask[byte] >> bit) & 1;
      // AND set keeps the screen (XOR set inverts it); AND clear paints black or, with XOR set,
      // white.
      img->Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] =
          a ? (b ? cpInverted : cpTransparent) : (b ? cpWhite : cpBlack);
    }
  return img;
}

// System cursors are stored as images with only a name, no size or pixels.
TScreen::TScreen() {
  for (const auto& c : kSystemCursors) {
    auto img = std::make_shared<TCursorImage>();
    img->SystemName = c.Name;
    FCursors[c.Id] = img;
  }
}

HCURSOR TScreen::Cursors(TCursor Index) const {
  auto it = FCursors.find(Index);
  // crDefault is seeded here, and SetCursors never erases numbers at or below zero, so this
  // fallback always finds an entry.
  if (it == FCursors.end()) it = FCursors.find(crDefault);
  return it->second;
}

void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
  // Numbers 0 and below may be replaced by a real handle, but an empty handle leaves them as they
  // are.
  if (Index <= 0) {
    if (Handle) FCursors[Index] = std::move(Handle);  // a system cursor replaced
    return;
  }
  if (Handle)
    FCursors[Index] = std::move(Handle);
  else
    FCursors.erase(Index);
}

TCursor TScreen::ActiveCursor(const TControl* Control) const {
  // A screen-wide cursor overrides every control; otherwise the nearest ancestor with a
  // non-default cursor wins.
  if (FCursor != crDefault) return FCursor;
  for (const TControl* c = Control; c; c = c->Parent())
    if (c->Cursor() != crDefault) return c->Cursor();
  return crArrow;
}

TScreen& Screen() {
  // Never destroyed: controls may ask for it while static objects go away.
  static TScreen* screen = new TScreen;
  return *screen;
}

}  // namespace Zop_platform
