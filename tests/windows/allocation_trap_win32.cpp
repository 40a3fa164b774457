// The allocation trap on Windows. Code built by mingw calls the C library's
// allocator through each module's import table (msvcrt.dll's malloc, free and
// their kin), so a definition of malloc in the test program would not be seen:
// instead every loaded module's import table is pointed at the counting
// functions below, which forward to the C library's own. A Watch does it, so
// that a plug-in loaded before the Watch is caught too. The per-thread state
// lives in Windows' own thread slots: mingw's thread_local allocates on first
// use, which would come back here.
// windows.h first: the tool-help declarations need its types.
#include <windows.h>

#include <tlhelp32.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "tests/host/allocation_trap.h"

namespace {

using Malloc = void* (*)(size_t);
using Calloc = void* (*)(size_t, size_t);
using Realloc = void* (*)(void*, size_t);
using Free = void (*)(void*);
using AlignedMalloc = void* (*)(size_t, size_t);

template <typename Function> Function cFunction(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct CLibrary {
    HMODULE module = GetModuleHandleA("msvcrt.dll");
    Malloc malloc = cFunction<Malloc>(module, "malloc");
    Calloc calloc = cFunction<Calloc>(module, "calloc");
    Realloc realloc = cFunction<Realloc>(module, "realloc");
    Free free = cFunction<Free>(module, "free");
    AlignedMalloc alignedMalloc = cFunction<AlignedMalloc>(module, "_aligned_malloc");
    Free alignedFree = cFunction<Free>(module, "_aligned_free");
};
const CLibrary& cLibrary()
{
    static const CLibrary library;
    return library;
}

std::atomic<long> allocationCount{0};
std::atomic<long> releaseCount{0};
// Per thread: watching (0 or 1), the allocations left before they fail plus
// one (0: no limit), and how many fail then plus one (0: every one).
const DWORD watchingSlot = TlsAlloc();
const DWORD allowedSlot = TlsAlloc();
const DWORD failingSlot = TlsAlloc();

uintptr_t slot(DWORD index)
{
    return reinterpret_cast<uintptr_t>(TlsGetValue(index));
}
void setSlot(DWORD index, uintptr_t value)
{
    TlsSetValue(index, reinterpret_cast<void*>(value));
}
// n >= 0 as n + 1, -1 as 0.
uintptr_t countPlusOne(long n)
{
    return n < 0 ? 0 : static_cast<uintptr_t>(n) + 1;
}

bool watching()
{
    return TlsGetValue(watchingSlot) != nullptr;
}

// True when this allocation may go ahead; counted when it does.
bool allocating()
{
    if (!watching())
        return true;
    const uintptr_t allowedPlusOne = slot(allowedSlot);
    if (allowedPlusOne == 1) {
        const uintptr_t failingPlusOne = slot(failingSlot);
        if (failingPlusOne != 1) {
            if (failingPlusOne > 1)
                setSlot(failingSlot, failingPlusOne - 1);
            errno = ENOMEM;
            return false;
        }
        setSlot(allowedSlot, 0);
    }
    if (allowedPlusOne > 1)
        setSlot(allowedSlot, allowedPlusOne - 1);
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void released(void* block)
{
    if (block && watching())
        releaseCount.fetch_add(1, std::memory_order_relaxed);
}

void* trapMalloc(size_t size)
{
    return allocating() ? cLibrary().malloc(size) : nullptr;
}
void* trapCalloc(size_t count, size_t size)
{
    return allocating() ? cLibrary().calloc(count, size) : nullptr;
}
// A block that moves is a new one, and the old one is released.
void* trapRealloc(void* block, size_t size)
{
    if (!allocating())
        return nullptr;
    released(block);
    return cLibrary().realloc(block, size);
}
void trapFree(void* block)
{
    released(block);
    cLibrary().free(block);
}
void* trapAlignedMalloc(size_t size, size_t alignment)
{
    return allocating() ? cLibrary().alignedMalloc(size, alignment) : nullptr;
}
void trapAlignedFree(void* block)
{
    released(block);
    cLibrary().alignedFree(block);
}

// Every import-table entry of module that holds one of the C library's
// allocation functions now holds the trap's.
void patchImports(HMODULE module)
{
    const CLibrary& c = cLibrary();
    const std::pair<void*, void*> replacements[] = {
        {reinterpret_cast<void*>(c.malloc), reinterpret_cast<void*>(&trapMalloc)},
        {reinterpret_cast<void*>(c.calloc), reinterpret_cast<void*>(&trapCalloc)},
        {reinterpret_cast<void*>(c.realloc), reinterpret_cast<void*>(&trapRealloc)},
        {reinterpret_cast<void*>(c.free), reinterpret_cast<void*>(&trapFree)},
        {reinterpret_cast<void*>(c.alignedMalloc), reinterpret_cast<void*>(&trapAlignedMalloc)},
        {reinterpret_cast<void*>(c.alignedFree), reinterpret_cast<void*>(&trapAlignedFree)},
    };
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return;
    for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        for (auto* entry = reinterpret_cast<void**>(base + import->FirstThunk); *entry; ++entry) {
            for (const auto& [real, trap] : replacements) {
                if (*entry != real)
                    continue;
                DWORD old;
                VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old);
                *entry = trap;
                VirtualProtect(entry, sizeof *entry, old, &old);
            }
        }
    }
}

void patchLoadedModules()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module)) {
        // The C library's own calls stay its own.
        if (module.hModule != cLibrary().module)
            patchImports(module.hModule);
    }
    CloseHandle(snapshot);
}

}  // namespace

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
    patchLoadedModules();
    setSlot(allowedSlot, countPlusOne(failAfter));
    setSlot(failingSlot, countPlusOne(failures));
    setSlot(watchingSlot, 1);
}
Watch::~Watch()
{
    setSlot(watchingSlot, 0);
    setSlot(allowedSlot, 0);
    setSlot(failingSlot, 0);
}

}  // namespace allocation_trap
