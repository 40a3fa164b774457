// libFuzzer target: the fuzzer's bytes as a saved state of either version
// (the seeds hold one of each; scripts/fuzz gives the records' tags and the
// parameters' symbols as its dictionary). Loading either refuses them and
// leaves the engine exactly as it was, or takes them whole: then the state
// saves again, loads again to the same bytes, and the engine processes to
// finite output.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto engine = std::make_unique<Engine>();
    engine->selectProgram(3);
    const std::vector<std::uint8_t> before = engine->saveState();
    if (!engine->loadState(data, size)) {
        check(engine->saveState() == before);
        return 0;
    }
    const std::vector<std::uint8_t> saved = engine->saveState();
    auto again = std::make_unique<Engine>();
    check(again->loadState(saved.data(), saved.size()));
    check(again->saveState() == saved);

    std::vector<float> in(512, 0.5f), left(512), right(512);
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    engine->process(inputs, outputs, 512);
    for (int i = 0; i < 512; ++i)
        check(std::isfinite(left[i]) && std::isfinite(right[i]));
    return 0;
}
