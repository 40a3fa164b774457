// The chain in AVX2, built apart with the instruction set enabled: called only
// where chainAvx2Supported says the processor and the system run it.
#pragma once

#include "frame/aeffect.h"

class Tarnwell;
struct ChainResult;

bool chainAvx2Supported();

// One processing call's frames.
ChainResult runChainAvx2(Tarnwell& effect, float** inputs, float** outputs, VstInt32 frames, float wetFactor,
                         bool adding);
