// libFuzzer target: the VST 3 processor's component state (the engine's
// state with its bypass and engine records, or 2.3.0's layout with bypass as
// a float) set from a host stream that hands the fuzzer's input over in pieces
// of the input's own choosing (tests/fuzz/pieces.h; an error ends the stream).
// setState takes the state exactly when readComponentState takes the bytes
// delivered. The component state of what was read reads back to the same
// engine state, engine and bypass; the processor saves what an engine of its
// own saves after loading it, with the bypass read, and that loads again into
// another processor to the same bytes. A refused state leaves the processor
// saving what it saved before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "tests/fuzz/pieces.h"
#include "vst3/component_state.h"
#include "vst3/object.h"
#include "vst3/processor.h"

namespace {

using namespace vst3;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The host's stream: reads from the pieces, writes appended.
class Stream final : public Object<Stream, IBStream> {
public:
    explicit Stream(Pieces& from) : pieces(&from) { }
    Stream() = default;

    std::vector<std::uint8_t> written;

    tresult VST3_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const std::int64_t got =
            pieces && numBytes >= 0 ? pieces->read(buffer, static_cast<std::uint64_t>(numBytes)) : Pieces::kError;
        if (numBytesRead)
            *numBytesRead = got < 0 ? 0 : static_cast<int32>(got);
        return got < 0 ? kResultFalse : kResultOk;
    }

    tresult VST3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* from = static_cast<const std::uint8_t*>(buffer);
        written.insert(written.end(), from, from + numBytes);
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult VST3_API seek(int64, int32, int64*) override { return kNotImplemented; }
    tresult VST3_API tell(int64*) override { return kNotImplemented; }

private:
    Pieces* pieces = nullptr;
};

// A processor released with its scope.
struct Component {
    Component() : processor(new Processor) { check(processor->ready()); }
    ~Component() { processor->release(); }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    bool set(Pieces& pieces) const
    {
        Stream stream(pieces);
        return processor->setState(&stream) == kResultOk;
    }

    bool set(const std::vector<std::uint8_t>& bytes) const
    {
        std::vector<std::uint8_t> input{0};  // no schedule: whole reads
        input.insert(input.end(), bytes.begin(), bytes.end());
        Pieces pieces(input.data(), input.size());
        return set(pieces);
    }

    std::vector<std::uint8_t> get() const
    {
        Stream stream;
        check(processor->getState(&stream) == kResultOk);
        return stream.written;
    }

    Processor* processor;
};

bool sameState(const EngineState& a, const EngineState& b)
{
    if (a.program != b.program || a.engine != b.engine)
        return false;
    for (int p = 0; p < kNumPrograms; ++p) {
        if (std::strncmp(a.programs[p].name, b.programs[p].name, kProgramNameSize) != 0)
            return false;
        for (int i = 0; i < kNumParams; ++i)
            if (a.programs[p].values[i] != b.programs[p].values[i])
                return false;
    }
    for (int i = 0; i < kNumParams; ++i)
        if (a.values[i] != b.values[i])
            return false;
    return true;
}

// Program 3, bypassed: a state a refused load must not touch.
std::vector<std::uint8_t> startingState()
{
    Engine engine;
    engine.selectProgram(3);
    return componentState(engine.saveState(), true);
}

}  // namespace

// The processors and the engine live across inputs (a new engine costs more
// than a load); each input starts from a whole state, and a state loaded
// replaces all that a state holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::uint8_t> kStart = startingState();
    static Component component;
    static Component again;
    static Engine engine;
    check(component.set(kStart));
    const std::vector<std::uint8_t> before = component.get();
    check(before == kStart);

    Pieces pieces(data, size);
    const bool loaded = component.set(pieces);
    EngineState read;
    bool bypass = false;
    check(loaded == readComponentState(pieces.delivered(), read, bypass));
    if (!loaded) {
        check(component.get() == before);
        return 0;
    }
    EngineState reread;
    bool rebypass = !bypass;
    check(readComponentState(componentState(writeState(read), bypass), reread, rebypass));
    check(sameState(reread, read) && rebypass == bypass);

    const std::vector<std::uint8_t> saved = component.get();
    engine.loadState(read);
    check(saved == componentState(engine.saveState(), bypass));
    check(again.set(saved));
    check(again.get() == saved);
    return 0;
}
