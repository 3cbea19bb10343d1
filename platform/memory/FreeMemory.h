#pragma once

namespace orrinel::platform {

// Hands the pages the allocator holds free, in every thread's arena, back to the system. After a drain of
// thousands of files the heap is mostly free but still resident: the allocator keeps what it freed for the
// next allocation, and the memory the lanes' threads freed in their own arenas is never reused by the others.
// Takes a few milliseconds for a heap of a hundred megabytes; call it off the GUI thread.
void releaseFreeMemory();

} // namespace orrinel::platform
