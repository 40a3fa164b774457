/*
 * Fills in the plug-in's single CLAP descriptor from the identity macros.
 */
#include "clap/descriptor.h"

namespace {
// Hosts read the features up to the null.
const char* const kFeatures[] = {"audio-effect", "reverb", "stereo", nullptr};
}

const clap_plugin_descriptor kTarnwellDescriptor = {
    kClapVersion, kTarnwellClapId,  TARNWELL_NAME,        TARNWELL_VENDOR, TARNWELL_URL, "",
    "",           TARNWELL_VERSION, TARNWELL_DESCRIPTION, kFeatures,
};
