/*
 * Multiplies the physical page count from sysconf by the page size in 64 bits; the result is 0
 * when either is unavailable.
 */
#include "platform/core/machine.h"

#include <unistd.h>

namespace Zop_platform {

int64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int64_t>(pages) * pageSize;
}

}  // namespace Zop_platform
