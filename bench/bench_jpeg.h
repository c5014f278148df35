// libjpeg-turbo's own encoder, as the benchmarks run it beside ours.
#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

// libjpeg's header needs stdio's FILE and size_t declared first.
#include <jpeglib.h>

namespace zop_bench {

// Writes a w x h RGB picture to `file` at `quality` with libjpeg-turbo's
// defaults (4:2:0 chroma), row by row: rowAt(y) gives row y, 3 bytes a
// pixel, as a pointer that stays valid until the next call.
template <class RowAt>
void LibjpegEncodeRows(const std::string& file, int w, int h, int quality, RowAt rowAt) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + file);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rowAt(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(f);
}

}  // namespace zop_bench
