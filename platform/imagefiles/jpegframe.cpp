// Walking the markers of a JPEG file up to its frame header.
#include "platform/imagefiles/jpegframe.h"

namespace Zop_platform {

namespace {

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kTEM = 0x01;

bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Markers whose segment libjpeg reads or skips before the frame: DHT, DAC,
// DQT, DNL, DRI, APP0..15 and COM.
bool IsSegmentMarker(uint8_t m) {
  return m == 0xC4 || m == 0xCC || m == 0xDB || m == 0xDC || m == 0xDD || (m >= 0xE0 && m <= 0xEF) || m == 0xFE;
}

bool IsSkippedMarker(uint8_t m) { return m == 0xDC || (m >= 0xE0 && m <= 0xEF) || m == 0xFE; }

std::string Hex(uint8_t m) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[m >> 4] + digits[m & 15];
}

}  // namespace

std::optional<TJpegFrame> FindJpegFrame(const uint8_t* data, size_t size, std::string& failure) {
  failure.clear();
  if (size >= 1 && data[0] != 0xFF) failure = "no JPEG start of image";
  if (size >= 2 && data[1] != kSOI) failure = "no JPEG start of image";
  if (!failure.empty()) return std::nullopt;
  const auto be16 = [data](size_t i) { return int32_t{data[i]} << 8 | data[i + 1]; };
  for (size_t at = 2;;) {
    while (at < size && data[at] != 0xFF) ++at;  // extraneous data
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) return std::nullopt;
    const uint8_t marker = data[at++];
    if (marker == 0) continue;  // a stuffed zero (0xFF 0x00) is data, not a marker
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == kTEM) continue;  // RSTn and TEM stand alone
    if (marker == kSOI) {
      failure = "a second JPEG start of image";
      return std::nullopt;
    }
    if (marker == kSOS || marker == kEOI) {
      failure = "no JPEG frame header before the " + std::string(marker == kSOS ? "scan" : "end of the image");
      return std::nullopt;
    }
    if (!IsFrameMarker(marker) && !IsSegmentMarker(marker)) {
      failure = "unknown JPEG marker " + Hex(marker);
      return std::nullopt;
    }
    if (at + 2 > size) return std::nullopt;
    const int32_t length = be16(at);
    if (length < 2) {
      // libjpeg skips what is left of an application, comment or DNL
      // segment, nothing when its length is too short; it refuses the others.
      if (!IsSkippedMarker(marker)) {
        failure = "a JPEG segment of length " + std::to_string(length);
        return std::nullopt;
      }
      at += 2;
      continue;
    }
    if (IsFrameMarker(marker)) {
      if (at + 8 > size) return std::nullopt;
      TJpegFrame frame;
      frame.Marker = marker;
      frame.Precision = data[at + 2];
      frame.Height = be16(at + 3);
      frame.Width = be16(at + 5);
      frame.Components = data[at + 7];
      return frame;
    }
    at += static_cast<size_t>(length);
  }
}

}  // namespace Zop_platform
