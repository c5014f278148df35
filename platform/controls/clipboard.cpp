/*
 * Keeps the clipboard content as a heap copy of either a bitmap or a text. Every setter and Clear
 * drops the other format and bumps FSequence. Clipboard() returns one instance per process that is
 * never deleted.
 */
#include "platform/controls/clipboard.h"

namespace Zop_platform {

void TClipboard::Assign(const TBitmap& Source) {
  // The copy is built before FBitmap is replaced, so an exception from Assign leaves the old
  // content in place.
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(Source);
  FBitmap = std::move(copy);
  FText.reset();
  ++FSequence;
}

bool TClipboard::GetBitmap(TBitmap& Dest) const {
  if (!FBitmap) return false;
  Dest.Assign(*FBitmap);
  return true;
}

void TClipboard::SetAsText(const std::string& Text) {
  FText = std::make_unique<std::string>(Text);
  FBitmap.reset();
  ++FSequence;
}

std::string TClipboard::AsText() const { return FText ? *FText : std::string(); }

bool TClipboard::HasFormat(TClipboardFormat Format) const {
  return (Format == CF_BITMAP && FBitmap) || (Format == CF_TEXT && FText);
}

void TClipboard::Clear() {
  FBitmap.reset();
  FText.reset();
  ++FSequence;
}

TClipboard& Clipboard() {
  static TClipboard* clipboard = new TClipboard;
  return *clipboard;
}

}  // namespace Zop_platform
