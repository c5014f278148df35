/*
 * Implements TTextFile over one 64 KiB buffer used in both directions. On output, FPos counts the
 * buffered bytes and Flush hands them to the TFileHandle. On input, Fill refills the buffer once
 * FPos reaches FLen, and every reader consumes from it. FMode guards each call through
 * RequireMode. Reset, Rewrite and Append all go through OpenFor, and Reset then reads the first
 * buffer to choose the code page.
 */
#include "platform/io/textfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/io/asciirun.h"
#include "platform/io/codepage.h"
#include "platform/io/errors.h"

namespace Zop_platform {

TTextFile::TTextFile() : FBuffer(new char[kBufferSize]) {}

TTextFile::~TTextFile() {
  try {
    Close();
  } catch (...) {  // a destructor cannot report; Close() can
  }
}

void TTextFile::OpenFor(const std::string& fileName, TFileMode fileMode, TMode mode) {
  // Closing first flushes a file still open for output. Each open resets the code page to the
  // system page, which undoes an earlier SetCodePage.
  Close();
  FFile.Open(fileName, fileMode);
  FMode = mode;
  FPos = FLen = 0;
  FCodePage = SystemCodePage();
}

void TTextFile::Reset(const std::string& fileName) {
  OpenFor(fileName, fmOpenRead, tmInput);
  TakeDeclaredCodePage();
}

// Looks at the first buffer only: a byte-order mark or a declaration stands
// at the very start of the file.
void TTextFile::TakeDeclaredCodePage() {
  if (!Fill()) return;
  const std::string_view head(FBuffer.get(), FLen);
  if (head.starts_with("\xEF\xBB\xBF")) {
    // Skips the three mark bytes, so no reader sees them.
    FPos = 3;
    FCodePage = TCodePage::cpUtf8;
    return;
  }
  if (!head.starts_with("<?xml")) return;
  // Without "?>", the whole first buffer counts as the declaration.
  const std::string_view decl = head.substr(0, head.find("?>"));
  const size_t key = decl.find("encoding");
  if (key == std::string_view::npos) return;
  const size_t open = decl.find_first_of("\"'", key);
  if (open == std::string_view::npos) return;
  // The closing quote must match the opening one, so both encoding='x' and encoding="x" are read.
  const size_t close = decl.find(decl[open], open + 1);
  if (close == std::string_view::npos) return;
  if (const auto page = CodePageByName(decl.substr(open + 1, close - open - 1))) FCodePage = *page;
}

void TTextFile::Rewrite(const std::string& fileName) { OpenFor(fileName, fmCreate, tmOutput); }

void TTextFile::Append(const std::string& fileName) {
  OpenFor(fileName, fmOpenWrite, tmOutput);
  FFile.Seek(0, SEEK_END);
}

void TTextFile::Close() {
  if (FMode == tmClosed) return;
  try {
    if (FMode == tmOutput) Flush();
  } catch (...) {
    // Marked closed before the handle is closed, so a later Close or the destructor does nothing
    // more.
    FMode = tmClosed;
    try {
      FFile.Close();
    } catch (...) {  // the write error is the one to report
    }
    throw;
  }
  FMode = tmClosed;
  FFile.Close();
}

void TTextFile::RequireMode(TMode mode, const char* action) const {
  if (FMode == tmClosed) throw EInOutError(action, FFile.FileName(), EInOutError::ErrNotOpen);
  if (FMode != mode) throw EInOutError(action, FFile.FileName(), EInOutError::ErrWrongMode);
}

// ---- writing -----------------------------------------------------------------

void TTextFile::Flush() {
  RequireMode(tmOutput, "Cannot write file");
  if (FPos == 0) return;
  const size_t n = FPos;
  FPos = 0;  // a failed write drops the buffer rather than repeating it
  FFile.Write(FBuffer.get(), static_cast<int64_t>(n));
}

void TTextFile::WriteRaw(std::string_view bytes) {
  RequireMode(tmOutput, "Cannot write file");
  while (!bytes.empty()) {
    // A full buffer goes to the file first. A 100000-byte write into an empty buffer copies 65536
    // bytes, flushes, then copies 34464.
    if (FPos == kBufferSize) Flush();
    const size_t n = std::min(bytes.size(), kBufferSize - FPos);
    std::memcpy(FBuffer.get() + FPos, bytes.data(), n);
    FPos += n;
    bytes.remove_prefix(n);
  }
}

void TTextFile::WriteLnRaw(std::string_view bytes) {
  WriteRaw(bytes);
  WriteRaw("\r\n");
}

void TTextFile::Write(std::string_view utf8) { WriteRaw(Utf8ToCodePageLogged(utf8, FCodePage)); }

void TTextFile::WriteLn(std::string_view utf8) {
  // ASCII is the same in every page: most lines need no conversion.
  if (IsAscii(utf8))
    WriteLnRaw(utf8);
  else
    WriteLnRaw(Utf8ToCodePageLogged(utf8, FCodePage));
}

// ---- reading -----------------------------------------------------------------

bool TTextFile::Fill() {
  if (FPos < FLen) return true;
  FPos = 0;
  // A zero-byte read marks the end. FLen stays 0, and the next call reads from the file again
  // rather than remembering the end.
  FLen = static_cast<size_t>(FFile.Read(FBuffer.get(), kBufferSize));
  return FLen > 0;
}

bool TTextFile::Eof() {
  RequireMode(tmInput, "Cannot read file");
  // May read from the file, since the end is known only when the buffer is empty and a refill
  // returns nothing.
  return !Fill();
}

int TTextFile::PeekChar() {
  RequireMode(tmInput, "Cannot read file");
  if (!Fill()) return -1;
  return static_cast<unsigned char>(FBuffer[FPos]);
}

std::string_view TTextFile::Window() {
  RequireMode(tmInput, "Cannot read file");
  if (!Fill()) return {};
  return std::string_view(FBuffer.get() + FPos, FLen - FPos);
}

bool TTextFile::ReadChar(char& c) {
  RequireMode(tmInput, "Cannot read file");
  if (!Fill()) return false;
  c = FBuffer[FPos++];
  return true;
}

std::string TTextFile::ReadLnRaw() {
  RequireMode(tmInput, "Cannot read file");
  std::string line;
  while (Fill()) {
    const char* start = FBuffer.get() + FPos;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', FLen - FPos));
    // No LF in the buffer yet: the bytes are kept and the buffer refilled, so a line may span many
    // buffers.
    if (!lf) {
      line.append(start, FLen - FPos);
      FPos = FLen;
      continue;
    }
    line.append(start, static_cast<size_t>(lf - start));
    FPos += static_cast<size_t>(lf - start) + 1;
    // Only a CR just before the LF is dropped. The last line of a file without a final LF keeps a
    // trailing CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    break;
  }
  return line;
}

std::string TTextFile::ReadLn() { return CodePageToUtf8(ReadLnRaw(), FCodePage); }

}  // namespace Zop_platform
