// The tests' one allocation trap: counts the heap allocations and releases that
// a thread makes while it holds a Watch (malloc, calloc, realloc, the aligned
// ones, free, and operator new and delete, which go through them), and can make
// that thread's allocations fail, as when memory runs out.
//
// It replaces the allocation functions for the whole process, the loaded
// plug-in included (its references bind to the executable's definitions
// first). Only the release build links it: the sanitizers bring their own
// allocator, and there available() is false and nothing is counted.
#pragma once

namespace allocation_trap {

bool available();

// Counts of this process's watched threads since it started; an allocation
// that failed is not counted.
long allocations();
long releases();

class Watch {
public:
    // failAfter >= 0: that many allocations succeed, then failures of them
    // fail (-1: every later one), and the rest succeed.
    explicit Watch(long failAfter = -1, long failures = -1);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

}  // namespace allocation_trap
