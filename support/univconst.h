// Universal constants of the base package.
#pragma once

#include <limits>

namespace Zop_univconst {

// The largest finite double.
inline constexpr double uc_MaxDouble = std::numeric_limits<double>::max();

// The smallest positive double. This is the smallest subnormal value
// (about 4.94e-324), not the smallest normalised one (about 2.23e-308):
// callers use it as "anything smaller is zero", e.g. 0.1 * sqrt(uc_MinDouble)
// as a Newton step that no longer changes anything.
inline constexpr double uc_MinDouble = std::numeric_limits<double>::denorm_min();

}  // namespace Zop_univconst
