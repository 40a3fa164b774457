// The panel as an LV2 X11 UI: the effect's own editor, embedded in the host's
// window (ui:parent), driven by the host's idle calls (ui:idleInterface) and
// fed by port events. Opening it writes no port.
#include <cstdint>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "editor/panel_host.h"
#include "editor/tarnwell_editor.h"
#include "lv2/ports.h"
#include "toolkit/cframe.h"
#include "toolkit/platform_window.h"

namespace {

// The panel's host in an LV2 host: the values the host's port events bring,
// and the user's changes written back through the host's write function. It
// never reaches the DSP instance, so a host may run the panel in another
// process.
class PortPanelHost : public PanelHost {
public:
    PortPanelHost(LV2UI_Write_Function write, LV2UI_Controller controller) : write(write), controller(controller)
    {
        // The port defaults, until the host reports the ports.
        for (int index = 0; index < kNumParams; ++index)
            values[index] = defaultValue(index);
    }

    void attach(TarnwellEditor* panel) { editor = panel; }

    // A control port's value, or a read-out's, as the host reports it.
    void portEvent(std::uint32_t port, float value)
    {
        if (port < static_cast<std::uint32_t>(kNumParams)) {
            const auto index = static_cast<int>(port);
            // The host's echo of a value the panel wrote keeps the panel's value.
            if (unitsOf(index, values[index]) != value) {
                values[index] = valueOfUnits(index, value);
                editor->setParameter(index, values[index]);
            }
        } else if (port >= kInputPeakL && port < kInputPeakL + kNumReadouts) {
            readouts[port - kInputPeakL] = value;
        }
    }

    float getParameter(int index) override { return isParameter(index) ? values[index] : 0.0f; }

    // Stored, and written to the port in its units.
    void setParameter(int index, float value) override
    {
        if (!isParameter(index))
            return;
        values[index] = value;
        editor->setParameter(index, value);
        const float portValue = unitsOf(index, value);
        write(controller, static_cast<std::uint32_t>(index), sizeof portValue, 0, &portValue);
    }

    // LV2 has no gestures for port writes.
    void beginEdit(int) override { }
    void endEdit(int) override { }

    Readout readout() override
    {
        const auto at = [this](std::uint32_t port) { return readouts[port - kInputPeakL]; };
        return {{at(kInputPeakL), at(kInputPeakR)},
                {at(kDryPeakL), at(kDryPeakR)},
                {at(kWetPeakL), at(kWetPeakR)},
                at(kMidiActivity) != 0.0f};
    }

private:
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    TarnwellEditor* editor = nullptr;
    float values[kNumParams];
    // By port, from the first read-out port on.
    float readouts[kNumReadouts] = {};
};

struct Panel {
    PortPanelHost host;
    TarnwellEditor editor;

    Panel(LV2UI_Write_Function write, LV2UI_Controller controller) : host(write, controller), editor(host)
    {
        host.attach(&editor);
    }
    ~Panel()
    {
        if (editor.isOpen())
            editor.close();
    }
};

// The host's scale for the panel (ui:scaleFactor), or 0 where it gives none.
float hostScale(const LV2_Options_Option* options, const LV2_URID_Map* map)
{
    if (!options || !map)
        return 0.0f;
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* o = options; o->key; ++o)
        if (o->key == scaleFactor && o->type == floatType && o->size == sizeof(float) && o->value) {
            float scale;
            std::memcpy(&scale, o->value, sizeof scale);
            return scale;
        }
    return 0.0f;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2_Options_Option* options = nullptr;
    const LV2_URID_Map* map = nullptr;
    if (lv2_features_query(features, LV2_UI__parent, &parent, true, LV2_UI__resize, &resize, false,
                           LV2_OPTIONS__options, &options, false, LV2_URID__map, &map, false, nullptr) ||
        !write)
        return nullptr;

    auto* panel = new Panel(write, controller);
    TarnwellEditor& editor = panel->editor;
    // The host's scale comes first; without one the desktop's is taken.
    if (const float scale = hostScale(options, map); scale > 0.0f)
        editor.setScaleFactor(scale);
    if (!editor.open(parent) || !editor.getFrame() || !editor.getFrame()->getPlatformWindow()) {
        delete panel;
        return nullptr;
    }
    const CRect size = editor.getFrame()->getWindowSize();
    *widget = reinterpret_cast<LV2UI_Widget>(editor.getFrame()->getPlatformWindow()->nativeHandle());
    if (resize)
        resize->ui_resize(resize->handle, size.width(), size.height());
    return panel;
}

void cleanup(LV2UI_Handle handle)
{
    delete static_cast<Panel*>(handle);
}

void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
    if (format != 0 || size != sizeof(float) || !buffer)
        return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<Panel*>(handle)->host.portEvent(port, value);
}

int idle(LV2UI_Handle handle)
{
    static_cast<Panel*>(handle)->editor.idle();
    return 0;
}

const void* extensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface = {idle};
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
