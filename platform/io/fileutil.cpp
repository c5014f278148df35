/*
 * Queries and changes files by name through POSIX stat, rename, remove and utimensat. It splits
 * paths with '/' and '\' both taken as separators, and it converts between Unix seconds and
 * TDateTime through local-time calendar fields. The queries report failure as false, -1 or an
 * empty string, and only FileSetDate raises. FindFileIgnoringCase walks a path one part at a time:
 * it takes each part as spelled when that name exists and otherwise scans the directory for a
 * match that differs only in case.
 */
#include "platform/io/fileutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/io/errors.h"
#include "platform/io/datetime.h"

namespace Zop_platform {
namespace {

constexpr double kSecondsPerDay = 86400.0;

// Finds either separator: "a/b\\c" gives 3.
size_t LastDelimiter(const std::string& s) { return s.find_last_of("/\\"); }

bool IsFileAt(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ExistsAt(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to ASCII case;
// the byte-wise smallest when several do, so the choice is reproducible.
std::string FindEntryIgnoringCase(const std::string& dir, const std::string& name) {
  // closedir runs on every return; an empty dir means the current directory.
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), &::closedir);
  if (!d) return {};
  std::string best;
  while (const dirent* e = ::readdir(d.get())) {
    if (::strcasecmp(e->d_name, name.c_str()) != 0) continue;
    // Keeping the smallest name makes the choice independent of the order readdir returns entries
    // in.
    if (best.empty() || std::string(e->d_name) < best) best = e->d_name;
  }
  return best;
}

}  // namespace

bool FileExists(const std::string& fileName) { return !fileName.empty() && IsFileAt(fileName); }

bool DirectoryExists(const std::string& dirName) {
  struct stat st {};
  return !dirName.empty() && ::stat(dirName.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TDateTime UnixTimeToDateTime(int64_t seconds, int64_t nanoseconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm {};
  double dateTime = 0.0;
  // A time localtime_r cannot convert, or one outside the years 1..9999, gives 0.0, which is 30
  // December 1899.
  if (!::localtime_r(&t, &tm) ||
      !TryEncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                    std::min(tm.tm_sec, 59), dateTime))  // a leap second counts as :59
    return 0.0;
  // The nanoseconds become a fraction of a day: 500000000 adds 0.5/86400.
  return dateTime + static_cast<double>(nanoseconds) * 1e-9 / kSecondsPerDay;
}

int64_t DateTimeToUnixTime(TDateTime dateTime) {
  int32_t y, m, d, hour, minute, second;
  // DecodeDateTime rounds to whole seconds, so the result has no fraction of a second.
  DecodeDateTime(dateTime, y, m, d, hour, minute, second);
  std::tm tm {};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // let the zone rules decide
  return static_cast<int64_t>(std::mktime(&tm));
}

bool FileAge(const std::string& fileName, TDateTime& age) {
  struct stat st {};
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  age = UnixTimeToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return true;
}

void FileSetDate(const std::string& fileName, TDateTime age) {
  timespec times[2];
  // times[0] is the access time and times[1] the modification time; both get the same whole
  // second.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(DateTimeToUnixTime(age));
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, fileName.c_str(), times, 0) != 0)
    RaiseLastOSError("Cannot set the date of file", fileName);
}

int64_t FileSize(const std::string& fileName) {
  struct stat st {};
  if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  return !oldName.empty() && !newName.empty() && std::rename(oldName.c_str(), newName.c_str()) == 0;
}

bool DeleteFile(const std::string& fileName) {
  // Checking FileExists first keeps std::remove from deleting an empty directory.
  return FileExists(fileName) && std::remove(fileName.c_str()) == 0;
}

bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

std::string ExtractFilePath(const std::string& fileName) {
  const size_t p = LastDelimiter(fileName);
  // Keeps the trailing separator: "dir/sub\\name.ext" gives "dir/sub\\".
  return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileDir(const std::string& fileName) {
  const size_t p = LastDelimiter(fileName);
  if (p == std::string::npos) return {};
  // The root keeps its delimiter: "/x" lies in "/".
  return p == 0 ? fileName.substr(0, 1) : fileName.substr(0, p);
}

std::string ExtractFileName(const std::string& fileName) {
  const size_t p = LastDelimiter(fileName);
  return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
  // Dots and separators are searched together, so a dot in a directory name does not count: in
  // "a.b/c" the last match is '/', which gives no extension.
  const size_t dot = fileName.find_last_of(".\\/");
  return dot == std::string::npos || fileName[dot] != '.' ? std::string() : fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  const size_t dot = fileName.find_last_of(".\\/");
  if (dot == std::string::npos || fileName[dot] != '.') return fileName + extension;
  return fileName.substr(0, dot) + extension;
}

std::string FindFileIgnoringCase(const std::string& fileName) {
  if (fileName.empty()) return {};
  // The name as given is tried first, then with '\' read as '/'.
  if (IsFileAt(fileName)) return fileName;
  std::string path = fileName;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (IsFileAt(path)) return path;

  // An absolute path starts from the root; a relative one starts from the current directory.
  std::string found = path[0] == '/' ? "/" : "";
  size_t start = 0;
  // `<=` lets the last part be read when the path has no trailing separator; "a/b" reads "a" and
  // then "b", and the loop stops once start passes the size.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    // Empty parts come from leading, doubled or trailing separators and are skipped.
    if (part.empty()) continue;
    const std::string exact = found + part;
    if (ExistsAt(exact)) {
      found = exact;
    } else {
      // found ends in '/' or is empty, and FindEntryIgnoringCase reads an empty name as the
      // current directory.
      const std::string entry = FindEntryIgnoringCase(found, part);
      if (entry.empty()) return {};
      found += entry;
    }
    if (end < path.size()) found += '/';
  }
  // The walk may end on a directory, which does not count as a file.
  return IsFileAt(found) ? found : std::string();
}

}  // namespace Zop_platform
