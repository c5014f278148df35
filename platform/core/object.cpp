/*
 * Gives every TObject its class name from RTTI, demangled through the C++ ABI. Gives TPersistent a
 * two-way Assign: the destination asks the source to AssignTo it, and the base versions refuse
 * with EConvertError.
 */
#include "platform/core/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Zop_platform {

std::string TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Drop the namespaces, but not "::" inside template arguments.
  const size_t templ = name.find('<');
  // Finds the last "::" before any '<', so "ns::TMap<ns::TKey>" becomes "TMap<ns::TKey>".
  const size_t cut = name.rfind("::", templ == std::string::npos ? std::string::npos : templ);
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

void TPersistent::Assign(const TPersistent* Source) {
  if (!Source) throw EConvertError("Cannot assign a nil to a " + ClassName());
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + (Dest ? Dest->ClassName() : std::string("nil")));
}

}  // namespace Zop_platform
