// TObject: the common root of the platform's classes. Event handlers
// receive the object that raised the event as `Sender`.
#pragma once

namespace Zop_platform {

class TObject {
 public:
  virtual ~TObject() = default;
};

}  // namespace Zop_platform
