#include "MemorySettings.h"

#include <malloc.h>

namespace pedweb::server {

void returnLargeBlocksToSystem() {
    // A fixed threshold also turns off the allocator's habit of raising it
    // after a large block is freed, which would put the next replies back
    // in the heaps. Heaps shrink once 1 MiB at their top is free.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

}  // namespace pedweb::server
