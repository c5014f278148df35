// An 8-bit text file: lines of bytes in the file's code page. Lines are
// written with a CR LF end; reading accepts lines ending in LF or CR LF (a
// lone CR is part of the line). Text passes the interface as UTF-8 (ReadLn,
// Write, WriteLn) or as the raw bytes (the *Raw members, ReadChar,
// PeekChar). Every failure raises EInOutError.
//
// The code page: a file opened for writing is written in the system code
// page. A file opened for reading says its own when it starts with a UTF-8
// byte-order mark (skipped) or with an XML declaration naming a known
// encoding; otherwise it is read in the system code page.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/io/codepage.h"
#include "platform/io/filehandle.h"

namespace Zop_platform {

class TTextFile {
 public:
  TTextFile();
  ~TTextFile();  // flushes and closes quietly; call Close() to see errors
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // Opens an existing file for reading.
  void Reset(const std::string& fileName);
  // Creates the file, or empties an existing one, for writing.
  void Rewrite(const std::string& fileName);
  // Opens an existing file for writing at its end.
  void Append(const std::string& fileName);
  // Writes what is buffered and closes. Closing a closed file does nothing.
  void Close();
  bool IsOpen() const { return FFile.IsOpen(); }
  const std::string& FileName() const { return FFile.FileName(); }

  TCodePage CodePage() const { return FCodePage; }
  void SetCodePage(TCodePage page) { FCodePage = page; }

  // Writing. UTF-8 text is stored in the file's code page ('?' for what the
  // page cannot hold; such a text is logged, see TextLosses).
  void Write(std::string_view utf8);
  void WriteLn(std::string_view utf8 = {});
  void WriteRaw(std::string_view bytes);
  void WriteLnRaw(std::string_view bytes);
  // Hands the buffered bytes to the file.
  void Flush();

  // Reading. At the end of the file ReadLn gives an empty line.
  bool Eof();
  std::string ReadLn();     // as UTF-8
  std::string ReadLnRaw();  // the line's bytes
  // One byte, line ends included; false at the end of the file.
  bool ReadChar(char& c);
  // The next byte (0..255) without consuming it; -1 at the end.
  int PeekChar();
  // For scanners that read in blocks: the bytes buffered and not yet read
  // (the buffer is refilled when none are left; empty at the end of the
  // file), and reading n of them.
  std::string_view Window();
  void Consume(size_t n) { FPos += std::min(n, FLen - FPos); }

 private:
  enum TMode : uint8_t { tmClosed, tmInput, tmOutput };
  static constexpr size_t kBufferSize = 64 * 1024;

  void OpenFor(const std::string& fileName, TFileMode fileMode, TMode mode);
  void RequireMode(TMode mode, const char* action) const;
  bool Fill();  // false at the end of the file
  void TakeDeclaredCodePage();

  TFileHandle FFile;
  TMode FMode = tmClosed;
  TCodePage FCodePage = TCodePage::cp1252;
  std::unique_ptr<char[]> FBuffer;
  size_t FPos = 0;  // input: next byte; output: bytes buffered
  size_t FLen = 0;  // input: bytes in the buffer
};

}  // namespace Zop_platform
