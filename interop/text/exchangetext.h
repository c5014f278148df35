// Text pieces shared by the exchange files: numbers that read
// back to the same double, XML attribute escaping, and whole-file writes
// that replace an old file only once the new one is complete.
#pragma once

#include <string>
#include <string_view>

namespace Zop_interop {

// The shortest decimal text that reads back to exactly `v`, with a full
// stop whatever the locale ("0.1", "-12.5", "1e-07").
std::string ExactNumber(double v);

// `text` as XML character data or attribute value: &, <, >, " and '
// replaced by their entities. Control characters other than tab, LF and CR
// have no place in XML 1.0 and become blanks.
std::string XMLEscaped(std::string_view text);

// Writes `content` as the whole file `fileName`. An existing file is
// replaced only after the complete write; a failure raises EInOutError
// and leaves the old file whole.
void WriteWholeFile(const std::string& fileName, std::string_view content);

}  // namespace Zop_interop
