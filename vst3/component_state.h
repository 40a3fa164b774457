// The component's saved state: the engine's state with the bypass switch as a
// record of its own ("BYPS": 0 or 1 as a 32-bit word); none means off. The
// processor writes and reads it, and the controller reads the same stream.
// The states 2.3.0 saved still load: the engine's version-1 state, alone or
// followed by bypass as a 32-bit float, 0 or 1.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/state.h"
#include "vst3/vst3_base.h"

namespace vst3 {

std::vector<std::uint8_t> componentState(std::vector<std::uint8_t> engineState, bool bypass);
// False, and nothing written, for anything but a whole state.
bool readComponentState(const std::vector<std::uint8_t>& bytes, EngineState& state, bool& bypass);

// The stream's bytes from its position on, at most `limit` of them (so a
// longer stream reads `limit` bytes and can be told apart). Reads may deliver
// fewer bytes than asked; an error ends the stream.
std::vector<std::uint8_t> readStream(IBStream* stream, std::size_t limit);
// All of the bytes written at the stream's position; false if it takes fewer.
bool writeStream(IBStream* stream, const std::vector<std::uint8_t>& bytes);

}  // namespace vst3
