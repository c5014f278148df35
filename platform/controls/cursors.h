// Cursors and the screen's cursor list.
//
// A cursor is known by a TCursor number. The platform's own cursors have
// numbers from 0 down to -22 (crHandPoint is -21); they are system cursors,
// known by a name (as "pointer" or "crosshair") that a host maps onto the
// cursors of its window system. Applications and modules add their own
// cursors, with positive numbers, as monochrome images with a hot spot
// (Screen().SetCursors).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zop_platform {

using TCursor = int16_t;

constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;
constexpr TCursor crSize = crSizeAll;

// A pixel of a monochrome cursor.
enum TCursorPixel : uint8_t { cpTransparent, cpBlack, cpWhite, cpInverted };

struct TCursorImage {
  std::string SystemName;  // a system cursor: its name; empty for an image
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t HotSpotX = 0;
  int32_t HotSpotY = 0;
  std::vector<TCursorPixel> Pixels;  // Width * Height, row by row from the top

  TCursorPixel Pixel(int32_t x, int32_t y) const;
};

using HCURSOR = std::shared_ptr<const TCursorImage>;

// A cursor image from rows of text, one character a pixel: '.' or ' '
// transparent, 'X' black, 'o' white, '~' inverted. Rows shorter than the
// longest are padded with transparent pixels. An unknown character or a
// hot spot outside the image raises std::invalid_argument.
HCURSOR CursorFromRows(const std::vector<std::string>& Rows, int32_t HotSpotX, int32_t HotSpotY);

// A cursor image from Windows-style masks, each row padded to whole 16-bit
// words, most significant bit first: AND 1 / XOR 0 transparent, 0/0 black,
// 0/1 white, 1/1 inverted. Masks too short for the size raise
// std::invalid_argument.
HCURSOR CursorFromMasks(int32_t Width, int32_t Height, int32_t HotSpotX, int32_t HotSpotY,
                        const std::vector<uint8_t>& AndMask, const std::vector<uint8_t>& XorMask);

class TControl;

class TScreen {
 public:
  TScreen();

  // The cursor shown over the whole application when not crDefault (an
  // hourglass during long work).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }

  // The cursor of a number; a number without cursor gives the default
  // cursor, as does assigning an empty handle to a number (which removes
  // an application's cursor; system cursors cannot be removed).
  HCURSOR Cursors(TCursor Index) const;
  void SetCursors(TCursor Index, HCURSOR Handle);
  bool HasCursor(TCursor Index) const { return FCursors.count(Index) != 0; }

  // The number to show over `Control`: the screen's cursor when set, else
  // the control's own, else its parent's, ..., else crArrow.
  TCursor ActiveCursor(const TControl* Control) const;

 private:
  TCursor FCursor = crDefault;
  std::map<TCursor, HCURSOR> FCursors;
};

TScreen& Screen();

}  // namespace Zop_platform
