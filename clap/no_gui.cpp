// The panel's seam in builds without the panel: no gui extension, no panel.
#include "clap/plugin.h"

const void* panelExtension(const char*)
{
    return nullptr;
}

void ClapPanelDeleter::operator()(ClapPanel*) const { }
