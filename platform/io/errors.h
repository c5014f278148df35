// The platform's input/output error. Every failure to open, read, write,
// seek, truncate or close a file or stream raises EInOutError; its message
// names the file and the system's reason, and ErrorCode() keeps the errno
// value (or one of the codes below when the system reported none).
#pragma once

#include <stdexcept>
#include <string>

namespace Zop_platform {

class EInOutError : public std::runtime_error {
 public:
  // Codes for failures that have no errno value of their own.
  static constexpr int ErrReadBeyondEnd = -1;   // a read asked for more than the file holds
  static constexpr int ErrNotOpen = -2;         // an operation on a closed file
  static constexpr int ErrInvalidArgument = -3; // a negative count or position
  static constexpr int ErrWrongMode = -4;       // reading a file open for writing, or the reverse

  // Message: "<action> \"<file>\": <reason>", the reason being strerror(code)
  // for errno values and a fixed text for the codes above.
  EInOutError(const std::string& action, const std::string& fileName, int errorCode);

  int ErrorCode() const { return FErrorCode; }
  const std::string& FileName() const { return FFileName; }

  // The reason text of an error code (strerror for errno values).
  static std::string Reason(int errorCode);

 private:
  std::string FFileName;
  int FErrorCode;
};

// Stream failures: a short read by ReadBuffer, a failed WriteBuffer. They are
// input/output errors, so one handler for EInOutError catches them too.
class EReadError : public EInOutError {
 public:
  using EInOutError::EInOutError;
};
class EWriteError : public EInOutError {
 public:
  using EInOutError::EInOutError;
};

// Raises EInOutError(action, fileName, errno) with the errno of the failed call.
[[noreturn]] void RaiseLastOSError(const std::string& action, const std::string& fileName);

}  // namespace Zop_platform
