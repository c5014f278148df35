// The frame header of a JPEG file, found by walking its markers the way
// libjpeg reads them, without decoding anything: whoever needs an image's
// size or components before (or instead of) decoding it sees what the
// decoder will see.
//
// As libjpeg does, the walk skips bytes other than 0xFF between segments
// (libjpeg warns of "extraneous data" and goes on), 0xFF fill bytes before
// a marker, and the parameterless markers RST0..7 and TEM; it refuses a
// second SOI, a scan or the end of the image before any frame, and
// markers libjpeg does not know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Zop_platform {

struct TJpegFrame {
  uint8_t Marker = 0;     // SOF0 (0xC0) .. SOF15 (0xCF)
  int Precision = 0;      // bits per sample
  int32_t Width = 0;
  int32_t Height = 0;
  int Components = 0;
  // Whether TJPEGImage decodes this kind of frame: Huffman-coded baseline,
  // extended sequential or progressive of 8-bit samples.
  bool Decodable() const { return (Marker == 0xC0 || Marker == 0xC1 || Marker == 0xC2) && Precision == 8; }
};

// The first frame header among the `size` bytes (the start of a file).
// nullopt when there is none: `failure` then says why when the bytes are
// no JPEG data libjpeg would read, and is empty when they merely end before
// the frame header.
std::optional<TJpegFrame> FindJpegFrame(const uint8_t* data, size_t size, std::string& failure);

}  // namespace Zop_platform
