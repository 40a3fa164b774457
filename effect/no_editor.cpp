// The editor seam for builds without a control panel.
#include "effect/editor_link.h"

AEffEditor* createTarnwellEditor(Tarnwell* /*effect*/)
{
    return nullptr;
}

void editorSetParameter(AEffEditor* /*editor*/, VstInt32 /*index*/, float /*value*/) { }
