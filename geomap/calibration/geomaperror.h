// EZOPGeoMapError: the exception of the map module.
//
// Messages of a component name it first: the word Component, a blank, the
// component's Name in double quotes, a colon, a blank, and the text, e.g.
//   Component "GeoMap1": insufficient memory
// Header-only, so that every part of the map module can raise it.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "support/zopbase.h"

namespace Zop_geomap {

class EZOPGeoMapError : public Zop_zopbase::EZOPError {
 public:
  explicit EZOPGeoMapError(const std::string& message) : Zop_zopbase::EZOPError(message) {}

  // The error of the component named `componentName` with `text`.
  static EZOPGeoMapError ForComponent(const std::string& componentName, const std::string& text) {
    return EZOPGeoMapError(ComponentMessage(componentName, text));
  }

  // Component "componentName": text
  static std::string ComponentMessage(const std::string& componentName, const std::string& text) {
    return Zop_platform::ComponentErrorText(componentName, text);
  }
};

// The text of an allocation that failed.
inline constexpr const char* InsufficientMemoryText = "insufficient memory";

}  // namespace Zop_geomap
