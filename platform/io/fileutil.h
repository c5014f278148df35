// Files by name: existence, modification time, size, renaming, deleting,
// and the pieces of a path. Both '/' and '\' separate directories in the
// path pieces, so names written on another system take apart the same way.
#pragma once

#include <cstdint>
#include <string>

#include "platform/io/datetime.h"

namespace Zop_platform {

bool FileExists(const std::string& fileName);  // a file, not a directory
bool DirectoryExists(const std::string& dirName);

// The modification time in local time; false (and `age` untouched) when the
// file does not exist.
bool FileAge(const std::string& fileName, TDateTime& age);
// Sets the modification time (local time). Raises EInOutError.
void FileSetDate(const std::string& fileName, TDateTime age);
// Size in bytes; -1 when the file does not exist.
int64_t FileSize(const std::string& fileName);

// True when renamed; an existing file of the new name is replaced.
bool RenameFile(const std::string& oldName, const std::string& newName);
// True when deleted.
bool DeleteFile(const std::string& fileName);

// Path pieces. "dir/sub\\name.ext": path "dir/sub\\", dir "dir/sub",
// name "name.ext", extension ".ext" (with its dot; empty when the name has
// none).
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileDir(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName);
// Replaces the extension (or appends `extension` when there is none).
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
bool IsPathDelimiter(char c);

// The name of an existing file that matches `fileName` without regard to
// the case of its letters, each directory level looked up in turn; '\' is
// read as a directory separator here. An exact match is preferred.
// Empty when no such file exists.
std::string FindFileIgnoringCase(const std::string& fileName);

// Local time <-> TDateTime (seconds since 1970, UTC).
TDateTime UnixTimeToDateTime(int64_t seconds, int64_t nanoseconds = 0);
int64_t DateTimeToUnixTime(TDateTime dateTime);

}  // namespace Zop_platform
