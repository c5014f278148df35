#include "platform/imagefiles/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

// libjpeg's headers need stdio's FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/graphics/graphicerror.h"
#include "platform/graphics/progressreport.h"
#include "platform/io/streams.h"

namespace Zop_platform {
namespace {

// Every 8 x 8 block of the fullest component costs at least one bit of
// Huffman-coded data, so n bytes describe at most 512 n pixels.
constexpr int64_t kMaxPixelsPerByte = 512;
constexpr int64_t kMaxPixels = int64_t{1} << 28;  // as TBitmap allows
constexpr int kRowsPerBatch = 16;

// libjpeg reports errors by calling error_exit, which must not return. We
// leave with longjmp, back into the function that called setjmp; that
// function keeps every C++ object with a destructor outside its own frame
// (in the job record its caller owns), and only libjpeg's C frames lie in
// between, so nothing is skipped that needs destroying.
struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->Message);
  std::longjmp(err->Jump, 1);
}

// Warnings that mean the picture is damaged or incomplete end the decoding:
// libjpeg would go on and fill the missing part with gray.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF: case JWRN_HIT_MARKER: case JWRN_MUST_RESYNC: case JWRN_HUFF_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL: case JWRN_BOGUS_PROGRESSION: case JWRN_TOO_MUCH_DATA:
      ErrorExit(cinfo);
    default:
      ++cinfo->err->num_warnings;
  }
}

void InstallErrorManager(TJpegError& err) {
  jpeg_std_error(&err.Manager);
  err.Manager.error_exit = ErrorExit;
  err.Manager.emit_message = EmitMessage;
  err.Message[0] = '\0';
}

// ---- decoding ------------------------------------------------------------------

struct TDecodeJob {
  jpeg_decompress_struct Info;
  TJpegError Error;
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  TProgressReporter* Progress = nullptr;
  // Where the pixels go: storage for w x h pixels, rows top-down, that
  // stays the caller's. It may raise (out of memory).
  std::function<TColor*(int32_t w, int32_t h)> Allocate;
  int ScaleDenom = 1;  // 1, 2, 4 or 8: libjpeg's scaled inverse DCT
  // Results.
  std::vector<uint8_t> CmykRows;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Grayscale = false;
  std::string Failure;
};

void CmykToPixels(const uint8_t* cmyk, TColor* dst, int32_t w) {
  // Adobe writes CMYK inverted (0 = full ink), which is what libjpeg hands out.
  for (int32_t x = 0; x < w; ++x, cmyk += 4) {
    const int k = cmyk[3];
    dst[x] = RGB(static_cast<uint8_t>(cmyk[0] * k / 255), static_cast<uint8_t>(cmyk[1] * k / 255),
                 static_cast<uint8_t>(cmyk[2] * k / 255));
  }
}

// Decodes job->Data; false with job->Failure set when the data is not a
// readable JPEG. Exceptions of the progress handler pass through.
bool RunDecode(TDecodeJob* job) {
  j_decompress_ptr cinfo = &job->Info;
  std::memset(cinfo, 0, sizeof(*cinfo));
  InstallErrorManager(job->Error);
  cinfo->err = &job->Error.Manager;
  if (setjmp(job->Error.Jump)) {
    job->Failure = job->Error.Message;
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  try {
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, job->Data, static_cast<unsigned long>(job->Size));
    jpeg_read_header(cinfo, TRUE);
    const int64_t pixels = int64_t{cinfo->image_width} * cinfo->image_height;
    if (cinfo->arith_code) {
      job->Failure = "arithmetic coding is not supported";
    } else if (pixels > kMaxPixels || pixels > kMaxPixelsPerByte * static_cast<int64_t>(job->Size)) {
      job->Failure = std::to_string(cinfo->image_width) + " x " + std::to_string(cinfo->image_height) +
                     " pixels cannot be held in " + std::to_string(job->Size) + " bytes";
    }
    if (!job->Failure.empty()) {
      jpeg_destroy_decompress(cinfo);
      return false;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    job->Grayscale = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;  // RGBX bytes are a TColor with X above
    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(job->ScaleDenom);
    jpeg_start_decompress(cinfo);
    const int32_t w = static_cast<int32_t>(cinfo->output_width);
    const int32_t h = static_cast<int32_t>(cinfo->output_height);
    TColor* const out = job->Allocate(w, h);
    if (cmyk) job->CmykRows.assign(static_cast<size_t>(w) * 4 * kRowsPerBatch, 0);
    job->Progress->SetRows(h);
    job->Progress->Start();
    JSAMPROW rows[kRowsPerBatch];
    while (cinfo->output_scanline < cinfo->output_height) {
      const int32_t y0 = static_cast<int32_t>(cinfo->output_scanline);
      const int32_t batch = std::min(kRowsPerBatch, h - y0);
      for (int32_t i = 0; i < batch; ++i)
        rows[i] = cmyk ? job->CmykRows.data() + static_cast<size_t>(i) * w * 4
                       : reinterpret_cast<JSAMPROW>(out + static_cast<size_t>(y0 + i) * w);
      const auto got = static_cast<int32_t>(jpeg_read_scanlines(cinfo, rows, static_cast<JDIMENSION>(batch)));
      for (int32_t i = 0; i < got; ++i) {
        TColor* dst = out + static_cast<size_t>(y0 + i) * w;
        if (cmyk)
          CmykToPixels(job->CmykRows.data() + static_cast<size_t>(i) * w * 4, dst, w);
        else
          for (int32_t x = 0; x < w; ++x) dst[x] &= 0xFFFFFF;
      }
      job->Progress->Rows(y0 + got);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    job->Width = w;
    job->Height = h;
    return true;
  } catch (...) {
    jpeg_destroy_decompress(cinfo);
    throw;
  }
}

// ---- encoding ------------------------------------------------------------------

// Collects the compressed data in a vector that the job owns, so that
// however the encoding ends, nothing of libjpeg's allocation is left to
// free. (libjpeg's own memory destination replaces its first buffer as the
// data grows but tells the caller only at the end: an encoding that stops
// half-way would leave the caller a freed pointer.)
struct TVectorDestination {
  jpeg_destination_mgr Manager;
  std::vector<uint8_t>* Out = nullptr;
  JOCTET Buffer[64 * 1024];
};

// Appends without letting an exception into libjpeg's C frames.
bool AppendNoThrow(std::vector<uint8_t>& out, const JOCTET* bytes, size_t count) noexcept {
  try {
    out.insert(out.end(), bytes, bytes + count);
    return true;
  } catch (...) {
    return false;
  }
}

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  dest->Manager.next_output_byte = dest->Buffer;
  dest->Manager.free_in_buffer = sizeof dest->Buffer;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  if (!AppendNoThrow(*dest->Out, dest->Buffer, sizeof dest->Buffer)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  if (!AppendNoThrow(*dest->Out, dest->Buffer, sizeof dest->Buffer - dest->Manager.free_in_buffer))
    ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

struct TEncodeJob {
  jpeg_compress_struct Info;
  TJpegError Error;
  TVectorDestination Destination;
  const TColor* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int Quality = TJPEGImage::DefaultQuality;
  bool Grayscale = false;
  TProgressReporter* Progress = nullptr;
  std::vector<uint8_t> GrayRow;
  std::vector<uint8_t> Out;  // the result
  std::string Failure;
};

uint8_t Luminance(TColor c) {
  return static_cast<uint8_t>((299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c) + 500) / 1000);
}

bool RunEncode(TEncodeJob* job) {
  j_compress_ptr cinfo = &job->Info;
  std::memset(cinfo, 0, sizeof(*cinfo));
  InstallErrorManager(job->Error);
  cinfo->err = &job->Error.Manager;
  if (setjmp(job->Error.Jump)) {
    job->Failure = job->Error.Message;
    jpeg_destroy_compress(cinfo);
    return false;
  }
  try {
    jpeg_create_compress(cinfo);
    job->Destination.Manager.init_destination = InitDestination;
    job->Destination.Manager.empty_output_buffer = EmptyOutputBuffer;
    job->Destination.Manager.term_destination = TermDestination;
    job->Destination.Out = &job->Out;
    cinfo->dest = &job->Destination.Manager;
    cinfo->image_width = static_cast<JDIMENSION>(job->Width);
    cinfo->image_height = static_cast<JDIMENSION>(job->Height);
    cinfo->input_components = job->Grayscale ? 1 : 4;
    cinfo->in_color_space = job->Grayscale ? JCS_GRAYSCALE : JCS_EXT_RGBX;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job->Quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    if (job->Grayscale) job->GrayRow.assign(static_cast<size_t>(job->Width), 0);
    job->Progress->Start();
    while (cinfo->next_scanline < cinfo->image_height) {
      const int32_t y = static_cast<int32_t>(cinfo->next_scanline);
      const TColor* src = job->Pixels + static_cast<size_t>(y) * job->Width;
      JSAMPROW row;
      if (job->Grayscale) {
        for (int32_t x = 0; x < job->Width; ++x) job->GrayRow[x] = Luminance(src[x]);
        row = job->GrayRow.data();
      } else {
        // libjpeg only reads the row; its interface lacks the const.
        row = reinterpret_cast<JSAMPROW>(const_cast<TColor*>(src));
      }
      jpeg_write_scanlines(cinfo, &row, 1);
      job->Progress->Rows(y + 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
  } catch (...) {
    jpeg_destroy_compress(cinfo);
    throw;
  }
}

}  // namespace

void TJPEGImage::SetCompressionQuality(int quality) { FQuality = std::clamp(quality, 1, 100); }

namespace {

// Decodes the JPEG data into the storage `allocate` gives; returns the job
// with the size and kind of the picture.
std::unique_ptr<TDecodeJob> DecodeInto(const std::vector<uint8_t>& data, const TProgressEvent& onProgress,
                                       void* sender, int scaleDenom,
                                       std::function<TColor*(int32_t, int32_t)> allocate) {
  auto job = std::make_unique<TDecodeJob>();
  job->Data = data.data();
  job->Size = data.size();
  job->Allocate = std::move(allocate);
  job->ScaleDenom = scaleDenom;
  TProgressReporter progress(onProgress, sender, 0);  // rows: set once the header is read
  job->Progress = &progress;
  if (data.empty()) throw EInvalidGraphic("JPEG image is not valid: no data");
  if (!RunDecode(job.get())) throw EInvalidGraphic("JPEG image is not valid: " + job->Failure);
  progress.End();
  job->Progress = nullptr;
  return job;
}

std::vector<uint8_t> ReadRest(TStream& stream) {
  const int64_t size = std::max<int64_t>(stream.Size() - stream.Position(), 0);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  stream.ReadBuffer(data.data(), size);
  return data;
}

}  // namespace

void TJPEGImage::LoadFromStream(TStream& stream) {
  std::vector<TColor> pixels;
  const auto job = DecodeInto(ReadRest(stream), OnProgress, this, 1, [&pixels](int32_t w, int32_t h) {
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    return pixels.data();
  });
  FPixels.swap(pixels);
  FWidth = job->Width;
  FHeight = job->Height;
  FGrayscale = job->Grayscale;
}

void LoadJpegIntoBitmap(const std::string& fileName, TBitmap& bitmap, const TProgressEvent& onProgress,
                        void* sender, int scaleDenom) {
  if (scaleDenom != 1 && scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8)
    throw EInvalidGraphic("JPEG image: scale 1/" + std::to_string(scaleDenom) + " is not one of 1, 1/2, 1/4, 1/8");
  TFileStream file(fileName, fmOpenRead);
  const std::vector<uint8_t> data = ReadRest(file);
  DecodeInto(data, onProgress, sender, scaleDenom, [&bitmap](int32_t w, int32_t h) {
    bitmap.SetSize(0, 0);  // nothing old to keep
    bitmap.SetSize(w, h);
    bitmap.SetPixelFormat(pf24bit);
    return bitmap.Bits();
  });
}

void TJPEGImage::LoadFromFile(const std::string& fileName) {
  TMemoryStream stream;
  stream.LoadFromFile(fileName);
  LoadFromStream(stream);
}

void TJPEGImage::SaveToStream(TStream& stream) const {
  if (Empty()) throw EInvalidGraphic("JPEG image is empty: nothing to save");
  TProgressReporter progress(OnProgress, const_cast<TJPEGImage*>(this), FHeight);
  auto job = std::make_unique<TEncodeJob>();  // holds the 64 KiB output buffer
  job->Pixels = FPixels.data();
  job->Width = FWidth;
  job->Height = FHeight;
  job->Quality = FQuality;
  job->Grayscale = FGrayscale;
  job->Progress = &progress;
  if (!RunEncode(job.get())) throw EInvalidGraphic("JPEG image cannot be written: " + job->Failure);
  stream.WriteBuffer(job->Out.data(), static_cast<int64_t>(job->Out.size()));
  progress.End();
}

void SaveBitmapToJpeg(const TBitmap& bitmap, const std::string& fileName, int quality,
                      const TProgressEvent& onProgress, void* sender) {
  if (bitmap.Empty()) throw EInvalidGraphic("JPEG image is empty: nothing to save");
  TProgressReporter progress(onProgress, sender, bitmap.Height());
  auto job = std::make_unique<TEncodeJob>();
  job->Pixels = bitmap.Bits();  // read in place: libjpeg takes RGBX and ignores the top byte
  job->Width = bitmap.Width();
  job->Height = bitmap.Height();
  job->Quality = std::clamp(quality, 1, 100);
  job->Progress = &progress;
  if (!RunEncode(job.get())) throw EInvalidGraphic("JPEG image cannot be written: " + job->Failure);
  TFileStream file(fileName, fmCreate);
  file.WriteBuffer(job->Out.data(), static_cast<int64_t>(job->Out.size()));
  file.Close();
  progress.End();
}

void TJPEGImage::SaveToFile(const std::string& fileName) const {
  TMemoryStream encoded;
  SaveToStream(encoded);
  encoded.SaveToFile(fileName);
}

void TJPEGImage::Assign(const TBitmap& bitmap) {
  FWidth = bitmap.Width();
  FHeight = bitmap.Height();
  FPixels.assign(bitmap.Bits(), bitmap.Bits() + static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight));
  for (TColor& c : FPixels) c &= 0xFFFFFF;
  FGrayscale = false;
}

void TJPEGImage::AssignTo(TBitmap& bitmap) const {
  bitmap.SetSize(0, 0);  // nothing old to keep
  bitmap.SetSize(FWidth, FHeight);
  bitmap.SetPixelFormat(pf24bit);
  if (!FPixels.empty()) std::copy(FPixels.begin(), FPixels.end(), bitmap.Bits());
}

}  // namespace Zop_platform
