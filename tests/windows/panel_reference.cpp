// Writes the Linux panel's frame, as it opens on a fresh instance at a scale,
// for the Windows panel's test to compare its window with:
//   tarnwell-panel-reference SCALE OUTPUT
// OUTPUT: "width height\n", then the frame's pixels as 32-bit little-endian
// words, row after row.
#include <cstdio>
#include <cstdlib>

#include "editor/tarnwell_editor.h"
#include "effect/panel_editor.h"
#include "effect/tarnwell.h"
#include "tests/host/test_host.h"
#include "toolkit/cframe.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const float scale = static_cast<float>(std::atof(argv[1]));
    testhost::RecordingHost host;
    Tarnwell effect(host.callback());
    testhost::dispatch(effect.getAeffect(), effVendorSpecific, vstFourCC('P', 'r', 'e', 'S'),
                       vstFourCC('A', 'e', 'C', 's'), nullptr, scale);
    if (effect.getEditor()->open(nullptr) != 1)
        return 1;
    TarnwellEditor* editor = &static_cast<PanelEditor*>(effect.getEditor())->getPanel();
    editor->idle();
    editor->idle();
    const Image& frame = editor->getFrame()->getOffscreen();
    FILE* out = std::fopen(argv[2], "wb");
    if (!out)
        return 1;
    std::fprintf(out, "%d %d\n", frame.width(), frame.height());
    std::fwrite(frame.pixels(), 4, static_cast<std::size_t>(frame.width()) * frame.height(), out);
    editor->close();
    return std::fclose(out) == 0 ? 0 : 1;
}
