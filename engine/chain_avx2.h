// The chain in AVX2, built apart with the instruction set enabled: called only
// where chainAvx2Supported says the processor and the system run it.
#pragma once

#include <cstdint>

class Engine;
struct ChainResult;
struct PieceEvents;

bool chainAvx2Supported();

// One piece's frames, with the events within it (or null).
ChainResult runChainAvx2(Engine& effect, const float* const* inputs, float* const* outputs, std::int32_t frames,
                         float wetFactor, bool adding, PieceEvents* events);
