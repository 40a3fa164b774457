#include "clap/descriptor.h"

#include "tarnwell_version.h"

namespace {
const char* const kFeatures[] = {"audio-effect", "reverb", "stereo", nullptr};
}

const clap_plugin_descriptor kTarnwellDescriptor = {
    kClapVersion,
    kTarnwellClapId,
    "Tarnwell",
    "Quillmoor, Inc.",
    "",
    "",
    "",
    TARNWELL_VERSION,
    "Stereo reverb with a holdable tank, filters, bit rot and pre-delay",
    kFeatures,
};
