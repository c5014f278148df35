// The error of an image file whose content cannot be read: a wrong
// signature, an impossible header, data that ends too early or does not
// decode. (Failures of the file itself are EInOutError.)
#pragma once

#include <stdexcept>
#include <string>

namespace Zop_platform {

class EInvalidGraphic : public std::runtime_error {
 public:
  explicit EInvalidGraphic(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Zop_platform
