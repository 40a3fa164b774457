/*
 * Hands the processor's engine address to its controller inside a message that the host creates,
 * and reads it back on the controller's side. sendEngine gets the host application from the
 * context, has it make an IMessage, tags the message with a fixed ID and stores the pointer as a
 * 64-bit integer attribute before notifying the peer. engineOf returns the pointer only when both
 * the ID and the attribute match.
 */
#include "vst3/engine_message.h"

#include <cstdint>
#include <cstring>

#include "vst3/object.h"

namespace vst3 {

namespace {
constexpr const char* kMessageId = "Tarnwell engine";
constexpr const char* kAttribute = "engine";
}  // namespace

bool sendEngine(FUnknown* hostContext, IConnectionPoint* peer, Engine* engine)
{
    IHostApplication* host = queryAs<IHostApplication>(hostContext);
    if (!host || !peer) {
        // The query added a reference, so it must be dropped even when only the peer is missing.
        if (host)
            host->release();
        return false;
    }
    TUID iid;
    std::memcpy(iid, IMessage::kIid.bytes, sizeof iid);
    void* made = nullptr;
    const bool created = host->createInstance(iid, iid, &made) == kResultOk && made;
    host->release();
    if (!created)
        return false;
    auto* message = static_cast<IMessage*>(made);
    bool sent = false;
    message->setMessageID(kMessageId);
    if (IAttributeList* attributes = message->getAttributes()) {
        // The integer is only an address, meaningful only while both sides share this process.
        attributes->setInt(kAttribute, static_cast<int64>(reinterpret_cast<std::intptr_t>(engine)));
        sent = peer->notify(message) == kResultOk;
    }
    // Released whether or not notify succeeded.
    message->release();
    return sent;
}

Engine* engineOf(IMessage* message)
{
    if (!message)
        return nullptr;
    const char* id = message->getMessageID();
    IAttributeList* attributes = message->getAttributes();
    int64 address = 0;
    if (!id || std::strcmp(id, kMessageId) != 0 || !attributes || attributes->getInt(kAttribute, address) != kResultOk)
        return nullptr;
    return reinterpret_cast<Engine*>(static_cast<std::intptr_t>(address));
}

}  // namespace vst3
