// The pixel limit of the map images the tool opens. The library's own
// default (3,000,000 pixels) belongs to small maps; the tool shows scans,
// so its default follows the machine (MachineSizedMapPixelLimit: a quarter
// of physical memory at 4 bytes a pixel), and `--max-pixels N` sets it for
// any command.
#pragma once

#include <cstdint>
#include <string>

#include "command.h"

namespace zopgeo_tool {

int64_t MapPixelLimit();

// Takes "--max-pixels N" out of `args` (N a positive whole number, UsageError
// otherwise) and makes it the limit of this run.
void TakeMaxPixelsOption(Args& args);

// The help line of the option, for the commands that open maps.
extern const char* const kMaxPixelsHelp;

// The library's pixel-limit message with the way out added; other messages
// unchanged.
std::string WithPixelLimitHint(const std::string& message);

// Refuses (std::runtime_error naming the file, its size and the option) an
// image of width x height over the limit.
void CheckImageWithinPixelLimit(const std::string& file, int64_t width, int64_t height);

}  // namespace zopgeo_tool
