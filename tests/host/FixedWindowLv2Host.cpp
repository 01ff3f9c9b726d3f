// A small LV2 host that embeds the editor in an X window of its own, answers the editor's resize
// requests as it is told (by default never, as some hosts' plug-in windows do) and checks, after
// each step, that the editor stays inside that window at its design aspect ratio, centred, at the
// size a user gets there.
//
//   K715FixedWindowHost LV2-BUNDLE-DIR PLUGIN-URI WIDTHxHEIGHT [--steps]
//                       [--answer never|at-once|late|two-step] [--by-hand WIDTHxHEIGHT]
//
// Opens the editor in a window of that size and checks it. With --steps it then shows, hides and
// shows the analyser panel and drags the editor's corner out and back, through the X server
// (XTest) as a user would. With --by-hand (and the answer never) the host then resizes its window
// and the plug-in's in it to that size, as a user does by hand, shows and hides the panel in it,
// and closes and reopens the editor in it.
//
// --answer: how ui:resize is answered. never keeps the window's size; at-once, late (1.5 s after
// the request, past the editor's own wait) and two-step give the window the size asked for, and
// the plug-in's window in it what its size hints (WM_NORMAL_HINTS) allow, centred, as GTK's suil
// does; two-step first does that in the window's old size (the plug-in's window centred at a
// negative offset where its minimum exceeds the window) and grows the window 300 ms later.
//
// After each step it waits for the editor to settle (up to 4 s after the step or the host's last
// answer), then checks the plug-in's X windows (geometry: inside the host's window, one of them
// covering it) and the drawn editor (the bounding box of the window's non-black pixels: inside,
// at its ratio, centred, at the size expected). Writes a PNG per step into $K715_HOST_SCREENSHOTS
// when that is set and ImageMagick's import is installed. The plug-in's home and documents
// folders come from the environment (HOME, K715_SHARED_DOCUMENTS): give it fresh ones.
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
#include <optional>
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
        const LV2UI_Descriptor* editor = nullptr;
        std::string uri, bundle;
        const LV2_Feature* const* uiFeatures = nullptr;

        LV2UI_Handle ui = nullptr;
        Window pluginWindow = 0;
        const LV2UI_Idle_Interface* idle = nullptr;

        /** Instantiates the editor in the window and waits up to 10 s for its first picture. */
        bool openEditor()
        {
            LV2UI_Widget widget = nullptr;
            ui = editor->instantiate (editor, uri.c_str(), bundle.c_str(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                      nullptr, &widget, uiFeatures);
            if (ui == nullptr)
                return false;
            pluginWindow = (Window) widget;
            idle = editor->extension_data != nullptr
                       ? static_cast<const LV2UI_Idle_Interface*> (editor->extension_data (LV2_UI__idleInterface))
                       : nullptr;

            for (int i = 0; i < 100 && look().drawn.isEmpty(); ++i)
                pump (milliseconds (100));
            return true;
        }

        void closeEditor()
        {
            editor->cleanup (ui);
            ui = nullptr;
            pluginWindow = 0;
            idle = nullptr;
            XSync (display, False);
        }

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
                giveDueAnswers();
                std::this_thread::sleep_for (milliseconds (30));
            } while (Clock::now() < end);
        }

        /** The window's size, which the window system is told it keeps. */
        void setWindowSize (Size size)
        {
            width = size.width;
            height = size.height;
            XSizeHints hints {};
            hints.flags = PMinSize | PMaxSize;
            hints.min_width = hints.max_width = width;
            hints.min_height = hints.max_height = height;
            XSetWMNormalHints (display, window, &hints);
            XResizeWindow (display, window, (unsigned) width, (unsigned) height);
        }

        /** suil's size allocation: the window takes the size, the plug-in's window in it what
            its size hints allow, centred. */
        void giveSize (Size size) override
        {
            setWindowSize (size);
            if (pluginWindow == 0)
                return;

            auto w = width, h = height;
            XSizeHints hints {};
            long supplied = 0;
            if (XGetWMNormalHints (display, pluginWindow, &hints, &supplied) != 0)
            {
                if ((hints.flags & PMaxSize) != 0)
                {
                    w = std::min (w, hints.max_width);
                    h = std::min (h, hints.max_height);
                }
                if ((hints.flags & PMinSize) != 0)
                {
                    w = std::max (w, hints.min_width);
                    h = std::max (h, hints.min_height);
                }
            }
            XMoveResizeWindow (display, pluginWindow, (width - w) / 2, (height - h) / 2, (unsigned) w, (unsigned) h);
            XSync (display, False);
        }

        /** The user resizes the host's window: the plug-in's window in it takes all of it. */
        void resizeByHand (Size size)
        {
            setWindowSize (size);
            XMoveResizeWindow (display, pluginWindow, 0, 0, (unsigned) width, (unsigned) height);
            XSync (display, False);
        }
    };

    //==============================================================================
    /** What a step does: clicks the panel switch, drags the corner by (x, y), resizes the host's
        window by hand to the size given, or closes the editor and opens it again. */
    enum class Act
    {
        panelSwitch,
        cornerDrag,
        byHand,
        reopen
    };

    struct Step
    {
        Act act;
        int x = 0, y = 0;
        const char* name = "";   // a panel switch is named by what it shows
    };

    constexpr Step panelAndCornerSteps[] {
        { Act::panelSwitch },
        { Act::panelSwitch },
        { Act::panelSwitch },
        { Act::cornerDrag, 200, 112, "corner dragged out" },
        { Act::cornerDrag, -200, -112, "corner dragged back" },
    };

    constexpr Step byHandSteps[] {
        { Act::byHand, 0, 0, "resized by hand" },
        { Act::panelSwitch },
        { Act::panelSwitch },
        { Act::panelSwitch },
        { Act::reopen, 0, 0, "closed and reopened" },
    };

    /** A step's own checks: the plug-in's window covers the host's, and the editor is drawn at
        the size the user set. */
    Check stepChecks (const Host& host, const SizeRules& rules, double designHeight, std::optional<UserSize> user)
    {
        return [&host, sizes = host.sizeChecks (rules, designHeight, user)] (const View& view)
        {
            auto found = host.coverProblems (view);
            for (auto& problem : sizes (view))
                found.push_back (std::move (problem));
            return found;
        };
    }
} // namespace

int main (int argc, char** argv)
{
    const auto usage = [argv]
    {
        std::fprintf (stderr, "usage: %s LV2-BUNDLE-DIR PLUGIN-URI WIDTHxHEIGHT [--steps] [--answer never|at-once|late|two-step]"
                              " [--by-hand WIDTHxHEIGHT (with the answer never)]\n", argv[0]);
        return 2;
    };
    const auto opening = argc >= 4 ? sizeNamed (argv[3]) : std::nullopt;
    if (! opening.has_value())
        return usage();

    auto withSteps = false;
    auto answer = Answer::never;
    std::string answerName = "never";
    std::optional<Size> byHand;
    for (int i = 4; i < argc; ++i)
    {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--steps")
            withSteps = true;
        else if (option == "--answer" && answerNamed (value).has_value())
        {
            answer = *answerNamed (value);
            answerName = argv[++i];
        }
        else if (option == "--by-hand" && sizeNamed (value).has_value())
        {
            byHand = sizeNamed (value);
            ++i;
        }
        else
            return usage();
    }
    if (byHand.has_value() && answer != Answer::never)
        return usage();

    const std::string bundle = std::filesystem::path (argv[1]).string() + "/", uri = argv[2];

    Host host;
    host.answer = answer;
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
    // The host's window: black, so that only the editor draws other colours in it.
    const int screen = DefaultScreen (host.display);
    const SizeRules rules { { DisplayWidth (host.display, screen), DisplayHeight (host.display, screen) } };
    host.label = rules.screen.text() + ", " + opening->text() + " window" + (answer != Answer::never ? ", answered " + answerName : "");
    host.fileLabel = rules.screen.text() + "-" + opening->text() + (answer != Answer::never ? "-" + answerName : "");
    host.window = XCreateSimpleWindow (host.display, RootWindow (host.display, screen), 0, 0, (unsigned) opening->width, (unsigned) opening->height, 0,
                                       BlackPixel (host.display, screen), BlackPixel (host.display, screen));
    host.setWindowSize (*opening);
    XStoreName (host.display, host.window, "K715 fixed window host");
    XMapWindow (host.display, host.window);
    XSync (host.display, False);

    // ui:resize records what the editor asks for; the host answers as it was told, two steps
    // starting in the window's size as it is.
    LV2UI_Resize resize { &host, [] (LV2UI_Feature_Handle handle, int w, int h)
    {
        auto& self = *static_cast<Host*> (handle);
        self.requested ({ w, h }, self.windowSize());
        return 0;
    } };
    const LV2_Options_Option noOptions[] { { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance }, parentFeature { LV2_UI__parent, (void*) host.window },
                      resizeFeature { LV2_UI__resize, &resize }, idleFeature { LV2_UI__idleInterface, nullptr },
                      uiOptionsFeature { LV2_OPTIONS__options, (void*) noOptions };
    const LV2_Feature* uiFeatures[] { &instanceFeature, &parentFeature, &mapFeature, &unmapFeature, &resizeFeature, &idleFeature, &uiOptionsFeature, nullptr };

    host.editor = editor;
    host.uri = uri;
    host.bundle = bundle;
    host.uiFeatures = uiFeatures;
    if (! host.openEditor())
    {
        std::printf ("FAIL: the editor did not instantiate\n");
        return 1;
    }

    //==============================================================================
    // The size the user set: at first the design size, as a fresh home stores none; but a window
    // the host keeps is the user's, as one a host restores at the size a user left it.
    auto designHeight = panelHidden;
    std::optional<UserSize> user = answer == Answer::never ? UserSize { *opening, true } : UserSize { { (int) designWidth, (int) panelHidden } };
    auto view = host.settle ("opened", designHeight, stepChecks (host, rules, designHeight, user));

    auto grewOnDragOut = false;
    const auto take = [&] (const Step& step)
    {
        std::string name = step.name;
        std::string whyNot;
        switch (step.act)
        {
            case Act::panelSwitch:
            {
                if (! host.clickPanelSwitch (view, designHeight))
                    whyNot = "the panel switch is outside the window: no click";
                const auto after = designHeight == panelShown ? panelHidden : panelShown;
                if (user.has_value())
                    user->panelSwitched (designHeight, after);
                designHeight = after;
                name = after == panelShown ? "panel shown" : "panel hidden";
                if (user.has_value() && user->isWindow)
                    name += " in the window resized by hand";
                break;
            }
            case Act::cornerDrag:
                if (! host.dragCorner (view, designHeight, step.x, step.y))
                    whyNot = "the editor's resize corner is outside the window: no drag";
                user.reset();
                break;
            case Act::byHand:
                host.waitPastRequests();
                host.resizeByHand (*byHand);
                name += " to " + byHand->text();
                user = UserSize { *byHand, true };
                break;
            case Act::reopen:
                host.closeEditor();
                if (! host.openEditor())
                    whyNot = "the editor did not instantiate again";
                break;
        }
        if (! whyNot.empty())
        {
            host.fail (name, whyNot);
            return false;
        }

        const auto before = view.drawn;
        view = host.settle (name, designHeight, stepChecks (host, rules, designHeight, user));

        // Dragged out, the editor grows only where the window has room; dragged back, it
        // returns from what it grew and never grows.
        if (step.act == Act::cornerDrag && step.x > 0)
            grewOnDragOut = view.drawn.w > before.w;
        if (step.act == Act::cornerDrag && step.x < 0 && (grewOnDragOut ? view.drawn.w >= before.w : view.drawn.w > before.w))
            host.fail (name, "the editor is " + view.drawn.text() + " after " + before.text());
        return true;
    };

    if (withSteps)
        for (const auto& step : panelAndCornerSteps)
            if (! take (step))
                break;
    if (byHand.has_value())
        for (const auto& step : byHandSteps)
            if (! take (step))
                break;

    if (host.ui != nullptr)
        host.closeEditor();
    plugin->cleanup (instance);
    XDestroyWindow (host.display, host.window);
    XCloseDisplay (host.display);

    if (host.failures > 0)
    {
        std::printf ("%s: %d check(s) failed\n", host.label.c_str(), host.failures);
        return 1;
    }
    std::printf ("%s: the editor stays inside the window at its ratio, centred, at the sizes expected\n", host.label.c_str());
    return 0;
}

