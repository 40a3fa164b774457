/*
 * Wraps one plug-in instance: the constructor goes through load, entry point, instantiation and
 * magic check, stopping at the first failure with its reason kept and the record null, then opens
 * the instance and switches it on. The forwarding methods call the record's function pointers and
 * need ok() first.
 */
#include "tests/host/loaded_plugin.h"

namespace testhost {

LoadedPlugin::LoadedPlugin(const std::string& path, audioMasterCallback callback) : library(path)
{
    if (!library.isLoaded()) {
        failure = library.error();
        return;
    }
    if (!library.entryPoint()) {
        failure = "no entry point";
        return;
    }
    effect = library.instantiate(callback);
    if (!effect) {
        failure = "the entry point returned null";
        return;
    }
    if (effect->magic != kEffectMagic) {
        failure = "bad magic";
        // A record with the wrong magic is never driven, so ok() reports false.
        effect = nullptr;
        return;
    }
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 0, 4096);
    dispatch(effMainsChanged, 0, 1);
}

LoadedPlugin::~LoadedPlugin()
{
    close();
}

VstIntPtr LoadedPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void LoadedPlugin::setParameter(VstInt32 index, float value)
{
    effect->setParameter(effect, index, value);
}

float LoadedPlugin::getParameter(VstInt32 index)
{
    return effect->getParameter(effect, index);
}

void LoadedPlugin::processReplacing(float** in, float** out, VstInt32 frames)
{
    effect->processReplacing(effect, in, out, frames);
}

void LoadedPlugin::process(float** in, float** out, VstInt32 frames)
{
    effect->process(effect, in, out, frames);
}

void LoadedPlugin::close()
{
    // Null after a failed construction or an earlier close, so the destructor after close() does
    // nothing.
    if (!effect)
        return;
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    effect = nullptr;
}

}  // namespace testhost
