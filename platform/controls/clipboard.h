// The clipboard: holds at most one bitmap and one text at a time. Putting
// something on it replaces what was there (a bitmap replaces the text too,
// and the other way round, as a new clipboard content does).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/bitmap.h"

namespace Zop_platform {

using TClipboardFormat = uint16_t;
constexpr TClipboardFormat CF_TEXT = 1, CF_BITMAP = 2;

class TClipboard {
 public:
  // A copy of `Source` (size, pixel format, pixels).
  void Assign(const TBitmap& Source);
  // Copies the bitmap on the clipboard into `Dest`; false, and `Dest`
  // unchanged, when there is none.
  bool GetBitmap(TBitmap& Dest) const;

  void SetAsText(const std::string& Text);
  // Empty when the clipboard holds no text.
  std::string AsText() const;

  bool HasFormat(TClipboardFormat Format) const;
  void Clear();
  // Grows by one with every change of the content.
  uint32_t SequenceNumber() const { return FSequence; }

 private:
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<std::string> FText;
  uint32_t FSequence = 0;
};

TClipboard& Clipboard();

}  // namespace Zop_platform
