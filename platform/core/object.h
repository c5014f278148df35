// TObject, the root of the platform's classes, and TPersistent, the objects
// that can copy themselves from others of their kind (Assign).
//
// Event handlers receive the object that raised the event as `Sender`.
#pragma once

#include <stdexcept>
#include <string>

namespace Zop_platform {

class TObject {
 public:
  virtual ~TObject() = default;
  // The name of the object's class without namespaces ("TPanel").
  std::string ClassName() const;
};

// An assignment between objects of classes that cannot take each other's
// contents.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

class TPersistent : public TObject {
 public:
  // Copies the contents of `Source` into this object. The base version asks
  // the source to do it (Source->AssignTo(this)); a null source raises
  // EConvertError "Cannot assign a nil to a <class>".
  virtual void Assign(const TPersistent* Source);
  // Copies this object's contents into `Dest`. The base version raises
  // EConvertError "Cannot assign a <this class> to a <Dest class>".
  virtual void AssignTo(TPersistent* Dest) const;
};

}  // namespace Zop_platform
