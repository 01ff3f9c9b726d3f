/*
 * Gives each slider kind its film strip through a table checked when the code is built. Each strip
 * is cut into frames, and each paint draws one frame chosen by position or by integer value.
 * Registration with the slider happens lazily at the first paint after construction or fitTo.
 * Mouse presses set fine-drag modes and step selectors through their values. For kinds whose value
 * box is not editable, three timers fade the box in on hover and out after a one-second wait.
 */
#include "SliderLAF.h"

#include "ArtworkImages.h"

namespace LAFs
{
    namespace
    {
        using namespace ArtworkCatalogue;

        // The strip of every kind; frame counts and theme partners come from the catalogue.
        constexpr artwork::StripRow<SliderLAF::SliderTypes> stripRows[] {
            { SliderLAF::BigKnob, bigKnobBright },
            { SliderLAF::BigSteppedKnob, bigSteppedKnobBright },
            { SliderLAF::HighPassArc, highPassArcBright },
            { SliderLAF::TremorGainArc, tremorGainArcBright },
            { SliderLAF::HighShelfFreqArc, shelfFreqArcBright },
            { SliderLAF::LowShelfFreqArc, shelfFreqArcBright },
            { SliderLAF::LowShelfGainArc, shelfGainArcBright },
            { SliderLAF::HighShelfGainArc, shelfGainArcBright },
            { SliderLAF::O2Arc, o2ArcBright },
            { SliderLAF::LowPassArc, lowPassArcBright },
            { SliderLAF::LowBandFreqKnob, lowBandFreqKnobBright },
            { SliderLAF::MidBandFreqKnob, midBandFreqKnobBright },
            { SliderLAF::HighBandFreqKnob, highBandFreqKnobBright },
            { SliderLAF::LowBandGainKnob, lowBandGainKnobBright },
            { SliderLAF::MidBandGainKnob, midBandGainKnobBright },
            { SliderLAF::HighBandGainKnob, highBandGainKnobBright },
            { SliderLAF::HighPassResKnob, smallKnobBright, 80 }, // the resonance knobs never show the last frame
            { SliderLAF::LowPassResKnob, smallKnobBright, 80 },
            { SliderLAF::QTrimSlider, qTrimSliderBright },
            { SliderLAF::FreqTrimSlider, freqTrimSliderBright },
            { SliderLAF::GainTrimSlider, gainTrimSliderBright },
            { SliderLAF::TxSelector, txSelector },
            { SliderLAF::HwSelector, hwSelector },
            { SliderLAF::OutputDisplay, outputLevelBox },
            { SliderLAF::StereoModeSelector, stereoModeSelector },
            { SliderLAF::SoloStrip, soloSwitch, 3 }, // the two-frame switch cut in three, on purpose
            { SliderLAF::QRangeSelector, qRangeSelectorBright },
            { SliderLAF::QRangeSelectorReversed, qRangeReversedSelectorBright },
            { SliderLAF::SmallKnob, smallKnobBright },
            { SliderLAF::TrimScrew, trimScrew },
            { SliderLAF::StaticImage, graphRangeControl },
        };

        // A kind added between NoImage and numSliderTypes needs its own row above. The assertion,
        // as its message says, stops the build otherwise.
        static_assert (artwork::hasOneRowPerKind (stripRows, SliderLAF::NoImage + 1, SliderLAF::numSliderTypes),
                       "every slider kind but NoImage needs exactly one strip row");

        // At 25 ms ticks, a fade-in takes 5 ticks, or 125 ms. At 50 ms ticks, a fade-out takes 10
        // ticks, or 500 ms.
        constexpr float fadeInStep = 0.2f, fadeOutStep = 0.1f;
    } // namespace

    SliderLAF::SliderLAF (SliderTypes type, juce::Slider::TextEntryBoxPosition textBox)
        : sliderType (type), textBoxPosition (textBox)
    {
        font.setBold (false);
        // Loads the strip for the default theme. After writing theme, the owner has to call
        // setupLAF again for the change to show.
        setupLAF (type);
    }

    SliderLAF::~SliderLAF()
    {
        // All three timers are stopped so that none fires into a destroyed look.
        for (auto id : { fadeInTimer, fadeOutTimer, fadeOutWaitTimer })
            stopTimer (id);

        if (auto* l = label.getComponent())
            l->removeListener (this);

        if (auto* s = slider.getComponent())
        {
            s->removeMouseListener (this);
            s->removeKeyListener (this);
            s->onDragStart = nullptr;

            // The look is cleared only if it is still this one, so a slider that was given another
            // look keeps it.
            if (&s->getLookAndFeel() == this)
                s->setLookAndFeel (nullptr);
        }
    }

    void SliderLAF::fitTo (const juce::Component& placed) noexcept
    {
        const auto w = (float) placed.getWidth(), h = (float) placed.getHeight();
        sliderSize = { w, h };
        imageSize = { w, h };
        imageCentre = { 0.5f * w, 0.5f * h };
        // The next paint registers again, so the continuous kinds' text box style takes the new
        // width.
        needsAttach = true;
    }

    SliderLAF::Strip SliderLAF::stripFor (SliderTypes type, int themeFlag) noexcept
    {
        const auto* row = artwork::findStripRow (stripRows, type);
        // A kind without a row asks for resource -1. Whenever no catalogue entry is found, the
        // result is { -1, 0 }.
        const auto resource = row != nullptr ? ArtworkCatalogue::resourceForTheme (row->image, artwork::themeOfFlag (themeFlag))
                                             : -1;
        const auto* entry = ArtworkCatalogue::findEntry (resource);

        if (entry == nullptr)
            return { -1, 0 };

        // A row's own frame count wins over the strip's, so a resonance knob uses 80 frames and
        // the solo strip uses 3.
        return { resource, row->numLookFrames > 0 ? row->numLookFrames : entry->numTravelFrames };
    }

    int SliderLAF::threeZoneValue (int x, float width) noexcept
    {
        // With a width of 90, the borders fall at 27 and 54: x = 26 gives 0, x = 30 gives 1 and x
        // = 60 gives 2.
        const auto position = (float) x;

        if (position < 0.3f * width)
            return 0;

        return position < 0.6f * width ? 1 : 2;
    }

    //==============================================================================
    void SliderLAF::setupLAF (SliderTypes type)
    {
        const auto strip = stripFor (type, theme);

        if (strip.resource < 0)
        {
            // With no strip, the frame count stays as it was and every frame is an empty image, so
            // drawFrame draws nothing.
            steps = numFrames;
            frames.clearQuick();
            frames.insertMultiple (0, {}, numFrames);
            return;
        }

        numFrames = strip.numFrames;
        // Click stepping wraps at steps, so selectors cycle through exactly the frames of their
        // strip.
        steps = numFrames;
        frames = artwork::cutStrip (artwork::load (strip.resource), numFrames);
    }

    //==============================================================================
    void SliderLAF::attachTo (juce::Slider& s)
    {
        slider = &s;
        attached = true;
        s.addMouseListener (this, true);
        s.addKeyListener (this);

        if (stepped || threeZone != 0)
        {
            // From the first press on, the slider ignores presses and drags itself: its value moves
            // only through this look's click handling.
            s.onDragStart = [safeThis = juce::Component::SafePointer<SliderLAF> (this)] {
                if (safeThis != nullptr && safeThis->slider != nullptr && safeThis->sliderType != NoImage)
                    safeThis->slider->setEnabled (false);
            };
        }
        else
        {
            // getSliderLayout places the box from the slider's size without reading these numbers.
            s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int) sliderSize.width, (int) (sliderSize.height * 0.01f));
        }

        if (auto* l = label.getComponent())
        {
            l->setVisible (false);

            // Only an editable box listens, so editorHidden can hide it again. Turning off the
            // double-click reset lets a double click open the editor instead of resetting the
            // value.
            if (editableValue != 0)
            {
                l->addListener (this);
                s.setDoubleClickReturnValue (false, 0.0, juce::ModifierKeys::altModifier);
            }
            else
            {
                l->setAlpha (0.0f);
            }
        }

        needsAttach = false;
    }

    void SliderLAF::drawFrame (juce::Graphics& g, int index)
    {
        // Reset first, so an early return reports that no frame was drawn.
        lastDrawnFrame = -1;

        if (! juce::isPositiveAndBelow (index, frames.size()) || ! frames.getReference (index).isValid())
            return;

        artwork::drawStretched (g, frames.getReference (index), drawArea);
        lastDrawnFrame = index;
    }

    void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float sliderPosProportional,
                                      float, float, juce::Slider& s)
    {
        if (needsAttach)
            attachTo (s);

        // The frame keeps its proportions: its height follows the width it is given.
        const auto drawWidth = imageSize.width;
        auto drawHeight = imageSize.height;

        // The frame keeps its aspect ratio: a 100 x 200 frame drawn 90 wide becomes 180 high.
        if (! frames.isEmpty() && frames.getReference (0).isValid() && frames.getReference (0).getWidth() > 0)
            drawHeight = drawWidth * ((float) frames.getReference (0).getHeight() / (float) frames.getReference (0).getWidth());

        drawArea = { 0.0f, 0.0f, drawWidth, drawHeight };

        // Left at the origin only while both the centre x and the image height are zero.
        if (imageCentre.x > 0.0f || imageSize.height > 0.0f)
            drawArea.setCentre (imageCentre.x, imageCentre.y);

        if (stepped || threeZone != 0)
        {
            const auto value = s.getValue();
            // The integer part of the value picks the frame, so a value of 2.7 shows frame 2. NaN
            // draws nothing.
            drawFrame (g, std::isfinite (value) ? (int) value : -1);
            return;
        }

        if (sliderType == OutputDisplay && editableValue != 0)
        {
            auto* l = label.getComponent();

            // While the value is being typed, no frame is drawn, so the editor shows alone.
            if (l == nullptr || l->isBeingEdited())
            {
                lastDrawnFrame = -1;
                return;
            }

            drawFrame (g, artwork::filmStripFrame (sliderPosProportional, numFrames));

            // A 30 px high display gives a 24 px font. The value is drawn with two decimals in the
            // right part of the frame.
            font = font.withHeight (0.8f * (float) s.getHeight()).withHorizontalScale (0.7f);
            g.setFont (font);
            g.setColour (juce::Colours::limegreen);
            g.drawText (juce::String (s.getValue(), 2),
                        juce::Rectangle<float> (0.47f * (float) width, 0.05f * (float) height, 0.55f * (float) width, 0.9f * (float) height),
                        juce::Justification::centred, true);
            return;
        }

        drawFrame (g, artwork::filmStripFrame (sliderPosProportional, numFrames));
    }

    juce::Label* SliderLAF::createSliderTextBox (juce::Slider& s)
    {
        auto* l = LookAndFeel_V2::createSliderTextBox (s);
        // Held through a SafePointer, so attachTo, the timers and the read-out notice when the box
        // is gone.
        label = l;
        l->setJustificationType (juce::Justification::centred);

        if (sliderType == HighPassArc || sliderType == LowPassArc)
            font.setHeight (0.35f * sliderSize.width);

        l->setFont (font);

        if (editableValue != 0)
        {
            l->setColour (juce::Label::textColourId, juce::Colours::limegreen);
            l->setColour (juce::Label::textWhenEditingColourId, juce::Colours::limegreen);
            l->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
            l->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
            l->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
            l->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
        }
        else
        {
            l->setColour (juce::Label::textColourId, juce::Colours::white);
            l->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
            l->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x99));
            l->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
            l->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        }

        return l;
    }

    juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& s)
    {
        // The slider's own size: JUCE asks from inside setBounds, before the owner fits the look,
        // and keeps the answer until the slider's next resize.
        const auto w = s.getWidth(), h = s.getHeight();
        juce::Slider::SliderLayout layout;
        layout.sliderBounds = { 0, 0, w, h };

        if (textBoxPosition == juce::Slider::NoTextBox)
        {
            // A 1 x 1 box at the far corner, just outside the slider's bounds.
            layout.textBoxBounds = { w, h, 1, 1 };
            return layout;
        }

        float boxW, boxH, centreX, centreY;

        if (sliderType == HighPassArc || sliderType == LowPassArc)
            boxW = (float) w, boxH = 0.15f * (float) h, centreX = 0.5f * (float) w, centreY = 0.96f * (float) h;
        else if (sliderType >= TremorGainArc && sliderType <= HighShelfGainArc)
            boxW = 0.97f * (float) w, boxH = 0.1f * (float) h, centreX = 0.5f * (float) w, centreY = 0.96f * (float) h;
        else if (sliderType == OutputDisplay)
            boxW = 0.65f * (float) w, boxH = (float) h, centreX = 0.7f * (float) w, centreY = 0.45f * (float) h;
        else
            boxW = 1.07f * (float) w, boxH = 0.1f * (float) h, centreX = 0.5f * (float) w, centreY = 0.9f * (float) h;

        const auto width = (int) boxW, height = (int) boxH;
        layout.textBoxBounds = { (int) centreX - width / 2, (int) centreY - height / 2, width, height };
        return layout;
    }

    void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
    {
        editor.setJustification (juce::Justification::centred);
        // Runs at every fill of the editor, so the font set here is applied again each time.
        editor.applyFontToAllText (font.withHeight (0.9f * font.getHeight()).withHorizontalScale (0.8f));
    }

    //==============================================================================
    void SliderLAF::mouseDown (const juce::MouseEvent& e)
    {
        // Kept for the three-zone press below, which reads its x.
        mouseDownPos = e.getMouseDownPosition();

        auto* s = slider.getComponent();

        if (s == nullptr || sliderType == NoImage)
            return;

        const auto left = e.mods.isLeftButtonDown();
        const auto right = e.mods.isRightButtonDown();
        const auto absoluteOnRightDrag = sliderType == LowBandFreqKnob || sliderType == MidBandFreqKnob
                                      || sliderType == HighBandFreqKnob || sliderType == FreqTrimSlider;

        // Sets velocity mode with a sensitivity of 0.1, toggled by ctrl for left presses and by
        // the right button for right presses. The frequency kinds skip this on a right press.
        if (left || (right && ! absoluteOnRightDrag))
            s->setVelocityModeParameters (0.1, 0, 0.1, true, left ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys::rightButtonModifier);

        if ((stepped || threeZone != 0) && clickStepEnabled && (left || right))
        {
            const auto v = (int) s->getValue();
            // With 3 steps, a left press goes 0, 1, 2, 0. A right press from 0 gives -1, which
            // wraps to 2.
            auto next = left ? (v + 1 < steps ? v + 1 : 0) : (v <= steps ? v - 1 : 0);

            if (next < 0)
                next = steps - 1;

            s->setValue (next, juce::sendNotificationAsync);
        }

        if (threeZone != 0 && left)
            s->setValue (threeZoneValue (mouseDownPos.x, sliderSize.width), juce::sendNotificationAsync);
    }

    void SliderLAF::mouseDoubleClick (const juce::MouseEvent&)
    {
        if (auto* l = label.getComponent(); l != nullptr && editableValue != 0)
        {
            l->setVisible (true);
            l->showEditor();
        }
    }

    void SliderLAF::editorHidden (juce::Label*, juce::TextEditor&)
    {
        if (auto* l = label.getComponent(); l != nullptr && editableValue != 0)
            l->setVisible (false);
    }

    bool SliderLAF::keyPressed (const juce::KeyPress&, juce::Component*)
    {
        juce::ModifierKeys::getCurrentModifiersRealtime();
        // Passes every key on to the slider's other handlers.
        return false;
    }

    //==============================================================================
    void SliderLAF::mouseEnter (const juce::MouseEvent&)
    {
        // Editable boxes take no part in the fading.
        if (editableValue != 0)
            return;

        // Stopping the fade-out lets a return of the mouse fade back in from the current alpha.
        stopTimer (fadeOutTimer);
        startTimer (fadeInTimer, 25);
    }

    void SliderLAF::mouseExit (const juce::MouseEvent&)
    {
        if (editableValue != 0)
            return;

        startTimer (fadeOutWaitTimer, 1000);
    }

    void SliderLAF::timerCallback (int timerID)
    {
        auto* s = slider.getComponent();
        auto* l = label.getComponent();

        if (s == nullptr || l == nullptr || sliderType == NoImage)
            return;

        // Alpha moves in steps of 1/255, as the label stores it.
        const auto quantised = [] (float alpha) { return (float) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f) / 255.0f; };

        if (timerID == fadeInTimer)
        {
            // For example, 0.6 + 0.2 gives 204 / 255, and stepping in these units lets the checks
            // below reach exactly 1 and 0.
            l->setAlpha (quantised (l->getAlpha() + fadeInStep));

            if (l->getAlpha() >= 1.0f)
                stopTimer (fadeInTimer);
        }
        else if (timerID == fadeOutTimer)
        {
            l->setAlpha (quantised (l->getAlpha() - fadeOutStep));

            if (l->getAlpha() <= 0.0f)
            {
                stopTimer (fadeOutTimer);
                // Once fully faded, any open edit is closed and its text discarded.
                l->hideEditor (true);
            }
        }
        else if (timerID == fadeOutWaitTimer)
        {
            // The check is repeated each second until the pointer has left both the slider and its
            // box and no edit is open.
            if (s->isMouseOverOrDragging (true) || l->isMouseOverOrDragging (true) || l->isBeingEdited())
                return;

            stopTimer (fadeOutWaitTimer);
            startTimer (fadeOutTimer, 50);
        }
    }
} // namespace LAFs
