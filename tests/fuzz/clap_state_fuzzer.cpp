// libFuzzer target: the CLAP face's state extension loading the fuzzer's
// input from a host stream that hands it over in pieces of the input's own
// choosing (tests/fuzz/pieces.h). The load takes the state exactly when the
// stream gave all of it without an error or a false claim and an engine of its
// own takes those bytes; the instance then saves what that engine saves, and
// that loads again to the same bytes. A refused load leaves the instance
// saving what it saved before.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "clap/plugin.h"
#include "engine/engine.h"
#include "tests/fuzz/pieces.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const void* noExtension(const clap_host*, const char*)
{
    return nullptr;
}

void ignore(const clap_host*) { }

const clap_host kHost = {{1, 2, 0}, nullptr, "fuzz", "", "", "", noExtension, ignore, ignore, ignore};

// An initialised instance, destroyed with its scope.
struct Instance {
    Instance() : plugin(TarnwellClap::create(&kHost)) { check(plugin && plugin->init(plugin)); }
    ~Instance() { plugin->destroy(plugin); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    std::vector<std::uint8_t> save() const
    {
        std::vector<std::uint8_t> bytes;
        const clap_ostream stream = {&bytes, [](const clap_ostream* self, const void* buffer, std::uint64_t size) {
                                         auto* into = static_cast<std::vector<std::uint8_t>*>(self->ctx);
                                         const auto* from = static_cast<const std::uint8_t*>(buffer);
                                         into->insert(into->end(), from, from + size);
                                         return static_cast<std::int64_t>(size);
                                     }};
        check(kTarnwellState.save(plugin, &stream));
        return bytes;
    }

    bool load(Pieces& pieces) const
    {
        const clap_istream stream = {&pieces, [](const clap_istream* self, void* buffer, std::uint64_t size) {
                                         return static_cast<Pieces*>(self->ctx)->read(buffer, size);
                                     }};
        return kTarnwellState.load(plugin, &stream);
    }

    const clap_plugin* plugin;
};

// The bytes as one whole read.
Pieces whole(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> input{0};
    input.insert(input.end(), bytes.begin(), bytes.end());
    return Pieces(input.data(), input.size());
}

// Program 3 of a new instance: a state a refused load must not touch.
std::vector<std::uint8_t> startingState()
{
    Instance instance;
    TarnwellClap::of(instance.plugin).engine.selectProgram(3);
    return instance.save();
}

}  // namespace

// The instances and the engine live across inputs (a new engine costs more
// than a load); each input starts from a whole state, and a state loaded
// replaces all that a state holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::uint8_t> kStart = startingState();
    static Instance instance;
    static Instance again;
    static Engine engine;
    Pieces start = whole(kStart);
    check(instance.load(start));
    const std::vector<std::uint8_t> before = instance.save();
    check(before == kStart);

    Pieces pieces(data, size);
    const bool loaded = instance.load(pieces);
    const std::vector<std::uint8_t>& delivered = pieces.delivered();
    check(loaded == (!pieces.broke() && engine.loadState(delivered.data(), delivered.size())));
    if (!loaded) {
        check(instance.save() == before);
        return 0;
    }
    const std::vector<std::uint8_t> saved = instance.save();
    check(saved == engine.saveState());

    Pieces reload = whole(saved);
    check(again.load(reload));
    check(again.save() == saved);
    return 0;
}
