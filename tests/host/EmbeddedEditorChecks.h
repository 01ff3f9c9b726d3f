// What the small hosts of tests/host share: how they look at the editor drawn in a window of
// theirs and check it (inside the window, at its design aspect ratio, centred, at the size a user
// gets), how they answer its requests for a size (never, at once, late, in two steps),
// screenshots of each step, and the pointer moves (XTest) that click the analyser panel's switch
// and drag the editor's resize corner as a user would.

#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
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
    constexpr int sizeTolerance = 2;   // pixels a drawn size may differ from the size expected

    //==============================================================================
    struct Size
    {
        int width = 0, height = 0;

        bool operator== (const Size& other) const { return width == other.width && height == other.height; }
        std::string text() const { return std::to_string (width) + "x" + std::to_string (height); }
    };

    /** WIDTHxHEIGHT, both above 0. */
    inline std::optional<Size> sizeNamed (const char* text)
    {
        Size size;
        if (std::sscanf (text, "%dx%d", &size.width, &size.height) != 2 || size.width <= 0 || size.height <= 0)
            return std::nullopt;
        return size;
    }

    /** The largest size of the design ratio (911 : designHeight) inside an area. */
    inline Size largestInside (Size area, double designHeight)
    {
        const auto scale = std::min (area.width / designWidth, area.height / designHeight);
        return { (int) std::lround (designWidth * scale), (int) std::lround (designHeight * scale) };
    }

    /** The sizes a user gets on a screen. The editor asks for the size the user set, held within
        limits by one factor: at most the largest size of its ratio that fits in 90 % of the
        screen, at least the design size (shrunk to that where the design size does not fit).
        It draws the largest size of its ratio inside the host's window and no larger than that. */
    struct SizeRules
    {
        Size screen;

        double largestScale (double designHeight) const
        {
            return std::min (std::floor (0.9 * screen.width) / designWidth, std::floor (0.9 * screen.height) / designHeight);
        }

        /** The size set by the user (at the ratio, or the largest of the ratio inside it), within the limits. */
        Size withinLimits (Size wanted, double designHeight) const
        {
            const auto largest = largestScale (designHeight);
            const auto scale = std::clamp (largestInside (wanted, designHeight).width / designWidth, std::min (1.0, largest), largest);
            return { (int) std::lround (designWidth * scale), (int) std::lround (designHeight * scale) };
        }

        /** What the editor draws in a host's window when the user has set that size. */
        Size drawnIn (Size window, Size wanted, double designHeight) const
        {
            const auto atMost = withinLimits (wanted, designHeight);
            return largestInside ({ std::min (window.width, atMost.width), std::min (window.height, atMost.height) }, designHeight);
        }
    };

    /** What the user set last: a size (the stored one at opening, the corner's), which the panel
        switch scales in height; or, by resizing a host's window that keeps its size by hand, that
        window, which the editor fills at its ratio, panel shown or not. */
    struct UserSize
    {
        Size size;
        bool isWindow = false;

        void panelSwitched (double fromDesignHeight, double toDesignHeight)
        {
            if (! isWindow)
                size.height = (int) std::lround (size.height * toDesignHeight / fromDesignHeight);
        }

        /** What the editor draws: in a host that gives it what it asks for, all of that; else the
            most of it inside the host's window. */
        Size drawn (const SizeRules& rules, Size window, bool hostGivesWhatIsAsked, double designHeight) const
        {
            if (isWindow)
                return rules.drawnIn (size, size, designHeight);
            return hostGivesWhatIsAsked ? rules.withinLimits (size, designHeight) : rules.drawnIn (window, size, designHeight);
        }
    };

    /** How a host answers the editor's requests for a size. */
    enum class Answer
    {
        never,    // keeps its window's size
        atOnce,   // gives the size asked for at once
        late,     // gives it after lateAnswer, when the editor has stopped waiting
        twoSteps  // gives a first size at once (the host's own step), the size asked for secondStep later
    };

    constexpr milliseconds lateAnswer { 1500 }, secondStep { 300 };
    constexpr milliseconds editorWait { 1200 };   // the editor's own wait for an answer (1 s), and some

    inline std::optional<Answer> answerNamed (const char* name)
    {
        constexpr std::pair<const char*, Answer> names[] {
            { "never", Answer::never }, { "at-once", Answer::atOnce }, { "late", Answer::late }, { "two-step", Answer::twoSteps }
        };
        for (const auto& [text, answer] : names)
            if (std::strcmp (name, text) == 0)
                return answer;
        return std::nullopt;
    }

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

    /** Checks of one step beside those that hold after every step, as one message per failure. */
    using Check = std::function<std::vector<std::string> (const View&)>;

    //==============================================================================
    /** A host's window with the editor embedded in it; the host says how the editor runs and
        how its window takes a size. */
    struct EmbeddingWindow
    {
        Display* display = nullptr;
        Window window = 0;
        int width = 0, height = 0;
        std::string label;       // screen and window size, for messages
        std::string fileLabel;   // the same, for file names

        int resizeRequests = 0, requestedWidth = 0, requestedHeight = 0;

        Answer answer = Answer::never;
        struct PendingAnswer
        {
            Clock::time_point due;
            Size size;
        };
        std::vector<PendingAnswer> pendingAnswers;   // in the order they are due
        Clock::time_point lastRequest, lastAnswerGiven;

        int failures = 0;
        int stepNumber = 0;

        virtual ~EmbeddingWindow() = default;

        /** Lets the editor run for that long; calls giveDueAnswers() as it goes. */
        virtual void pump (milliseconds duration) = 0;

        /** Gives the window that size in answer to a request, as the host does. */
        virtual void giveSize (Size size) = 0;

        Size windowSize() const { return { width, height }; }

        /** Records the editor's request for a size and schedules the answer: for two steps,
            firstStep at once, then the size asked for. */
        void requested (Size asked, Size firstStep)
        {
            ++resizeRequests;
            requestedWidth = asked.width;
            requestedHeight = asked.height;

            const auto now = Clock::now();
            lastRequest = now;
            if (answer == Answer::atOnce)
                schedule (now, asked);
            else if (answer == Answer::late)
                schedule (now + lateAnswer, asked);
            else if (answer == Answer::twoSteps)
            {
                schedule (now, firstStep);
                schedule (now + secondStep, asked);
            }
        }

        void schedule (Clock::time_point due, Size size)
        {
            const auto later = std::upper_bound (pendingAnswers.begin(), pendingAnswers.end(), due,
                                                 [] (Clock::time_point t, const PendingAnswer& a) { return t < a.due; });
            pendingAnswers.insert (later, { due, size });
        }

        /** Lets the editor run until its last request is lateAnswer old and answered as the host
            does: a user's own change of the window comes after the editor's wait for an answer. */
        void waitPastRequests()
        {
            while (! pendingAnswers.empty() || Clock::now() - lastRequest < lateAnswer)
                pump (milliseconds (50));
        }

        void giveDueAnswers()
        {
            while (! pendingAnswers.empty() && pendingAnswers.front().due <= Clock::now())
            {
                const auto size = pendingAnswers.front().size;
                pendingAnswers.erase (pendingAnswers.begin());
                giveSize (size);
                lastAnswerGiven = Clock::now();
            }
        }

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
                    found.push_back ("the plug-in's X window " + box.text() + " reaches outside the host's window " + windowText);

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

        /** The editor drawn at the size expected (what it is, for messages), within sizeTolerance. */
        static std::vector<std::string> sizeProblems (const View& view, Size expected, const std::string& what)
        {
            if (std::abs (view.drawn.w - expected.width) <= sizeTolerance && std::abs (view.drawn.h - expected.height) <= sizeTolerance)
                return {};
            return { "the drawn editor " + view.drawn.text() + " is not " + what + ", " + expected.text() };
        }

        /** A step's size checks: the editor drawn at the size the user set, within the screen's
            limits (none where the editor decides, after a corner drag), and, in a host that gives
            what is asked, filling the window it gave. */
        Check sizeChecks (const SizeRules& rules, double designHeight, std::optional<UserSize> user) const
        {
            return [this, rules, designHeight, user] (const View& view)
            {
                const auto hostGivesWhatIsAsked = answer != Answer::never && ! (user.has_value() && user->isWindow);
                std::vector<std::string> found;
                if (user.has_value())
                    found = sizeProblems (view, user->drawn (rules, windowSize(), hostGivesWhatIsAsked, designHeight),
                                          user->isWindow ? "the largest of its ratio inside the window, within the screen's limits"
                                                         : "the size set (" + user->size.text() + ") within the screen's limits"
                                                               + (hostGivesWhatIsAsked ? "" : " and the window"));
                if (hostGivesWhatIsAsked)
                    for (auto& problem : sizeProblems (view, windowSize(), "the size of the window the host gave it as asked"))
                        found.push_back (std::move (problem));
                return found;
            };
        }

        /** The plug-in's window takes the whole window the host gives: one background around the editor. */
        std::vector<std::string> coverProblems (const View& view) const
        {
            const Box whole { 0, 0, width, height };
            if (std::find (view.pluginWindows.begin(), view.pluginWindows.end(), whole) != view.pluginWindows.end())
                return {};
            return { "no X window of the plug-in's covers the host's window " + whole.text() };
        }

        bool isInside (double x, double y) const { return x >= 0.0 && y >= 0.0 && x < width && y < height; }

        /** Whether the output level display (top right, beside the menu switch) shows its number:
            lime-green pixels, which its frame has none of. */
        bool showsOutputLevel (const View& view, double designHeight) const
        {
            constexpr double displayX = 814.0, displayY = 4.0, displayW = 58.0, displayH = 17.0; // design units
            const auto scale = view.scale (designHeight);
            const auto x = view.drawn.x + (int) (displayX * scale), y = view.drawn.y + (int) (displayY * scale);
            const auto w = std::min ((int) (displayW * scale), width - x), h = std::min ((int) (displayH * scale), height - y);
            if (x < 0 || y < 0 || w <= 0 || h <= 0)
                return false;

            XImage* image = XGetImage (display, window, x, y, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);
            if (image == nullptr)
                return false;

            const auto channel = [] (unsigned long pixel, unsigned long mask)
            {
                while (mask != 0 && (mask & 1) == 0)
                {
                    mask >>= 1;
                    pixel >>= 1;
                }
                return (int) (pixel & mask);
            };
            auto found = false;
            for (int row = 0; row < h && ! found; ++row)
                for (int column = 0; column < w && ! found; ++column)
                {
                    const auto pixel = XGetPixel (image, column, row);
                    const auto r = channel (pixel, image->red_mask), g = channel (pixel, image->green_mask), b = channel (pixel, image->blue_mask);
                    found = g > r + 60 && g > b + 60;
                }
            XDestroyImage (image);
            return found;
        }

        /** Waits for the editor to pass the checks (those of every step and the step's own) and
            hold still for half a second, past its own wait for an answer to its last request and
            with no answer of the host's pending (it may be larger for a moment after it asked to
            grow): up to 4 s after the step or the host's last answer, 12 s in all; reports what
            still fails. */
        View settle (const std::string& step, double designHeight, const Check& stepChecks = nullptr)
        {
            const auto start = Clock::now();
            const auto allProblems = [&] (const View& v)
            {
                auto found = problems (v, designHeight);
                if (stepChecks != nullptr)
                    for (auto& problem : stepChecks (v))
                        found.push_back (std::move (problem));
                return found;
            };

            auto view = look();
            auto stillSince = Clock::now();
            for (;;)
            {
                pump (milliseconds (100));
                const auto next = look();
                if (! (next == view))
                    stillSince = Clock::now();
                view = next;
                const auto now = Clock::now();
                const auto deadline = std::min (std::max (start, lastAnswerGiven) + milliseconds (4000), start + milliseconds (12000));
                if (now >= deadline
                    || (pendingAnswers.empty() && now - lastRequest >= editorWait && now - stillSince >= milliseconds (500)
                        && allProblems (view).empty()))
                    break;
            }

            std::string windows;
            for (const auto& box : view.pluginWindows)
                windows += " " + box.text();
            std::printf ("%s, %s: window %dx%d, editor drawn %s; plug-in windows%s; %d resize requests, last %dx%d\n", label.c_str(),
                         step.c_str(), width, height, view.drawn.text().c_str(), windows.c_str(), resizeRequests, requestedWidth, requestedHeight);
            for (const auto& problem : allProblems (view))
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
