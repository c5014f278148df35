// An 8-bit text file: lines of Windows-1252 bytes. Lines are written with a
// CR LF end; reading accepts lines ending in LF or CR LF (a lone CR is part
// of the line). Text passes the interface as UTF-8 (ReadLn, Write, WriteLn)
// or as the raw bytes (the *Raw members, ReadChar, PeekChar). Every failure
// raises EInOutError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

  // Writing. UTF-8 text is stored as Windows-1252 ('?' for what the code
  // page cannot hold).
  void Write(std::string_view utf8);
  void WriteLn(std::string_view utf8 = {});
  void WriteRaw(std::string_view cp1252);
  void WriteLnRaw(std::string_view cp1252);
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

 private:
  enum TMode : uint8_t { tmClosed, tmInput, tmOutput };
  static constexpr size_t kBufferSize = 64 * 1024;

  void OpenFor(const std::string& fileName, TFileMode fileMode, TMode mode);
  void RequireMode(TMode mode, const char* action) const;
  bool Fill();  // false at the end of the file

  TFileHandle FFile;
  TMode FMode = tmClosed;
  std::unique_ptr<char[]> FBuffer;
  size_t FPos = 0;  // input: next byte; output: bytes buffered
  size_t FLen = 0;  // input: bytes in the buffer
};

}  // namespace Zop_platform
