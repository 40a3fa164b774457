// A build without the panel: hosts show their own controls.
#include "vst3/view.h"

namespace vst3 {

IPlugView* createPanelView(Controller&)
{
    return nullptr;
}

}  // namespace vst3
