// Replacing a file as a whole: the new content is written to a temporary
// file in the target's directory, which is renamed over the target only
// after the write completed. A write that fails half-way (a full disk, an
// exception of the writer) leaves the old file whole and removes the
// temporary file.
#pragma once

#include <functional>
#include <string>

namespace Zop_platform {

// Calls write(tempName) to write the new content of `fileName` into the
// (already created, empty) file `tempName`, then renames it over
// `fileName`. The temporary file lies in the same directory, so the rename
// replaces the target in one step. A new file gets the permissions a newly
// created file would get; a replaced regular file passes its permission bits
// on, and its owner and group where the process may set them (a process
// that may not keeps the file as its own, without error). An exception of `write` is passed on after the temporary
// file was removed; a failure to create, flush or rename raises
// EInOutError naming `fileName`.
void ReplaceFileAtomically(const std::string& fileName, const std::function<void(const std::string& tempName)>& write);

}  // namespace Zop_platform
