// A value that one thread writes and others read, where a stale value is
// harmless: one atomic, loaded and stored without ordering.
#pragma once

#include <atomic>

template <class T> class Relaxed {
public:
    constexpr Relaxed(T initial = T{}) : value(initial) { }
    Relaxed(const Relaxed& other) : value(other.load()) { }
    Relaxed& operator=(const Relaxed& other)
    {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T v)
    {
        store(v);
        return *this;
    }
    operator T() const { return load(); }

    T load() const { return value.load(std::memory_order_relaxed); }
    void store(T v) { value.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
    static_assert(std::atomic<T>::is_always_lock_free);
};
