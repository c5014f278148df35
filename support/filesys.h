// File-name pieces. Both "/" and "\" separate directories.
#pragma once

#include <string>
#include <string_view>

namespace Zop_filesys {

// `fileName` without its final extension: the last "." of the file-name
// part and everything after it are removed. A dot inside a directory name
// is no extension ("a.d/file" stays); "map.tar.gz" gives "map.tar"; a name
// without a dot is returned unchanged.
std::string StripExtension(std::string_view fileName);

// `fileName` without its directory: the text after the last "/" or "\"
// ("C:\maps\vienna.bmp" and "maps/vienna.bmp" give "vienna.bmp"); a name
// ending with a separator gives the empty text.
std::string StripPath(std::string_view fileName);

}  // namespace Zop_filesys
