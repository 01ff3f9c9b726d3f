// A small LV2 host that embeds the editor in an X window of a fixed size and never answers the
// editor's resize requests, as some hosts' plug-in windows do; it checks, after each step, that
// the editor stays inside that window at its design aspect ratio, centred.
//
//   K715FixedWindowHost LV2-BUNDLE-DIR PLUGIN-URI WIDTHxHEIGHT [--steps]
//
// Opens the editor in a window of that size and checks it; with --steps it then shows, hides and
// shows the analyser panel and drags the editor's corner out and back, through the X server
// (XTest) as a user would. After each step it waits up to 4 s for the editor to settle, then
// checks the plug-in's X windows (geometry) and the drawn editor (the bounding box of the
// window's non-black pixels). Writes a PNG per step into $K715_HOST_SCREENSHOTS when that is set
// and ImageMagick's import is installed. The plug-in's home and documents folders come from the
// environment (HOME, K715_SHARED_DOCUMENTS): give it fresh ones.
//
// Exits 0 when every check holds, 1 when one fails, 77 (skipped) without an X display or XTest.

#include "EmbeddedEditorChecks.h"

#include <dlfcn.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace HostTest;

    //==============================================================================
    /** urid:map and urid:unmap over one list of URIs. */
    struct UridMap
    {
        std::vector<std::string> uris;

        LV2_URID map (const char* uri)
        {
            const auto found = std::find (uris.begin(), uris.end(), uri);
            if (found != uris.end())
                return (LV2_URID) (found - uris.begin() + 1);
            uris.emplace_back (uri);
            return (LV2_URID) uris.size();
        }

        LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
        LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid)
        {
            const auto& list = static_cast<UridMap*> (self)->uris;
            return urid >= 1 && urid <= list.size() ? list[urid - 1].c_str() : nullptr;
        } };
    };

    //==============================================================================
    struct Host : EmbeddingWindow
    {
        LV2UI_Handle ui = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;

        /** Lets the editor run for that long, calling its idle as hosts do every 30 ms. */
        void pump (milliseconds duration) override
        {
            const auto end = Clock::now() + duration;
            do
            {
                if (idle != nullptr)
                    idle->idle (ui);
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                }
                std::this_thread::sleep_for (milliseconds (30));
            } while (Clock::now() < end);
        }
    };
} // namespace

int main (int argc, char** argv)
{
    int width = 0, height = 0;
    if (argc < 4 || std::sscanf (argv[3], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
    {
        std::fprintf (stderr, "usage: %s LV2-BUNDLE-DIR PLUGIN-URI WIDTHxHEIGHT [--steps]\n", argv[0]);
        return 2;
    }
    const std::string bundle = std::filesystem::path (argv[1]).string() + "/", uri = argv[2];
    const bool withSteps = argc > 4 && std::strcmp (argv[4], "--steps") == 0;

    Host host;
    if (const auto* missing = host.openDisplay())
        return skip (missing);

    //==============================================================================
    // The bundle's one binary, its plug-in and its editor.
    std::string binary;
    for (const auto& entry : std::filesystem::directory_iterator (bundle))
        if (entry.path().extension() == ".so")
            binary = entry.path().string();
    void* library = binary.empty() ? nullptr : dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::printf ("FAIL: cannot load the binary of %s: %s\n", bundle.c_str(), binary.empty() ? "there is none" : dlerror());
        return 1;
    }
    const auto lv2Descriptor = (LV2_Descriptor_Function) dlsym (library, "lv2_descriptor");
    const auto uiDescriptor = (LV2UI_DescriptorFunction) dlsym (library, "lv2ui_descriptor");
    const auto* plugin = lv2Descriptor != nullptr ? lv2Descriptor (0) : nullptr;
    const auto* editor = uiDescriptor != nullptr ? uiDescriptor (0) : nullptr;
    if (plugin == nullptr || editor == nullptr || uri != plugin->URI)
    {
        std::printf ("FAIL: %s holds no plug-in %s with an editor\n", bundle.c_str(), uri.c_str());
        return 1;
    }

    UridMap urids;
    int32_t maxBlockLength = 512;
    const LV2_Options_Option pluginOptions[] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map ("http://lv2plug.in/ns/ext/atom#Int"), &maxBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature }, unmapFeature { LV2_URID__unmap, &urids.unmapFeature },
                      boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr }, pluginOptionsFeature { LV2_OPTIONS__options, (void*) pluginOptions };
    const LV2_Feature* pluginFeatures[] { &mapFeature, &unmapFeature, &boundedFeature, &pluginOptionsFeature, nullptr };
    LV2_Handle instance = plugin->instantiate (plugin, 48000.0, bundle.c_str(), pluginFeatures);
    if (instance == nullptr)
    {
        std::printf ("FAIL: the plug-in did not instantiate\n");
        return 1;
    }

    //==============================================================================
    // The fixed window: black, so that only the editor draws other colours in it.
    const int screen = DefaultScreen (host.display);
    host.width = width;
    host.height = height;
    const auto screenText = std::to_string (DisplayWidth (host.display, screen)) + "x" + std::to_string (DisplayHeight (host.display, screen));
    const auto windowText = std::to_string (width) + "x" + std::to_string (height);
    host.label = screenText + ", " + windowText + " window";
    host.fileLabel = screenText + "-" + windowText;
    host.window = XCreateSimpleWindow (host.display, RootWindow (host.display, screen), 0, 0, (unsigned) width, (unsigned) height, 0,
                                       BlackPixel (host.display, screen), BlackPixel (host.display, screen));
    XSizeHints hints {};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints (host.display, host.window, &hints);
    XStoreName (host.display, host.window, "K715 fixed window host");
    XMapWindow (host.display, host.window);
    XSync (host.display, False);

    // ui:resize only records what the editor asks for: this window keeps its size.
    LV2UI_Resize resize { &host, [] (LV2UI_Feature_Handle handle, int w, int h)
    {
        auto& self = *static_cast<Host*> (handle);
        ++self.resizeRequests;
        self.requestedWidth = w;
        self.requestedHeight = h;
        return 0;
    } };
    const LV2_Options_Option noOptions[] { { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance }, parentFeature { LV2_UI__parent, (void*) host.window },
                      resizeFeature { LV2_UI__resize, &resize }, idleFeature { LV2_UI__idleInterface, nullptr },
                      uiOptionsFeature { LV2_OPTIONS__options, (void*) noOptions };
    const LV2_Feature* uiFeatures[] { &instanceFeature, &parentFeature, &mapFeature, &unmapFeature, &resizeFeature, &idleFeature, &uiOptionsFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    host.ui = editor->instantiate (editor, uri.c_str(), bundle.c_str(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                   nullptr, &widget, uiFeatures);
    if (host.ui == nullptr)
    {
        std::printf ("FAIL: the editor did not instantiate\n");
        return 1;
    }
    host.idle = editor->extension_data != nullptr ? static_cast<const LV2UI_Idle_Interface*> (editor->extension_data (LV2_UI__idleInterface)) : nullptr;

    //==============================================================================
    // Up to 10 s for the editor's first picture, then the steps.
    for (int i = 0; i < 100 && host.look().drawn.isEmpty(); ++i)
        host.pump (milliseconds (100));

    auto view = host.settle ("opened", panelHidden);
    if (withSteps)
    {
        struct Step
        {
            const char* name;
            double designHeightAfter;
            int dragX, dragY;   // a drag of the corner, else a click on the panel switch
        };
        constexpr Step steps[] {
            { "panel shown", panelShown, 0, 0 },
            { "panel hidden", panelHidden, 0, 0 },
            { "panel shown again", panelShown, 0, 0 },
            { "corner dragged out", panelShown, 200, 112 },
            { "corner dragged back", panelShown, -200, -112 },
        };

        auto designHeight = panelHidden;
        auto grewOnDragOut = false;
        for (const auto& step : steps)
        {
            const auto isDrag = step.dragX != 0 || step.dragY != 0;
            const auto done = isDrag ? host.dragCorner (view, designHeight, step.dragX, step.dragY) : host.clickPanelSwitch (view, designHeight);
            if (! done)
            {
                host.fail (step.name, isDrag ? "the editor's resize corner is outside the window: no drag" : "the panel switch is outside the window: no click");
                break;
            }

            const auto before = view.drawn;
            view = host.settle (step.name, step.designHeightAfter);
            designHeight = step.designHeightAfter;
            // Dragged out, the editor grows only where the window has room; dragged back, it
            // returns from what it grew and never grows.
            if (step.dragX > 0)
                grewOnDragOut = view.drawn.w > before.w;
            if (step.dragX < 0 && (grewOnDragOut ? view.drawn.w >= before.w : view.drawn.w > before.w))
                host.fail (step.name, "the editor is " + view.drawn.text() + " after " + before.text());
        }
    }

    editor->cleanup (host.ui);
    plugin->cleanup (instance);
    XDestroyWindow (host.display, host.window);
    XCloseDisplay (host.display);

    if (host.failures > 0)
    {
        std::printf ("%s: %d check(s) failed\n", host.label.c_str(), host.failures);
        return 1;
    }
    std::printf ("%s: the editor stays inside the window at its ratio, centred\n", host.label.c_str());
    return 0;
}
