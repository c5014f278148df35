#include "platform/io/errors.h"

#include <cerrno>
#include <cstring>

namespace Zop_platform {

std::string EInOutError::Reason(int errorCode) {
  switch (errorCode) {
    case ErrReadBeyondEnd: return "read beyond end of file";
    case ErrNotOpen: return "file not open";
    case ErrInvalidArgument: return "invalid count or position";
    case ErrWrongMode: return "file not open for this operation";
    default: break;
  }
  // strerror_r comes in a GNU and an XSI flavour; strerror is enough on the
  // single user-interface thread that does all file work.
  return std::strerror(errorCode);
}

EInOutError::EInOutError(const std::string& action, const std::string& fileName, int errorCode)
    : std::runtime_error(action + " \"" + fileName + "\": " + Reason(errorCode)),
      FFileName(fileName),
      FErrorCode(errorCode) {}

void RaiseLastOSError(const std::string& action, const std::string& fileName) {
  const int code = errno != 0 ? errno : EIO;
  throw EInOutError(action, fileName, code);
}

}  // namespace Zop_platform
