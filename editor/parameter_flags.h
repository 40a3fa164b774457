// A flag for each parameter, set on any thread and taken all at once on the
// panel's: which values the panel must show afresh. Words of atomic bits, as
// many as kNumParams needs, so that a new parameter never outgrows it; each
// word crosses threads on its own, which a set of independent flags allows.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

#include "engine/parameters.h"

class ParameterFlags {
public:
    // Index in 0..kNumParams-1.
    void set(int index)
    {
        words[index / kWordBits].fetch_or(Word{1} << (index % kWordBits), std::memory_order_relaxed);
    }

    void setAll()
    {
        for (int w = 0; w < kWords; ++w) {
            const int bits = kNumParams - w * kWordBits;
            words[w].store(bits >= kWordBits ? ~Word{0} : (Word{1} << bits) - 1, std::memory_order_relaxed);
        }
    }

    void clear()
    {
        for (std::atomic<Word>& word : words)
            word.store(0, std::memory_order_relaxed);
    }

    // Clears every flag, calling each(index) for those that were set, lowest first.
    template <class Each> void take(Each each)
    {
        for (int w = 0; w < kWords; ++w)
            for (Word bits = words[w].exchange(0, std::memory_order_relaxed); bits != 0; bits &= bits - 1)
                each(w * kWordBits + std::countr_zero(bits));
    }

private:
    using Word = std::uint64_t;
    static constexpr int kWordBits = 64;
    static constexpr int kWords = (kNumParams + kWordBits - 1) / kWordBits;
    static_assert(std::atomic<Word>::is_always_lock_free);
    std::array<std::atomic<Word>, kWords> words{};
};
