/*
 * Turns doubles into decimal text that reads back exactly, escapes text for XML, and writes whole
 * files through ReplaceFileAtomically, which hands over a temporary name to fill; the three
 * functions do not depend on each other.
 */
#include "interop/text/exchangetext.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "platform/io/atomicfile.h"
#include "platform/io/errors.h"

namespace Zop_interop {

std::string ExactNumber(double v) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  // Any to_chars error yields the text "nan" rather than a partial number.
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::string XMLEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' ? ' ' : c;
    }
  }
  return out;
}

void WriteWholeFile(const std::string& fileName, std::string_view content) {
  Zop_platform::ReplaceFileAtomically(fileName, [&](const std::string& tempName) {
    std::FILE* f = std::fopen(tempName.c_str(), "wb");
    if (!f) Zop_platform::RaiseLastOSError("Cannot create file", fileName);
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // errno is saved before fclose, which may overwrite it, so a short write reports the write's
    // own error; a failed close alone reports the close's errno.
    const int savedErrno = errno;
    if (std::fclose(f) != 0 || !written) {
      if (!written) errno = savedErrno;
      Zop_platform::RaiseLastOSError("Cannot write file", fileName);
    }
  });
}

}  // namespace Zop_interop
