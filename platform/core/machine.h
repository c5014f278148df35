// What the machine the program runs on has.
#pragma once

#include <cstdint>

namespace Zop_platform {

// The machine's physical memory in bytes; 0 when the system does not say.
int64_t PhysicalMemoryBytes();

}  // namespace Zop_platform
