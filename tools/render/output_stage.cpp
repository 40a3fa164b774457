#include "tools/render/output_stage.h"

void OutputStage::take(const Block& b)
{
    left_.assign(b.outLeft, b.outLeft + b.frames);
    right_.assign(b.outRight, b.outRight + b.frames);
    if (gain_ != 1.0f) {
        for (float& v : left_)
            v *= gain_;
        for (float& v : right_)
            v *= gain_;
    }
    meter_.add(left_.data(), right_.data(), b.frames);
    if (sink_)
        sink_->write(left_.data(), right_.data(), b.frames);
    if (plot_)
        plot_->add({b.inLeft, b.inRight, left_.data(), right_.data(), b.frames});
}
