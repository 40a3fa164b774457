// A CLAP event as the engine's: parameter values, notes and MIDI of the note
// port. Anything else (other spaces, modulation, expressions, SysEx, MIDI 2,
// unknown parameters, non-finite values, malformed events) is not the
// engine's and gives false.
#pragma once

#include <cstdint>

#include "clap/abi/events.h"
#include "engine/engine.h"

bool engineEventOf(const clap_event_header& event, std::uint32_t frame, EngineEvent& out);
// A value of the engine setting; false for anything else.
bool engineKindEventOf(const clap_event_header& event, EngineKind& kind);
