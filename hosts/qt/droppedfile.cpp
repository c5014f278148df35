/*
 * An image is recognised by its extension alone, compared case-insensitively, so ".PNG" counts.
 * Any other file is read line by line, lowercased, looking for the root-element markers.
 */
#include "hosts/qt/droppedfile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace Zop_qt {

namespace {

// Goes through unsigned char because std::tolower is undefined for negative char values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

DroppedKind KindOfDroppedFile(const std::string& path) {
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png") return DroppedKind::Image;
  std::ifstream in(path, std::ios::binary);
  if (!in) return DroppedKind::Unknown;
  // The readers look for the root elements line by line, as here.
  bool landmarks = false;
  std::string line;
  while (std::getline(in, line)) {
    line = Lower(line);
    // Needs both strings on one line; it returns at the first such line, so this wins over a
    // landmark root found before or after.
    if (line.find("<geomap") != std::string::npos && line.find("zuridudid") != std::string::npos)
      return DroppedKind::Calibration;
    if (line.find("<gmlandmarks") != std::string::npos) landmarks = true;
  }
  // Unknown also covers unreadable files.
  return landmarks ? DroppedKind::Landmarks : DroppedKind::Unknown;
}

}  // namespace Zop_qt
