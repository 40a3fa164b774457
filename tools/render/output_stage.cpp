/*
 * Applies the gain to each block's output, counts what lies beyond full scale before conversion to
 * the stored form, then feeds those same samples to the meter, file and plot; the plot also gets
 * the block's unchanged input.
 */
#include "tools/render/output_stage.h"

#include <algorithm>
#include <cmath>

void OutputStage::take(const Block& b)
{
    left_.assign(b.outLeft, b.outLeft + b.frames);
    right_.assign(b.outRight, b.outRight + b.frames);
    for (auto* channel : {&left_, &right_}) {
        for (float& v : *channel) {
            v *= gain_;
            const double a = std::fabs(static_cast<double>(v));
            clipping_.peak = std::max(clipping_.peak, a);
            if (a > 1.0)
                ++clipping_.samples;
        }
        toStoredSamples(format_, channel->data(), b.frames);
    }
    meter_.add(left_.data(), right_.data(), b.frames);
    if (sink_)
        sink_->write(left_.data(), right_.data(), b.frames);
    if (plot_)
        plot_->add({b.inLeft, b.inRight, left_.data(), right_.data(), b.frames});
}
