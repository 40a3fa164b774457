// The sanitizer builds' stand-in: their allocator belongs to the sanitizer.
#include "tests/host/allocation_trap.h"

namespace allocation_trap {

bool available()
{
    return false;
}
long allocations()
{
    return 0;
}
long releases()
{
    return 0;
}
Watch::Watch(long, long) { }
Watch::~Watch() { }

}  // namespace allocation_trap
