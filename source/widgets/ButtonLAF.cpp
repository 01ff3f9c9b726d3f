#include "ButtonLAF.h"

#include "ArtworkImages.h"

namespace LAFs
{
    namespace
    {
        // Bright and dark strip of every kind (the same number where one image serves both).
        constexpr int strips[ButtonLAF::numButtonTypes][2] {
            { -1, -1 }, { 11, 11 }, { 12, 12 }, { 13, 13 }, { 15, 15 }, { 18, 18 }, { 26, 26 }, { 27, 27 },
            { 28, 28 }, { 21, 21 }, { 25, 25 }, { 22, 22 }, { 24, 24 }, { 34, 34 }, { 36, 83 }, { 58, 101 },
            { 40, 87 }, { 57, 100 }, { 56, 99 }, { 55, 98 }, { 59, 102 }, { 81, 82 }, { 39, 86 }, { 32, 32 },
            { 70, 113 }, { 41, 88 }, { 114, 114 }, { 60, 103 }, { 35, 35 }, { 14, 80 }, { 2, 2 },
        };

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
        if (type <= NoImage || type >= numButtonTypes)
            return -1;

        return strips[type][themeFlag == 1 ? 0 : 1];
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

        if (type == ABCopy)
            numFrames = 4;
        else if (type == SavePreset)
            numFrames = 2;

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
        onImage = frameOrNull (disabledFlag != 0 ? 0 : 1);
    }

    void ButtonLAF::changeImageOfLAF (ButtonTypes, int state)
    {
        if (buttonType != ABCopy)
            return;

        stripImage = artwork::load (stripResource (ABCopy, theme));
        frames = artwork::cutStrip (stripImage, numFrames);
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

        drawArea = { imageCentre.x - imageSize.width * 0.5f, imageCentre.y - imageSize.height * 0.5f, imageSize.width, imageSize.height };
        artwork::drawStretched (g, toggle.getToggleState() ? onImage : offImage, drawArea);
    }

    void ButtonLAF::mouseDown (const juce::MouseEvent& e)
    {
        mouseDownSeen = true;
        mouseDownPos = e.getMouseDownPosition();
    }

    void ButtonLAF::setBackSilently()
    {
        if (auto* b = button.getComponent())
            b->setToggleState (! b->getToggleState(), juce::dontSendNotification);
    }

    void ButtonLAF::buttonClicked (juce::Button*)
    {
        // JUCE calls this look before the listeners registered earlier (the parameter attachment,
        // the owner): a click it sets back reaches them with the state the user still sees.
        if (! mouseDownSeen)
            return;

        const auto x = (float) mouseDownPos.x, y = (float) mouseDownPos.y;

        if (isLed (buttonType) && button != nullptr)
        {
            const juce::Rectangle<float> ledHitArea (0.225f * buttonSize.width, 0.225f * buttonSize.height,
                                                     0.55f * buttonSize.width, 0.55f * buttonSize.height);

            if (! (x >= ledHitArea.getX() && y >= ledHitArea.getY() && x < ledHitArea.getRight() && y < ledHitArea.getBottom()))
                setBackSilently();
        }

        if (buttonType == SaveWindowSize && buttonSize.height > x + y)
        {
            setBackSilently();
            skipAutoRelease = true;
        }

        mouseDownSeen = false;
    }

    void ButtonLAF::mouseUp (const juce::MouseEvent&)
    {
        if (autoRelease)
        {
            if (! skipAutoRelease)
                startTimer (autoReleaseTimer, autoReleaseMs);

            skipAutoRelease = false;
        }

        if (blinkOnClick)
        {
            blinkPhase = false;
            startTimer (blinkTimer, 500);
            timerCallback (blinkTimer);
        }
    }

    void ButtonLAF::timerCallback (int timerID)
    {
        if (timerID == autoReleaseTimer)
        {
            if (auto* b = button.getComponent())
                b->setToggleState (false, juce::dontSendNotification);

            stopTimer (autoReleaseTimer);
        }
        else if (timerID == blinkTimer)
        {
            onImage = frameOrNull (blinkPhase ? 0 : 1);
            blinkPhase = ! blinkPhase;

            if (auto* b = button.getComponent(); b != nullptr && buttonType != NoImage)
                b->repaint();
        }
    }
} // namespace LAFs
