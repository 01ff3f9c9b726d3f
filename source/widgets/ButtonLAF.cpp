/*
 * Draws a JUCE toggle button from a strip chosen by the button's kind and theme, and cancels
 * presses that land beside the visible image. setupLAF resolves the kind through stripRows and the
 * catalogue, then loads and cuts the strip into offImage and onImage. disableButtonImage and
 * changeImageOfLAF later pick other frames. A draw with needsAttach set registers the look as
 * mouse and button listener. The mouse handlers and buttonClicked share mouseDownSeen,
 * mouseDownPos, pressCancelled and skipAutoRelease. mouseUp starts the timers that timerCallback
 * serves.
 */
#include "ButtonLAF.h"

#include "ArtworkImages.h"

namespace LAFs
{
    namespace
    {
        using namespace ArtworkCatalogue;

        // The strip of every kind; frame counts and theme partners come from the catalogue.
        constexpr artwork::StripRow<ButtonLAF::ButtonTypes> stripRows[] {
            { ButtonLAF::Bypass, bypassSwitch },
            { ButtonLAF::Polarity, polaritySwitch },
            { ButtonLAF::DualMono, dualMonoSwitch },
            { ButtonLAF::Oversampling, oversamplingSwitch },
            { ButtonLAF::Modulation, modulationSwitch },
            { ButtonLAF::ABSelect, abSelectSwitch },
            { ButtonLAF::ABCopy, abCopySwitch },
            { ButtonLAF::PeakRms, peakRmsSwitch },
            { ButtonLAF::SavePreset, savePresetSwitch },
            { ButtonLAF::SavePresetAs, savePresetAsSwitch },
            { ButtonLAF::PreviousPreset, previousPresetSwitch },
            { ButtonLAF::NextPreset, nextPresetSwitch },
            { ButtonLAF::Menu, menuSwitch },
            { ButtonLAF::Lock, lockSwitchBright },
            { ButtonLAF::GreenLed, greenLedBright },
            { ButtonLAF::HighShelfModeArrows, highShelfModeArrowsBright },
            { ButtonLAF::PaleGreenLed, paleGreenLedBright },
            { ButtonLAF::DarkGreenLed, darkGreenLedBright },
            { ButtonLAF::CyanLed, cyanLedBright },
            { ButtonLAF::RedLed, redLedBright },
            { ButtonLAF::YellowLed, yellowLedBright },
            { ButtonLAF::LowShelfModeArrows, lowShelfModeArrowsBright },
            { ButtonLAF::Solo, soloSwitch },
            { ButtonLAF::SaveWindowSize, saveSizeTabBright },
            { ButtonLAF::SideShelf, sideShelfSwitchBright },
            { ButtonLAF::Theme, themeSwitch },
            { ButtonLAF::AmberLed, amberLedBright },
            { ButtonLAF::BoostEngine, smoothingSwitch },
            { ButtonLAF::MoreOptions, analyserPanelSwitchBright },
            { ButtonLAF::Analyser, analyserBarsSwitch },
        };

        // Checked at compile time: every kind after NoImage up to numButtonTypes - 1 has exactly
        // one row and there are no other rows. With these 30 rows, adding a kind without a row
        // fails the build.
        static_assert (artwork::hasOneRowPerKind (stripRows, ButtonLAF::NoImage + 1, ButtonLAF::numButtonTypes),
                       "every button kind but NoImage needs exactly one strip row");

        // Returned by reference for any out-of-range index. An empty frame array therefore leaves
        // both images null, and drawStretched draws nothing.
        const juce::Image nullImage;
    } // namespace

    ButtonLAF::ButtonLAF (ButtonTypes type, bool shouldBlinkOnClick, bool shouldAutoRelease)
        : buttonType (type), blinkOnClick (shouldBlinkOnClick), autoRelease (shouldAutoRelease)
    {
        setupLAF (type);
    }

    ButtonLAF::~ButtonLAF()
    {
        stopTimer (autoReleaseTimer);
        stopTimer (blinkTimer);

        if (auto* b = button.getComponent())
        {
            b->removeMouseListener (this);
            b->removeListener (this);

            // The look is reset only while the button still uses this one, so a look set on it
            // since is left alone.
            if (&b->getLookAndFeel() == this)
                b->setLookAndFeel (nullptr);
        }
    }

    bool ButtonLAF::isLed (ButtonTypes type) noexcept
    {
        return type == GreenLed || type == PaleGreenLed || type == DarkGreenLed || type == CyanLed
            || type == RedLed || type == YellowLed || type == AmberLed;
    }

    int ButtonLAF::stripResource (ButtonTypes type, int themeFlag) noexcept
    {
        const auto* row = artwork::findStripRow (stripRows, type);

        if (row == nullptr)
            return -1;

        // Lock with theme flag 0 maps lockSwitchBright (36) to its dark partner 83. Bypass stays
        // 11 in both themes. NoImage has no row and gives -1.
        return ArtworkCatalogue::resourceForTheme (row->image, artwork::themeOfFlag (themeFlag));
    }

    const juce::Image& ButtonLAF::frameOrNull (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, frames.size()) ? frames.getReference (index) : nullImage;
    }

    //==============================================================================
    void ButtonLAF::setupLAF (ButtonTypes type)
    {
        const auto resource = stripResource (type, theme);

        if (resource < 0)
            return;

        // The catalogue decides the cut: 2 frames for a switch and 4 for ABCopy.
        if (const auto* entry = ArtworkCatalogue::findEntry (resource))
            numFrames = entry->numFrames;

        stripImage = artwork::load (resource);
        frames = artwork::cutStrip (stripImage, numFrames);
        offImage = frameOrNull (0);
        onImage = frameOrNull (1);
        disableButtonImage (-1);
    }

    void ButtonLAF::disableButtonImage (int flag)
    {
        if (flag != -1)
            disabledFlag = flag;

        offImage = frameOrNull (0);
        // While the flag is nonzero, both states show frame 0, so toggling changes nothing
        // visible. Passing -1 keeps the stored flag.
        onImage = frameOrNull (disabledFlag != 0 ? 0 : 1);
    }

    void ButtonLAF::changeImageOfLAF (ButtonTypes, int state)
    {
        if (buttonType != ABCopy)
            return;

        stripImage = artwork::load (stripResource (ABCopy, theme));
        frames = artwork::cutStrip (stripImage, numFrames);
        // A nonzero state picks the "to A" pair (frames 2 and 3), and zero picks the "to B" pair
        // (frames 0 and 1), following the abCopy strip order.
        offImage = frameOrNull (state != 0 ? 2 : 0);
        onImage = frameOrNull (state != 0 ? 3 : 1);
    }

    //==============================================================================
    void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool, bool)
    {
        if (needsAttach)
        {
            button = &toggle;
            toggle.addMouseListener (this, true);
            toggle.addListener (this); // newest listener: JUCE calls it before the older ones
            needsAttach = false;
        }

        // The area is centred on imageCentre. After fitTo on a 60 x 76 button, the area is 0, 0,
        // 60, 76, filling the component.
        drawArea = { imageCentre.x - imageSize.width * 0.5f, imageCentre.y - imageSize.height * 0.5f, imageSize.width, imageSize.height };
        artwork::drawStretched (g, toggle.getToggleState() ? onImage : offImage, drawArea);
    }

    bool ButtonLAF::isBesideTheImage (juce::Point<int> position) const noexcept
    {
        // The tab test below counts a press as beside the image when x + y is less than the
        // height. On a 48-high tab, a press at 10, 20 gives 30, which is beside; the centre 24, 24
        // gives 48, which is on the image.
        const auto x = (float) position.x, y = (float) position.y;

        if (isLed (buttonType))
        {
            // Only the middle 55 percent counts as the LED. On a 64 x 128 button, that is x from
            // 14.4 to 49.6 and y from 28.8 to 99.2.
            const juce::Rectangle<float> ledHitArea (0.225f * buttonSize.width, 0.225f * buttonSize.height,
                                                     0.55f * buttonSize.width, 0.55f * buttonSize.height);
            return ! (x >= ledHitArea.getX() && y >= ledHitArea.getY() && x < ledHitArea.getRight() && y < ledHitArea.getBottom());
        }

        // The window-size tab is slanted: its top-left corner is not part of it.
        return buttonType == SaveWindowSize && buttonSize.height > x + y;
    }

    void ButtonLAF::mouseDown (const juce::MouseEvent& e)
    {
        mouseDownSeen = true;
        mouseDownPos = e.getMouseDownPosition();

        // A press beside the visible image is no press at all: the button is released at once, so it
        // makes no click that its attachment or owner would see.
        pressCancelled = isBesideTheImage (mouseDownPos);
        // Button has already set itself down by this point. Putting it back to normal means its
        // own mouseUp finds no press to turn into a click.
        if (pressCancelled)
            releaseButton();
    }

    void ButtonLAF::mouseDrag (const juce::MouseEvent&)
    {
        // While dragging, the button can set itself down again as the mouse moves over it, so
        // every drag releases it once more.
        if (pressCancelled)
            releaseButton();
    }

    void ButtonLAF::primeClickAtCentre() noexcept
    {
        mouseDownSeen = true;
        // Marks a press at the centre, so the next buttonClicked treats its click as on the image.
        // For a 48 x 48 tab, the centre 24, 24 is not beside it.
        mouseDownPos = { (int) (buttonSize.width * 0.5f), (int) (buttonSize.height * 0.5f) };
    }

    void ButtonLAF::fitTo (const juce::Component& placed) noexcept
    {
        const auto w = (float) placed.getWidth(), h = (float) placed.getHeight();
        buttonSize = { w, h };
        imageSize = { w, h };
        imageCentre = { 0.5f * w, 0.5f * h };
        needsAttach = true;
    }

    void ButtonLAF::releaseButton()
    {
        if (auto* b = button.getComponent())
            b->setState (juce::Button::buttonNormal);
    }

    void ButtonLAF::setBackSilently()
    {
        // Flips the state without notification, undoing the click before the listeners that run
        // after this one see it.
        if (auto* b = button.getComponent())
            b->setToggleState (! b->getToggleState(), juce::dontSendNotification);
    }

    void ButtonLAF::buttonClicked (juce::Button*)
    {
        // A click that still comes from a press beside the image is set back. JUCE calls this look
        // before the listeners registered earlier (the parameter attachment, the owner), so they see
        // the state the user still sees.
        if (! mouseDownSeen)
            return;

        if (button != nullptr && isBesideTheImage (mouseDownPos))
        {
            setBackSilently();
            // The tab's click has just been undone, so mouseUp must not start the auto-release
            // timer on top of it.
            if (buttonType == SaveWindowSize)
                skipAutoRelease = true;
        }

        mouseDownSeen = false;
    }

    void ButtonLAF::mouseUp (const juce::MouseEvent&)
    {
        // A cancelled press also skips auto-release. The flag is read and cleared only when
        // autoRelease is set.
        if (pressCancelled)
            skipAutoRelease = true;

        if (autoRelease)
        {
            if (! skipAutoRelease)
                startTimer (autoReleaseTimer, autoReleaseMs);

            skipAutoRelease = false;
        }

        if (blinkOnClick && ! pressCancelled)
        {
            blinkPhase = false;
            startTimer (blinkTimer, 500);
            // Called at once so the change shows without waiting 500 ms. With blinkPhase false,
            // this tick picks frame 1, and later ticks alternate between frames 0 and 1.
            timerCallback (blinkTimer);
        }

        pressCancelled = false;
        mouseDownSeen = false;
    }

    void ButtonLAF::timerCallback (int timerID)
    {
        if (timerID == autoReleaseTimer)
        {
            // Auto-release switches the toggle off once, without notification, and then stops its
            // timer.
            if (auto* b = button.getComponent())
                b->setToggleState (false, juce::dontSendNotification);

            stopTimer (autoReleaseTimer);
        }
        else if (timerID == blinkTimer)
        {
            onImage = frameOrNull (blinkPhase ? 0 : 1);
            blinkPhase = ! blinkPhase;

            // Repaints so the swapped onImage shows. NoImage kinds are skipped.
            if (auto* b = button.getComponent(); b != nullptr && buttonType != NoImage)
                b->repaint();
        }
    }
} // namespace LAFs
