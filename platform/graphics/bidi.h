// The order in which a line of text is drawn. Internal to the graphics unit.
#pragma once

#include <string>

namespace Zop_platform::detail {

// The characters of one line (logical order) in the order they are drawn
// from left to right: right-to-left runs (Hebrew, Arabic) reversed by the
// Unicode bidirectional algorithm (FriBidi), the paragraph direction taken
// from the first strong character, and Arabic letters in their joined
// presentation forms. Text without right-to-left characters comes back
// unchanged.
std::u32string VisualOrder(std::u32string logical);

}  // namespace Zop_platform::detail
