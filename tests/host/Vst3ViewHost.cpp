// A small VST3 host that embeds the editor's view in an X window of its own and gives it sizes of
// other ratios, as a host does while its user drags the plug-in window's frame (onSize without
// checkSizeConstraint), then shows and hides the analyser panel and drags the editor's resize
// corner; after each step it checks that the editor drawn stays inside the window at its design
// aspect ratio, centred, at the size a user gets there, and at the opening that the output level
// display shows its number.
//
//   K715Vst3ViewHost VST3-BINARY never|at-once|late|two-step [WIDTHxHEIGHT...]
//
// The window opens at the view's own size and is then given each size in turn; the last one (or
// the opening size) is the size the panel and corner steps start from. The plug-in's requests to
// resize its view (IPlugFrame::resizeView) are answered by resizing the window and calling onSize
// with that size: at once while the sizes are given, then as the answer says: never (refused, the
// window keeps its size, while the panel is shown and hidden; the corner's are answered at once),
// at once, late (1.5 s after the request, past the editor's own wait) or in two steps (a size
// between the old and the asked at once, the asked 300 ms later). The host's loop (IRunLoop)
// polls the file descriptors the plug-in registers and calls its timers. After each step it waits
// for the editor to settle (up to 4 s after the step or the host's last answer), then checks the
// plug-in's X windows (geometry) and the drawn editor (the bounding box of the window's non-black
// pixels). Writes a PNG per step into $K715_HOST_SCREENSHOTS when that is set and ImageMagick's
// import is installed. The plug-in's home and documents folders come from the environment (HOME,
// K715_SHARED_DOCUMENTS): give it fresh ones.
//
// Exits 0 when every check holds, 1 when one fails, 77 (skipped) without an X display or XTest.

#include "EmbeddedEditorChecks.h"

#include <dlfcn.h>
#include <poll.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using namespace HostTest;
    using namespace Steinberg;

    template <typename Interface>
    Interface* queryInterface (FUnknown* object, const TUID iid)
    {
        void* result = nullptr;
        return object != nullptr && object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
    }

    //==============================================================================
    /** The host's window: the view's frame and the host's run loop. */
    struct Host : EmbeddingWindow, IPlugFrame, Linux::IRunLoop
    {
        IPlugView* view = nullptr;

        struct EventHandler
        {
            Linux::IEventHandler* handler;
            Linux::FileDescriptor fd;
        };
        struct Timer
        {
            Linux::ITimerHandler* handler;
            milliseconds interval;
            Clock::time_point due;
        };
        std::vector<EventHandler> eventHandlers;
        std::vector<Timer> timers;

        //==============================================================================
        /** Resizes the window and tells the view, as a host does when its user drags the window's frame. */
        void resizeTo (Size size)
        {
            width = size.width;
            height = size.height;
            XResizeWindow (display, window, (unsigned) width, (unsigned) height);
            XSync (display, False);
            ViewRect rect { 0, 0, width, height };
            view->onSize (&rect);
        }

        void giveSize (Size size) override
        {
            if (! (size == windowSize()))
                resizeTo (size);
        }

        tresult PLUGIN_API resizeView (IPlugView* requester, ViewRect* newSize) override
        {
            if (requester != view || newSize == nullptr)
                return kInvalidArgument;
            const Size asked { newSize->getWidth(), newSize->getHeight() };
            requested (asked, { (width + asked.width) / 2, (height + asked.height) / 2 });

            // At once is within the request, as hosts that size their window to it do.
            if (answer == Answer::atOnce)
                giveDueAnswers();
            return answer == Answer::never ? kResultFalse : kResultTrue;
        }

        //==============================================================================
        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            if (handler == nullptr)
                return kInvalidArgument;
            handler->addRef();
            eventHandlers.push_back ({ handler, fd });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override { return removeAll (eventHandlers, handler); }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval interval) override
        {
            if (handler == nullptr || interval == 0)
                return kInvalidArgument;
            handler->addRef();
            timers.push_back ({ handler, milliseconds (interval), Clock::now() + milliseconds (interval) });
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override { return removeAll (timers, handler); }

        /** Forgets every registration of that handler and releases it once for each. */
        template <typename Registration, typename Handler>
        static tresult removeAll (std::vector<Registration>& registrations, Handler* handler)
        {
            const auto kept = std::remove_if (registrations.begin(), registrations.end(), [handler] (const Registration& r) { return r.handler == handler; });
            for (auto it = kept; it != registrations.end(); ++it)
                handler->release();
            registrations.erase (kept, registrations.end());
            return kResultTrue;
        }

        /** Runs the loop for that long: calls the handlers of the descriptors that are ready and
            the timers that are due, and takes the events of the host's own display connection. */
        void pump (milliseconds duration) override
        {
            const auto end = Clock::now() + duration;
            do
            {
                std::vector<pollfd> fds;
                for (const auto& registered : eventHandlers)
                    fds.push_back ({ registered.fd, POLLIN, 0 });
                poll (fds.data(), fds.size(), 10);

                // A handler may register or unregister others: call those still registered.
                const auto ready = eventHandlers;
                for (size_t i = 0; i < fds.size(); ++i)
                    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0
                        && std::any_of (eventHandlers.begin(), eventHandlers.end(), [&] (const EventHandler& e)
                                        { return e.handler == ready[i].handler && e.fd == ready[i].fd; }))
                        ready[i].handler->onFDIsSet (ready[i].fd);

                const auto now = Clock::now();
                const auto due = timers;
                for (const auto& timer : due)
                    if (timer.due <= now)
                        for (auto& registered : timers)
                            if (registered.handler == timer.handler)
                            {
                                registered.due = now + registered.interval;
                                registered.handler->onTimer();
                                break;
                            }

                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                }
                giveDueAnswers();
            } while (Clock::now() < end);
        }

        //==============================================================================
        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
        {
            if (FUnknownPrivate::iidEqual (iid, IPlugFrame_iid) || FUnknownPrivate::iidEqual (iid, FUnknown_iid))
                *object = static_cast<IPlugFrame*> (this);
            else if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop_iid))
                *object = static_cast<Linux::IRunLoop*> (this);
            else
            {
                *object = nullptr;
                return kNoInterface;
            }
            return kResultOk;
        }

        // Lives on the stack for the whole run.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };
} // namespace

int main (int argc, char** argv)
{
    const auto answer = argc >= 3 ? answerNamed (argv[2]) : std::nullopt;
    std::vector<Size> sizes;
    for (int i = 3; i < argc; ++i)
        if (const auto size = sizeNamed (argv[i]))
            sizes.push_back (*size);
    if (argc < 3 || sizes.size() != (size_t) (argc - 3) || ! answer.has_value())
    {
        std::fprintf (stderr, "usage: %s VST3-BINARY never|at-once|late|two-step [WIDTHxHEIGHT...]\n", argv[0]);
        return 2;
    }
    const std::string binary = argv[1];

    Host host;
    if (const auto* missing = host.openDisplay())
        return skip (missing);

    //==============================================================================
    // The module, its factory, the component and its edit controller, connected to each other.
    void* library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::printf ("FAIL: cannot load %s: %s\n", binary.c_str(), dlerror());
        return 1;
    }
    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();
    const auto moduleEntry = (ModuleEntry) dlsym (library, "ModuleEntry");
    const auto moduleExit = (ModuleExit) dlsym (library, "ModuleExit");
    if (moduleEntry != nullptr && ! moduleEntry (library))
    {
        std::printf ("FAIL: the module's entry failed\n");
        return 1;
    }
    const auto getFactory = (GetFactoryProc) dlsym (library, "GetPluginFactory");
    IPluginFactory* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
    {
        std::printf ("FAIL: %s has no plug-in factory\n", binary.c_str());
        return 1;
    }

    Vst::IComponent* component = nullptr;
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            void* object = nullptr;
            if (factory->createInstance (info.cid, Vst::IComponent_iid, &object) == kResultOk)
                component = static_cast<Vst::IComponent*> (object);
        }
    }
    TUID controllerId {};
    Vst::IEditController* controller = nullptr;
    if (component != nullptr && component->initialize (nullptr) == kResultOk && component->getControllerClassId (controllerId) == kResultOk)
    {
        void* object = nullptr;
        if (factory->createInstance (controllerId, Vst::IEditController_iid, &object) == kResultOk)
            controller = static_cast<Vst::IEditController*> (object);
    }
    if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
    {
        std::printf ("FAIL: %s gives no component with an edit controller\n", binary.c_str());
        return 1;
    }
    auto* componentPoint = queryInterface<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
    auto* controllerPoint = queryInterface<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }

    host.view = controller->createView (Vst::ViewType::kEditor);
    if (host.view == nullptr || host.view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        std::printf ("FAIL: the edit controller gives no editor view for an X11 window\n");
        return 1;
    }

    //==============================================================================
    // The host's window, at the view's size: black, so that only the editor draws other colours in it.
    ViewRect opening { 0, 0, 911, 509 };
    host.view->getSize (&opening);
    const int screen = DefaultScreen (host.display);
    const SizeRules rules { { DisplayWidth (host.display, screen), DisplayHeight (host.display, screen) } };
    const auto screenText = rules.screen.text();
    host.width = opening.getWidth();
    host.height = opening.getHeight();
    host.window = XCreateSimpleWindow (host.display, RootWindow (host.display, screen), 0, 0, (unsigned) host.width, (unsigned) host.height, 0,
                                       BlackPixel (host.display, screen), BlackPixel (host.display, screen));
    XStoreName (host.display, host.window, "K715 VST3 view host");
    XMapWindow (host.display, host.window);
    XSync (host.display, False);

    host.label = screenText + ", resize requests answered " + argv[2] + " from the panel on";
    host.fileLabel = screenText + "-" + argv[2] + (sizes.empty() ? "" : "-" + sizes.back().text());
    host.view->setFrame (&host);
    if (host.view->attached ((void*) host.window, kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        std::printf ("FAIL: the view did not attach to the host's window\n");
        return 1;
    }

    // Up to 10 s for the editor's first picture, at the design size (a fresh home stores none),
    // then the sizes a user gives the window's frame, each filled at the editor's ratio.
    host.answer = Answer::atOnce;
    for (int i = 0; i < 100 && host.look().drawn.isEmpty(); ++i)
        host.pump (milliseconds (100));

    // Ardour gives a view that has drawn 1x1, then its size; the output level shows after that too.
    const auto openedAt = host.windowSize();
    host.resizeTo ({ 1, 1 });
    host.resizeTo (openedAt);
    auto view = host.settle ("opened at " + host.windowSize().text(), panelHidden,
                             host.sizeChecks (rules, panelHidden, UserSize { { (int) designWidth, (int) panelHidden } }));
    if (! host.showsOutputLevel (view, panelHidden))
        host.fail ("opened", "the output level display beside the menu switch shows no number");

    for (const auto& size : sizes)
    {
        const auto step = "given " + size.text();
        const auto requestsBefore = host.resizeRequests;
        host.waitPastRequests();
        host.resizeTo (size);
        view = host.settle (step, panelHidden, host.sizeChecks (rules, panelHidden, UserSize { size, true }));
        if (host.resizeRequests != requestsBefore)
            std::printf ("note (%s): the view asked for %dx%d after it was given %s\n", step.c_str(), host.requestedWidth,
                         host.requestedHeight, size.text().c_str());
    }

    //==============================================================================
    // The analyser panel shown and hidden, its requests answered as told: in a host that sizes
    // its window to what the editor asks, the width the frame was given is kept. Then the
    // resize corner dragged out and back, its requests answered (at once where the panel's were
    // refused).
    const auto before = view.drawn;
    const auto windowBefore = host.windowSize().text();
    UserSize user { largestInside (host.windowSize(), panelHidden) };
    host.answer = *answer;
    if (! host.clickPanelSwitch (view, panelHidden))
        host.fail ("panel shown", "the panel switch is outside the window: no click");
    else
    {
        user.panelSwitched (panelHidden, panelShown);
        view = host.settle ("panel shown in " + windowBefore, panelShown, host.sizeChecks (rules, panelShown, user));
        if (host.clickPanelSwitch (view, panelShown))
        {
            user.panelSwitched (panelShown, panelHidden);
            view = host.settle ("panel hidden", panelHidden, host.sizeChecks (rules, panelHidden, user));
            if (std::abs (view.drawn.w - before.w) > 1 || std::abs (view.drawn.h - before.h) > 1)
                host.fail ("panel hidden", "the editor is " + view.drawn.text() + ", not back at its size before the panel, " + before.text());
        }
        else
            host.fail ("panel hidden", "the panel switch is outside the window: no click");
    }

    if (host.answer == Answer::never)
        host.answer = Answer::atOnce;
    const auto cornerChecks = host.sizeChecks (rules, panelHidden, std::nullopt);
    const auto beforeDrag = view.drawn;
    if (host.dragCorner (view, panelHidden, 200, 112))
    {
        view = host.settle ("corner dragged out", panelHidden, cornerChecks);
        const auto grown = view.drawn;
        if (grown.w <= beforeDrag.w)
            host.fail ("corner dragged out", "the editor did not grow: " + grown.text() + " after " + beforeDrag.text());
        if (host.dragCorner (view, panelHidden, -200, -112))
        {
            view = host.settle ("corner dragged back", panelHidden, cornerChecks);
            if (std::abs (view.drawn.w - beforeDrag.w) > 2 || std::abs (view.drawn.h - beforeDrag.h) > 2)
                host.fail ("corner dragged back", "the editor is " + view.drawn.text() + ", not back at " + beforeDrag.text());
        }
        else
            host.fail ("corner dragged back", "the editor's resize corner is outside the window: no drag");
    }
    else
        host.fail ("corner dragged out", "the editor's resize corner is outside the window: no drag");

    //==============================================================================
    host.view->removed();
    host.view->setFrame (nullptr);
    host.view->release();
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
        componentPoint->release();
        controllerPoint->release();
    }
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
    factory->release();
    if (moduleExit != nullptr)
        moduleExit();
    XDestroyWindow (host.display, host.window);
    XCloseDisplay (host.display);

    if (host.failures > 0)
    {
        std::printf ("%s: %d check(s) failed\n", screenText.c_str(), host.failures);
        return 1;
    }
    std::printf ("%s: the editor stays inside the window at its ratio, centred, through every size given\n", screenText.c_str());
    return 0;
}
