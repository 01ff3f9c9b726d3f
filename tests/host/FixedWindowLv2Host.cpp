// A small LV2 host that embeds the editor in an X window of a fixed size and never answers the
// editor's resize requests, as some hosts' plug-in windows do; it checks, after each step, that
// the editor stays inside that window at its design aspect ratio, centred.
//
//   K715FixedWindowHost LV2-BUNDLE-DIR PLUGIN-URI WIDTHxHEIGHT [--steps]
//
// Opens the editor in a window of that size and checks it; with --steps it then shows, hides and
// shows the analyser panel and drags the editor's corner out and back, through the X server
// (XTest) as a user would. After each step it waits up to 1.5 s for the editor to settle, then
// checks the plug-in's X windows (geometry) and the drawn editor (the bounding box of the
// window's non-black pixels). Writes a PNG per step into $K715_HOST_SCREENSHOTS when that is set
// and ImageMagick's import is installed. The plug-in's home and documents folders come from the
// environment (HOME, K715_SHARED_DOCUMENTS): give it fresh ones.
//
// Exits 0 when every check holds, 1 when one fails, 77 (skipped) without an X display or XTest.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;

    constexpr double designWidth = 911.0;
    constexpr double panelHidden = 509.0, panelShown = 709.0;   // design heights
    constexpr double switchCentreX = 8.5 + 41.0 / 2.0, switchCentreY = 495.0 + 13.0 / 2.0;
    constexpr int cornerGrip = 6;   // pixels from the editor's bottom-right corner (of its 18)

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
    struct Box
    {
        int x = 0, y = 0, w = 0, h = 0;

        int right() const { return x + w; }
        int bottom() const { return y + h; }
        bool isEmpty() const { return w <= 0 || h <= 0; }
        bool operator== (const Box& other) const { return x == other.x && y == other.y && w == other.w && h == other.h; }

        std::string text() const { return std::to_string (w) + "x" + std::to_string (h) + "+" + std::to_string (x) + "+" + std::to_string (y); }
    };

    /** What the host's window shows: the plug-in's X windows (in the window's coordinates) and
        the bounding box of the non-black pixels, which only the editor draws. */
    struct View
    {
        std::vector<Box> pluginWindows;
        Box drawn;

        bool operator== (const View& other) const { return pluginWindows == other.pluginWindows && drawn == other.drawn; }

        /** The editor's scale, from whichever side of the drawn box the window does not cut off. */
        double scale (double designHeight) const { return std::max (drawn.w / designWidth, drawn.h / designHeight); }

        double switchX (double designHeight) const { return drawn.x + switchCentreX * scale (designHeight); }
        double switchY (double designHeight) const { return drawn.y + switchCentreY * scale (designHeight); }
    };

    //==============================================================================
    struct Host
    {
        Display* display = nullptr;
        Window window = 0;
        int width = 0, height = 0;
        std::string label;       // screen and window size, for messages
        std::string fileLabel;   // the same, for file names

        LV2UI_Handle ui = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;
        int resizeRequests = 0, requestedWidth = 0, requestedHeight = 0;

        int failures = 0;
        int stepNumber = 0;

        /** Lets the editor run for that long, calling its idle as hosts do every 30 ms. */
        void pump (milliseconds duration)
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

        void collectWindows (Window parent, std::vector<Box>& boxes) const
        {
            Window root, parentOfParent, *children = nullptr;
            unsigned int numChildren = 0;
            if (XQueryTree (display, parent, &root, &parentOfParent, &children, &numChildren) == 0)
                return;

            for (unsigned int i = 0; i < numChildren; ++i)
            {
                XWindowAttributes attributes;
                Window child;
                int x = 0, y = 0;
                if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable
                    || ! XTranslateCoordinates (display, children[i], window, 0, 0, &x, &y, &child))
                    continue;
                boxes.push_back ({ x, y, attributes.width, attributes.height });
                collectWindows (children[i], boxes);
            }
            if (children != nullptr)
                XFree (children);
        }

        View look() const
        {
            View view;
            XSync (display, False);
            collectWindows (window, view.pluginWindows);

            XImage* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
            if (image == nullptr)
                return view;

            const auto colourBits = image->red_mask | image->green_mask | image->blue_mask;
            int left = width, top = height, right = -1, bottom = -1;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if ((XGetPixel (image, x, y) & colourBits) != 0)
                    {
                        left = std::min (left, x);
                        right = std::max (right, x);
                        top = std::min (top, y);
                        bottom = std::max (bottom, y);
                    }
            XDestroyImage (image);

            if (right >= 0)
                view.drawn = { left, top, right - left + 1, bottom - top + 1 };
            return view;
        }

        /** The checks that hold after every step, as one message per failure. */
        std::vector<std::string> problems (const View& view, double designHeight) const
        {
            std::vector<std::string> found;
            const auto windowText = std::to_string (width) + "x" + std::to_string (height);

            if (view.pluginWindows.empty())
                found.push_back ("the plug-in shows no X window");
            for (const auto& box : view.pluginWindows)
                if (box.x < 0 || box.y < 0 || box.right() > width || box.bottom() > height)
                    found.push_back ("the plug-in's X window " + box.text() + " reaches outside the fixed window " + windowText);

            const auto& drawn = view.drawn;
            if (drawn.isEmpty())
            {
                found.push_back ("nothing of the editor is drawn");
                return found;
            }

            const auto scale = view.scale (designHeight);
            const auto fullWidth = designWidth * scale, fullHeight = designHeight * scale;
            if (drawn.x + fullWidth > width + 1.0 || drawn.y + fullHeight > height + 1.0)
                found.push_back ("the drawn editor " + drawn.text() + " is cut off by the window's edge (it needs "
                                 + std::to_string (std::lround (fullWidth)) + "x" + std::to_string (std::lround (fullHeight)) + ")");

            const auto atRatio = [&drawn] (double ratioHeight)
            {
                return std::abs (drawn.h - drawn.w * ratioHeight / designWidth) <= 1.0
                       || std::abs (drawn.w - drawn.h * designWidth / ratioHeight) <= 1.0;
            };
            if (! atRatio (designHeight))
            {
                const auto other = designHeight == panelShown ? panelHidden : panelShown;
                found.push_back ("the drawn editor " + drawn.text() + " is off the ratio 911:" + std::to_string ((int) designHeight)
                                 + (atRatio (other) ? " (it is at 911:" + std::to_string ((int) other) + ")" : ""));
            }

            const auto leftGap = drawn.x, rightGap = width - drawn.right(), topGap = drawn.y, bottomGap = height - drawn.bottom();
            if (std::abs (leftGap - rightGap) > 2 || std::abs (topGap - bottomGap) > 2)
                found.push_back ("the drawn editor " + drawn.text() + " is not centred in the window " + windowText + " (gaps left "
                                 + std::to_string (leftGap) + ", right " + std::to_string (rightGap) + ", top "
                                 + std::to_string (topGap) + ", bottom " + std::to_string (bottomGap) + ")");

            if (! isInside (view.switchX (designHeight), view.switchY (designHeight)))
                found.push_back ("the analyser panel's switch (centre " + std::to_string (std::lround (view.switchX (designHeight))) + ","
                                 + std::to_string (std::lround (view.switchY (designHeight))) + ") lies outside the window");
            return found;
        }

        bool isInside (double x, double y) const { return x >= 0.0 && y >= 0.0 && x < width && y < height; }

        /** Waits up to 1.5 s for the editor to pass the checks and hold still for half a second
            (it may be larger for a moment after it asked to grow); reports what still fails. */
        View settle (const std::string& step, double designHeight)
        {
            const auto deadline = Clock::now() + milliseconds (1500);
            auto view = look();
            auto stillSince = Clock::now();
            for (;;)
            {
                pump (milliseconds (100));
                const auto next = look();
                if (! (next == view))
                    stillSince = Clock::now();
                view = next;
                if (Clock::now() >= deadline || (problems (view, designHeight).empty() && Clock::now() - stillSince >= milliseconds (500)))
                    break;
            }

            std::string windows;
            for (const auto& box : view.pluginWindows)
                windows += " " + box.text();
            std::printf ("%s, %s: editor drawn %s; plug-in windows%s; %d resize requests, last %dx%d\n", label.c_str(), step.c_str(),
                         view.drawn.text().c_str(), windows.c_str(), resizeRequests, requestedWidth, requestedHeight);
            for (const auto& problem : problems (view, designHeight))
                fail (step, problem);
            screenshot (step);
            return view;
        }

        void fail (const std::string& step, const std::string& what)
        {
            std::printf ("FAIL (%s, %s): %s\n", label.c_str(), step.c_str(), what.c_str());
            ++failures;
        }

        void screenshot (const std::string& step)
        {
            const auto* folder = std::getenv ("K715_HOST_SCREENSHOTS");
            if (folder == nullptr || *folder == '\0' || std::system ("command -v import >/dev/null") != 0)
                return;

            auto name = fileLabel + "-" + std::to_string (++stepNumber) + "-" + step;
            std::replace (name.begin(), name.end(), ' ', '-');
            const auto command = "import -window " + std::to_string (window) + " '" + std::string (folder) + "/" + name + ".png'";
            if (std::system (command.c_str()) != 0)
                std::printf ("note: no screenshot for %s\n", step.c_str());
        }

        //==============================================================================
        void movePointer (double x, double y)
        {
            Window child;
            int rootX = 0, rootY = 0;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), (int) x, (int) y, &rootX, &rootY, &child);
            XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
            XFlush (display);
            pump (milliseconds (60));
        }

        void button (bool pressed)
        {
            XTestFakeButtonEvent (display, 1, pressed ? True : False, CurrentTime);
            XFlush (display);
            pump (milliseconds (60));
        }

        /** Clicks the analyser panel's switch, when it is inside the window. */
        bool clickPanelSwitch (const View& view, double designHeight)
        {
            if (! isInside (view.switchX (designHeight), view.switchY (designHeight)))
                return false;
            movePointer (view.switchX (designHeight), view.switchY (designHeight));
            button (true);
            button (false);
            return true;
        }

        /** Drags the editor's resize corner by (dx, dy) in a few moves, when it is inside the window. */
        bool dragCorner (const View& view, double designHeight, int dx, int dy)
        {
            const auto scale = view.scale (designHeight);
            const auto x = view.drawn.x + designWidth * scale - cornerGrip, y = view.drawn.y + designHeight * scale - cornerGrip;
            if (! isInside (x, y))
                return false;
            movePointer (x, y);
            button (true);
            for (int i = 1; i <= 8; ++i)
                movePointer (x + dx * i / 8.0, y + dy * i / 8.0);
            button (false);
            return true;
        }
    };

    int skip (const char* reason)
    {
        std::printf ("skipped: %s\n", reason);
        return 77;
    }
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

    XInitThreads();
    Host host;
    host.display = XOpenDisplay (nullptr);
    if (host.display == nullptr)
        return skip ("no X display");
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (host.display, &eventBase, &errorBase, &major, &minor))
        return skip ("the X server has no XTest extension");
    // A window of the plug-in's may go away while it is looked at: such errors are no failures.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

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
