// The one message between the processor and its controller: where the
// processor's engine is, so that the panel can show its read-outs. Both live
// in one process (the processor is not marked distributable).
#pragma once

#include "vst3/vst3_edit.h"

class Engine;

namespace vst3 {

// Made through the host, as the format asks; false where the host makes no
// messages or the peer refuses it.
bool sendEngine(FUnknown* hostContext, IConnectionPoint* peer, Engine* engine);
// The engine a message names; null for any other message.
Engine* engineOf(IMessage* message);

}  // namespace vst3
