// What the host hears of the panel's gestures when it tells them late: the
// edits between two tellings folded per parameter, every gesture closed, the
// latest value told.
#include <gtest/gtest.h>

#include <string>

#include "clap/panel_edits.h"
#include "tests/clap/main_loop.h"

namespace claptest {
namespace {

constexpr std::uint16_t B = kClapEventParamGestureBegin, V = kClapEventParamValue, E = kClapEventParamGestureEnd;

// The panel's calls between tellings: b(egin), c(hange), e(nd), and | for a
// telling; what the host is told at each.
struct FoldCase {
    const char* edits;
    std::vector<std::vector<std::uint16_t>> told;
};

class PanelEditsFold : public ::testing::TestWithParam<FoldCase> { };

TEST_P(PanelEditsFold, TellsTheHost)
{
    const FoldCase& c = GetParam();
    Engine engine;
    PanelEdits edits;
    OutputEvents out;
    float value = 0.0f;
    std::vector<std::vector<std::uint16_t>> told;
    const std::string script = std::string(c.edits) + "|";
    for (char step : script) {
        switch (step) {
        case 'b':
            edits.begin(kWetLevel);
            break;
        case 'e':
            edits.end(kWetLevel);
            break;
        case 'c':
            value += 0.125f;
            engine.setParameter(kWetLevel, value);
            edits.changed(kWetLevel);
            break;
        case '|': {
            out.clear();
            edits.tell(out.list(), engine);
            told.emplace_back();
            for (const PushedEvent& event : parameterEventsOf(out)) {
                EXPECT_EQ(event.id, static_cast<clap_id>(kWetLevel));
                EXPECT_EQ(event.flags, kClapEventIsLive);
                if (event.type == V) {
                    EXPECT_EQ(event.value, value) << "not the latest value";
                }
                told.back().push_back(event.type);
            }
            break;
        }
        }
    }
    EXPECT_EQ(told, c.told) << c.edits;
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelEditsFold,
                         ::testing::Values(FoldCase{"", {{}}}, FoldCase{"bce", {{B, V, E}}}, FoldCase{"c", {{V}}},
                                           FoldCase{"bc|c|e", {{B, V}, {V}, {E}}}, FoldCase{"b|e", {{B}, {E}}},
                                           FoldCase{"bcecbce", {{B, V, E}}},  // gestures in between become one
                                           FoldCase{"bc|ebc", {{B, V}, {V, E, B, V}}},  // one ends, the next stays open
                                           FoldCase{"bc|ebce", {{B, V}, {V, E, B, V, E}}},
                                           FoldCase{"bce||", {{B, V, E}, {}, {}}}));

TEST(PanelEdits, UnknownParametersAndMissingListsAreIgnored)
{
    Engine engine;
    PanelEdits edits;
    for (int index : {-1, static_cast<int>(kNumParams), 1000}) {
        edits.begin(index);
        edits.changed(index);
        edits.end(index);
    }
    OutputEvents out;
    edits.tell(out.list(), engine);
    EXPECT_EQ(out.size(), 0u);
    // Without a list the edits wait for the next telling.
    edits.changed(kDryLevel);
    edits.tell(nullptr, engine);
    edits.tell(out.list(), engine);
    EXPECT_EQ(parameterEventsOf(out),
              (std::vector<PushedEvent>{{V, kDryLevel, engine.getParameter(kDryLevel), kClapEventIsLive}}));
}

}  // namespace
}  // namespace claptest
