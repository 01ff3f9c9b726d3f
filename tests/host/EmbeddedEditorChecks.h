// What the small hosts of tests/host share: how they look at the editor drawn in a window of
// theirs and check it (inside the window, at its design aspect ratio, centred), screenshots of
// each step, and the pointer moves (XTest) that click the analyser panel's switch and drag the
// editor's resize corner as a user would.

#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace HostTest
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;

    constexpr double designWidth = 911.0;
    constexpr double panelHidden = 509.0, panelShown = 709.0;   // design heights
    constexpr double switchCentreX = 8.5 + 41.0 / 2.0, switchCentreY = 495.0 + 13.0 / 2.0;
    constexpr int cornerGrip = 6;   // pixels from the editor's bottom-right corner (of its 18)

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
    /** A host's window with the editor embedded in it; the host says how the editor runs. */
    struct EmbeddingWindow
    {
        Display* display = nullptr;
        Window window = 0;
        int width = 0, height = 0;
        std::string label;       // screen and window size, for messages
        std::string fileLabel;   // the same, for file names

        int resizeRequests = 0, requestedWidth = 0, requestedHeight = 0;

        int failures = 0;
        int stepNumber = 0;

        virtual ~EmbeddingWindow() = default;

        /** Lets the editor run for that long. */
        virtual void pump (milliseconds duration) = 0;

        /** Connects to the X display (with XTest); what is missing, else nullptr. */
        const char* openDisplay()
        {
            XInitThreads();
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return "no X display";
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;
            if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
                return "the X server has no XTest extension";
            // A window of the plug-in's may go away while it is looked at: such errors are no failures.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
            return nullptr;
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

        /** Waits up to 4 s for the editor to pass the checks and hold still for half a second
            (it may be larger for a moment after it asked to grow); reports what still fails. */
        View settle (const std::string& step, double designHeight)
        {
            const auto deadline = Clock::now() + milliseconds (4000);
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
            std::printf ("%s, %s: window %dx%d, editor drawn %s; plug-in windows%s; %d resize requests, last %dx%d\n", label.c_str(),
                         step.c_str(), width, height, view.drawn.text().c_str(), windows.c_str(), resizeRequests, requestedWidth, requestedHeight);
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

    inline int skip (const char* reason)
    {
        std::printf ("skipped: %s\n", reason);
        return 77;
    }
} // namespace HostTest
