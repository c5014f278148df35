// ImageMagick as an independent encoder and decoder of image files: it
// makes the files the map control loads, and reads back the files the
// control writes. Tests that need it skip when it is not installed.
#pragma once

#include <cstdio>
#include <string>

namespace map_test {

// Runs a shell command; its standard output, or "" when it failed.
inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  return ::pclose(pipe) == 0 ? out : std::string();
}

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

inline bool HaveImageMagick() { return !RunCommand("command -v convert-im6.q16 identify-im6.q16").empty(); }

// Writes a W x H image, red with a blue right half, in the format of the
// file's extension (or of a prefix such as "BMP3:").
inline bool MakeTwoColourImage(const std::string& file, int w, int h) {
  const std::string cmd = "convert-im6.q16 -size " + std::to_string(w) + "x" + std::to_string(h) +
                          " xc:red -fill blue -draw 'rectangle " + std::to_string(w / 2) + ",0 " +
                          std::to_string(w - 1) + "," + std::to_string(h - 1) + "' " + Quoted(file) +
                          " && echo ok";
  return RunCommand(cmd) == "ok\n";
}

// "FORMAT W H" of an image file as ImageMagick reads it, e.g. "JPEG 40 20".
inline std::string Identify(const std::string& file) {
  return RunCommand("identify-im6.q16 -format '%m %w %h' " + Quoted(file));
}

// The 8-bit red, green and blue of pixel (x, y), as "r g b".
inline std::string PixelRGB(const std::string& file, int x, int y) {
  const std::string raw = RunCommand("convert-im6.q16 " + Quoted(file) + " -crop 1x1+" + std::to_string(x) + "+" +
                                     std::to_string(y) + " -depth 8 rgb:-");
  if (raw.size() != 3) return {};
  return std::to_string(static_cast<unsigned char>(raw[0])) + " " +
         std::to_string(static_cast<unsigned char>(raw[1])) + " " +
         std::to_string(static_cast<unsigned char>(raw[2]));
}

}  // namespace map_test
