#include "platform/memory/FreeMemory.h"

#include <malloc.h>

namespace orrinel::platform {

void releaseFreeMemory() {
    // Zero keeps no slack at the top of the heap; the allocator grows it again as needed.
    malloc_trim(0);
}

} // namespace orrinel::platform
