// An allocator for std::vector whose storage starts on a cache line, so that a
// vector's loads of whole lines' worth never straddle two.
#pragma once

#include <cstddef>
#include <new>

template <class T> struct AlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    AlignedAllocator() = default;
    template <class U> AlignedAllocator(const AlignedAllocator<U>&) { }

    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kAlignment); }
    template <class U> bool operator==(const AlignedAllocator<U>&) const { return true; }
};
