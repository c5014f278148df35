// The system's 8-bit code page is Windows-1252. Short strings and 8-bit
// text files hold its bytes; every other interface speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace Zop_platform {

// UTF-8 -> Windows-1252. A character that Windows-1252 cannot hold, and a
// malformed UTF-8 sequence (a cut or overlong one; each of its bytes),
// become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// Windows-1252 -> UTF-8. The five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value.
std::string Cp1252ToUtf8(std::string_view cp1252);

}  // namespace Zop_platform
