#include "support/filesys.h"

namespace Zop_filesys {

namespace {

// Index just after the last directory separator, 0 when there is none.
size_t NameStart(std::string_view fileName) {
  const size_t sep = fileName.find_last_of("/\\");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

}  // namespace

std::string StripExtension(std::string_view fileName) {
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string_view::npos || dot < NameStart(fileName)) return std::string(fileName);
  return std::string(fileName.substr(0, dot));
}

std::string StripPath(std::string_view fileName) { return std::string(fileName.substr(NameStart(fileName))); }

}  // namespace Zop_filesys
