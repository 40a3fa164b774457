/*
 * Replaces the C allocation functions with wrappers that forward to glibc's __libc_ entry points.
 * While a Watch lives on a thread, that thread's allocations are counted and can be made to fail
 * with ENOMEM. The counters are shared by all threads and never reset, so callers compare
 * allocations() and releases() before and after a watched stretch.
 */
#include "tests/host/allocation_trap.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<long> allocationCount{0};
std::atomic<long> releaseCount{0};
thread_local bool watching = false;
thread_local long allowed = -1;  // allocations left before they fail; -1: no limit
thread_local long failing = -1;  // how many fail then; -1: every one

// True when this allocation may go ahead; counted when it does.
bool allocating()
{
    if (!watching)
        return true;
    // Example: Watch(2, 1) lets two allocations through (allowed goes 2, 1, 0), fails the third
    // (failing goes 1 to 0), then sets allowed to -1 so the fourth and later ones succeed.
    if (allowed == 0) {
        if (failing != 0) {
            if (failing > 0)
                --failing;
            errno = ENOMEM;
            return false;
        }
        allowed = -1;
    }
    // A limit of -1 is never decremented, so it never reaches zero.
    if (allowed > 0)
        --allowed;
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

}  // namespace

extern "C" {
void* malloc(size_t size)
{
    return allocating() ? __libc_malloc(size) : nullptr;
}
void* calloc(size_t count, size_t size)
{
    return allocating() ? __libc_calloc(count, size) : nullptr;
}
// A block that moves is a new one, and the old one is released.
void* realloc(void* block, size_t size)
{
    if (!allocating())
        return nullptr;
    void* moved = __libc_realloc(block, size);
    if (block && watching)
        releaseCount.fetch_add(1, std::memory_order_relaxed);
    return moved;
}
void* aligned_alloc(size_t alignment, size_t size)
{
    return allocating() ? __libc_memalign(alignment, size) : nullptr;
}
void* memalign(size_t alignment, size_t size)
{
    return allocating() ? __libc_memalign(alignment, size) : nullptr;
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    if (!allocating())
        return ENOMEM;
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
void free(void* block)
{
    // Null frees while watching are not counted, matching realloc's rule for a null block.
    if (block && watching)
        releaseCount.fetch_add(1, std::memory_order_relaxed);
    __libc_free(block);
}
}

namespace allocation_trap {

bool available()
{
    return true;
}
long allocations()
{
    return allocationCount.load();
}
long releases()
{
    return releaseCount.load();
}
Watch::Watch(long failAfter, long failures)
{
    allowed = failAfter;
    failing = failures;
    watching = true;
}
Watch::~Watch()
{
    // The limits are reset as well, so the thread's next Watch starts only from its own arguments.
    watching = false;
    allowed = -1;
    failing = -1;
}

}  // namespace allocation_trap
