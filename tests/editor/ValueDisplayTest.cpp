/*
 * Tests the value read-out that shows the hovered control's value in its parameter's format. The
 * display is driven through sendChangedComponent with a slider look, and its timers are fired by
 * hand through timerCallback. Three timers share the label. The editable timer runs from
 * construction. A control's change starts the revert timer, which brings back the word VALUE. A
 * fine-tune change starts the band-frequency timer instead, which shows the band's frequency
 * before the revert. Typed label text is parsed back into the shown slider.
 */
#include "editor/ValueDisplay.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "widgets/ArtworkCatalogue.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using LAFs::SliderLAF;

    /** A slider named after a parameter, with a look that has attached to it, as the panel
        hands them to the read-out. */
    struct NamedSlider
    {
        // The wide default range of plus and minus a million keeps test values such as 33000 from
        // being clamped. The look is marked attached and points at the slider, because an
        // unattached look only clears the display's slider.
        explicit NamedSlider (const juce::String& name, double value = 0.0, double minimum = -1.0e6, double maximum = 1.0e6)
            : look (SliderLAF::NoImage, juce::Slider::NoTextBox)
        {
            slider.setName (name);
            slider.setRange (minimum, maximum, 0.0);
            slider.setValue (value, juce::dontSendNotification);
            look.slider = &slider;
            look.attached = true;
        }

        SliderLAF look;
        juce::Slider slider;
    };

    // The display is given the 79 x 34 size the size-dependent checks start from. It reads band
    // steps from the fixture's processor, which the tests set with setPlainValue.
    struct ValueDisplayTest : public testing::Test
    {
        ValueDisplayTest() { display.setSize (79, 34); }

        juce::String text() const { return display.valueLabel.getText(); }
        bool isRunning (int id) const { return display.isTimerRunning (id); }
        int intervalOf (int id) const { return display.getTimerInterval (id); }

        // Only the look is handed over; the display reaches the slider through look.slider.
        void show (NamedSlider& s) { display.sendChangedComponent (&s.look); }

        PluginProcessor processor;
        ValueDisplay display { processor };
    };
} // namespace

TEST_F (ValueDisplayTest, StartsShowingTheWordValueInLimeOnBlackWithItsFrameAndTheEditableTimerRunning)
{
    const auto& label = display.valueLabel;
    EXPECT_EQ (label.getName(), "valueLabel");
    EXPECT_EQ (text(), "VALUE");
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId), juce::Colours::black);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::limegreen);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (label.getParentComponent(), &display);
    EXPECT_EQ (display.slider.getComponent(), nullptr);

    EXPECT_EQ (display.frameImage.getWidth(), 79);
    EXPECT_EQ (display.frameImage.getHeight(), 34);

    // Only the editable timer runs at first, every 30 ms. The band-frequency and revert timers
    // start only once a control is shown.
    EXPECT_TRUE (isRunning (ValueDisplay::editableTimer));
    EXPECT_EQ (intervalOf (ValueDisplay::editableTimer), 30);
    EXPECT_FALSE (isRunning (ValueDisplay::bandFrequencyTimer));
    EXPECT_FALSE (isRunning (ValueDisplay::revertTimer));
    // A false result lets key presses pass on rather than being consumed by the read-out.
    EXPECT_FALSE (display.keyPressed (juce::KeyPress ('a'), &display));
}

TEST_F (ValueDisplayTest, ShowsEachControlInTheFormatOfItsParameter)
{
    struct Case { const juce::String* identifier; double value; const char* expected; };

    const juce::String otherSlider { "someOtherSlider" };
    // For the three band-frequency sliders the value is a step index into a table; for the others
    // it is the plain value. An unknown name such as otherSlider falls back to a general format,
    // so 1234.5678 shows as "1234.57".
    const Case cases[] {
        { &pLBFreqSldr, 0.0, "11.2" },     { &pLBFreqSldr, 23.0, "554.5" },   { &pLBFreqSldr, 5.7, "26" },
        { &pMBFreqSldr, 12.0, "1.0K" },    { &pMBFreqSldr, 11.0, "867" },     { &pMBFreqSldr, 23.0, "6.8K" },
        { &pMBFreqSldr, 0.0, "131" },
        { &pHBFreqSldr, 0.0, "3.4K" },     { &pHBFreqSldr, 21.0, "20.5K" },   { &pHBFreqSldr, 13.0, "9.8K" },
        { &pLPFreqSldr, 20500.0, "20.5K" }, { &pLPFreqSldr, 33000.0, "33.0K" }, { &pLPFreqSldr, 10000.0, "10.0K" },
        { &pBiasSldr, -12.0, "-12.0" },    { &pBiasSldr, -35.96, "-36.0" },   { &pBiasSldr, 0.0, "0.0" },
        { &pTiboSldr, 0.0, "OFF" },        { &pTiboSldr, 25.0, "25" },        { &pTiboSldr, 47.5, "47.5" },
        { &pTiboSatSldr, 2.0, "2.0" },     { &pTiboSatSldr, 10.0, "10.0" },
        { &pMainOutSldr, 0.125, "0.13" },  { &pMainOutSldr, -3.0, "-3" },     { &pMainOutSldr, -0.125, "-0.13" },
        { &otherSlider, 1234.5678, "1234.57" }, { &otherSlider, 123456.78, "123457" },
        { &pMBFreqFTSldr, -12.0, "-12" },  { &pHBFreqFTSldr, 250.0, "250" },  { &pLBFreqFTSldr, 3.0, "3" },
    };

    for (const auto& c : cases)
    {
        // Each identifier is also tried in upper case, so the format is chosen by name without
        // regard to case.
        for (const auto& name : { *c.identifier, c.identifier->toUpperCase() })
        {
            SCOPED_TRACE (name + " at " + juce::String (c.value));
            NamedSlider s (name, c.value);
            show (s);
            EXPECT_EQ (text(), c.expected);
            EXPECT_EQ (display.slider.getComponent(), &s.slider);
        }
    }
}

TEST_F (ValueDisplayTest, BandStepsOutsideTheTablesAreHeldAtTheirEnds)
{
    struct Case { const juce::String* identifier; double value; const char* expected; };

    // A step below zero or a NaN shows the table's first entry, and a step past the end shows its
    // last. For example, low band at -3 gives "11.2" and at 24 gives "554.5".
    const Case cases[] {
        { &pLBFreqSldr, -3.0, "11.2" },  { &pLBFreqSldr, 24.0, "554.5" }, { &pLBFreqSldr, 1.0e300, "554.5" },
        { &pMBFreqSldr, -0.5, "131" },   { &pMBFreqSldr, 40.0, "6.8K" },
        { &pHBFreqSldr, -1.0e300, "3.4K" }, { &pHBFreqSldr, 99.0, "20.8K" },
        { &pHBFreqSldr, std::numeric_limits<double>::quiet_NaN(), "3.4K" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.identifier + " at " + juce::String (c.value));
        // valueText is static, so these cases need no shown slider and start no timer.
        EXPECT_EQ (ValueDisplay::valueText (*c.identifier, c.value), c.expected);
    }
}

TEST_F (ValueDisplayTest, AnOrdinaryControlShowsItsValueUntilTheRevertTimerFiresThenTheWordValue)
{
    NamedSlider s (pTiboSldr, 25.0);
    show (s);

    EXPECT_EQ (text(), "25");
    EXPECT_TRUE (isRunning (ValueDisplay::revertTimer));
    EXPECT_EQ (intervalOf (ValueDisplay::revertTimer), 2500);
    EXPECT_FALSE (isRunning (ValueDisplay::bandFrequencyTimer));

    // The editable timer leaves the shown text alone.
    display.timerCallback (ValueDisplay::editableTimer);
    EXPECT_EQ (text(), "25");

    // The revert returns the label to VALUE, forgets the slider and stops itself, while the
    // editable timer keeps running.
    display.timerCallback (ValueDisplay::revertTimer);
    EXPECT_EQ (text(), "VALUE");
    EXPECT_EQ (display.slider.getComponent(), nullptr);
    EXPECT_FALSE (isRunning (ValueDisplay::revertTimer));
    EXPECT_TRUE (isRunning (ValueDisplay::editableTimer));
}

TEST_F (ValueDisplayTest, AFineTuneSliderShowsItsOffsetThenTheBandFrequencyThenTheWordValue)
{
    struct Case { const juce::String* fineTune; const juce::String* band; float step, offset; const char* offsetText, *frequencyText; };

    // The frequency text is the band's table frequency plus the offset, written in plain hertz
    // without a K suffix. For example, low-band step 23 shows "554.5" and a fine-tune of 3 gives
    // "557.5". High-band step 0 shows "3.4K" and an offset of -1000 gives "2400".
    const Case cases[] {
        { &pMBFreqFTSldr, &pMBFreqSldr, 12.0f, -12.0f, "-12", "1022" },
        { &pMBFreqFTSldr, &pMBFreqSldr, 23.0f, 200.0f, "200", "7029" },
        { &pLBFreqFTSldr, &pLBFreqSldr, 23.0f, 3.0f, "3", "557.5" },
        { &pLBFreqFTSldr, &pLBFreqSldr, 0.0f, -10.0f, "-10", "1.2" },
        { &pHBFreqFTSldr, &pHBFreqSldr, 4.0f, 1000.0f, "1000", "5840" },
        { &pHBFreqFTSldr, &pHBFreqSldr, 0.0f, -1000.0f, "-1000", "2400" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.fineTune + " at " + juce::String (c.offset));
        test_helpers::setPlainValue (processor, *c.band, c.step);

        // A hover just before leaves its revert pending; the fine-tune change stops it.
        NamedSlider other (pTiboSldr, 25.0);
        show (other);

        NamedSlider s (*c.fineTune, c.offset);
        show (s);
        EXPECT_EQ (text(), c.offsetText);
        // A fine-tune change waits 1500 ms before showing the frequency and cancels the revert
        // left by the earlier hover.
        EXPECT_TRUE (isRunning (ValueDisplay::bandFrequencyTimer));
        EXPECT_EQ (intervalOf (ValueDisplay::bandFrequencyTimer), 1500);
        EXPECT_FALSE (isRunning (ValueDisplay::revertTimer));

        // After the frequency is shown, the revert runs on a shorter interval, 2000 ms instead of
        // 2500.
        display.timerCallback (ValueDisplay::bandFrequencyTimer);
        EXPECT_EQ (text(), c.frequencyText);
        EXPECT_FALSE (isRunning (ValueDisplay::bandFrequencyTimer));
        EXPECT_TRUE (isRunning (ValueDisplay::revertTimer));
        EXPECT_EQ (intervalOf (ValueDisplay::revertTimer), 2000);

        display.timerCallback (ValueDisplay::revertTimer);
        EXPECT_EQ (text(), "VALUE");
        EXPECT_EQ (display.slider.getComponent(), nullptr);
    }
}

TEST_F (ValueDisplayTest, TheBandFrequencyNeverFallsBelowOneHertzAndOtherSlidersHaveNone)
{
    test_helpers::setPlainValue (processor, pLBFreqSldr, 0.0f);
    // The low-band step 0 frequency of 11.2 minus 50 would go below zero, so the result is held at
    // "1". With -10 it gives "1.2", and the identifier again matches in upper case. A band slider
    // itself has no fine-tune frequency and yields an empty string.
    EXPECT_EQ (ValueDisplay::bandFrequencyText (pLBFreqFTSldr, -50.0f, processor.apvts), "1");
    EXPECT_EQ (ValueDisplay::bandFrequencyText (pLBFreqFTSldr.toUpperCase(), -10.0f, processor.apvts), "1.2");
    EXPECT_EQ (ValueDisplay::bandFrequencyText (pLBFreqSldr, 3.0f, processor.apvts), "");
}

TEST_F (ValueDisplayTest, HoveringAnotherControlWhileTheBandFrequencyIsPendingShowsItAndTheRevertFollowsThatTimer)
{
    test_helpers::setPlainValue (processor, pMBFreqSldr, 12.0f);
    NamedSlider fineTune (pMBFreqFTSldr, -12.0);
    NamedSlider bias (pBiasSldr, -12.0);

    show (fineTune);
    // The bias hover replaces the text and starts the revert at 2500 ms, but it does not stop the
    // pending band-frequency timer.
    show (bias);
    EXPECT_EQ (text(), "-12.0");
    EXPECT_TRUE (isRunning (ValueDisplay::bandFrequencyTimer));
    EXPECT_EQ (intervalOf (ValueDisplay::revertTimer), 2500);

    // When the band timer fires while another control is shown, the text stays that control's. The
    // revert is still restarted at the shorter 2000 ms.
    display.timerCallback (ValueDisplay::bandFrequencyTimer);
    EXPECT_EQ (text(), "-12.0");
    EXPECT_FALSE (isRunning (ValueDisplay::bandFrequencyTimer));
    EXPECT_TRUE (isRunning (ValueDisplay::revertTimer));
    EXPECT_EQ (intervalOf (ValueDisplay::revertTimer), 2000);

    display.timerCallback (ValueDisplay::revertTimer);
    EXPECT_EQ (text(), "VALUE");
}

TEST_F (ValueDisplayTest, ALookNotYetAttachedClearsTheSliderAndLeavesTheTextAndTimers)
{
    NamedSlider shown (pTiboSldr, 25.0);
    show (shown);

    NamedSlider unattached (pBiasSldr, -12.0);
    unattached.look.attached = false;
    // An unattached look clears the display's slider without touching the text or any timer.
    display.sendChangedComponent (&unattached.look);

    EXPECT_EQ (text(), "25");
    EXPECT_EQ (display.slider.getComponent(), nullptr);
    EXPECT_TRUE (isRunning (ValueDisplay::revertTimer));

    // The revert finds no slider: the text stays until the next call.
    display.timerCallback (ValueDisplay::revertTimer);
    EXPECT_EQ (text(), "25");

    // A null look also leaves the text as it is.
    display.sendChangedComponent (nullptr);
    EXPECT_EQ (text(), "25");
}

TEST_F (ValueDisplayTest, ASliderDestroyedWhileShownIsNoLongerRead)
{
    auto s = std::make_unique<NamedSlider> (pMBFreqFTSldr, -12.0);
    // The display holds the slider so that it reads as null once the slider is destroyed. Both
    // timers then leave the last text, "-12", in place.
    show (*s);
    s.reset();

    display.timerCallback (ValueDisplay::bandFrequencyTimer);
    display.timerCallback (ValueDisplay::revertTimer);
    EXPECT_EQ (text(), "-12");
    EXPECT_EQ (display.slider.getComponent(), nullptr);
}

TEST_F (ValueDisplayTest, TheEditableTimerMakesTheLabelNonEditableOnlyWhileNoSliderIsShown)
{
    auto& label = display.valueLabel;
    NamedSlider s (pTiboSldr, 25.0);
    show (s);

    // Editability is set by hand so that the timer's effect can be seen. While a slider is shown
    // the timer keeps it; once the revert clears the slider, the timer turns both single and
    // double click editing off.
    label.setEditable (true, true);
    display.timerCallback (ValueDisplay::editableTimer);
    EXPECT_TRUE (label.isEditableOnSingleClick());

    display.timerCallback (ValueDisplay::revertTimer);
    display.timerCallback (ValueDisplay::editableTimer);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());
}

TEST_F (ValueDisplayTest, WhileTheLabelsEditorIsOpenTheTextStaysAndTheTimersStillRun)
{
    auto& label = display.valueLabel;
    test_helpers::setPlainValue (processor, pMBFreqSldr, 12.0f);
    NamedSlider fineTune (pMBFreqFTSldr, -12.0);
    show (fineTune);

    label.setEditable (true, true);
    // The editor uses the label's centred justification.
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getJustificationType(), juce::Justification::centred);

    NamedSlider bias (pBiasSldr, -12.0);
    show (bias);
    // While the editor is open, a new hover does not replace the editor's text. The revert timer
    // is still restarted.
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "-12");
    EXPECT_TRUE (isRunning (ValueDisplay::revertTimer));

    display.timerCallback (ValueDisplay::bandFrequencyTimer);
    display.timerCallback (ValueDisplay::revertTimer);
    // Timer callbacks that arrive while the editor is open leave their timers running, and the
    // shown slider is kept.
    EXPECT_TRUE (isRunning (ValueDisplay::bandFrequencyTimer));
    EXPECT_TRUE (isRunning (ValueDisplay::revertTimer));
    EXPECT_EQ (display.slider.getComponent(), &bias.slider);

    label.hideEditor (true);
    // Once the editor is closed, the revert acts as usual.
    display.timerCallback (ValueDisplay::revertTimer);
    EXPECT_EQ (text(), "VALUE");
}

TEST_F (ValueDisplayTest, TypedTextSetsTheSliderWithinItsRangeAndTextThatIsNoNumberOrTooLongIsRejected)
{
    struct Case { juce::String typed; double expectedValue; const char* expectedText; };

    // Typed text is read for a leading number and stored as a float, then clamped to the slider's
    // range of -12 to 12. So "40" sets 12, "-inf" sets -12, "abc" sets 0 and "0.1" sets 0.1f.
    // Accepted text stays as typed, for example "-2.25 dB". A NaN, or text longer than
    // maxTypedLength, leaves the value at 1.5 and shows the slider's value again.
    const Case cases[] {
        { "3.5", 3.5, "3.5" },
        { "-2.25 dB", -2.25, "-2.25 dB" },
        { "abc", 0.0, "abc" },                  // no leading number reads as 0
        { "40", 12.0, "40" },                   // held at the range's end
        { "1e999", 12.0, "1e999" },
        { "-inf", -12.0, "-inf" },
        { "0.1", (double) 0.1f, "0.1" },        // single precision
        { "nan", 1.5, "1.5" },                  // rejected: the slider's value shows again
        { juce::String::repeatedString ("1", ValueDisplay::maxTypedLength + 1), 1.5, "1.5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        NamedSlider s (pMainOutSldr, 1.5, -12.0, 12.0);
        show (s);
        // Stopping the revert first shows that the typed text itself restarts it at 2500 ms.
        display.stopTimer (ValueDisplay::revertTimer);

        // Synchronous notification makes the display's text handler run before the checks below.
        display.valueLabel.setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (s.slider.getValue(), c.expectedValue);
        EXPECT_EQ (text(), c.expectedText);
        EXPECT_TRUE (isRunning (ValueDisplay::revertTimer));
        EXPECT_EQ (intervalOf (ValueDisplay::revertTimer), 2500);
    }

    // With no slider shown, typed text changes nothing.
    display.timerCallback (ValueDisplay::revertTimer);
    // Once the revert has cleared the slider, typed text sets no value.
    display.valueLabel.setText ("5", juce::sendNotificationSync);
    EXPECT_EQ (display.slider.getComponent(), nullptr);
}

TEST_F (ValueDisplayTest, TheLabelFillsTheReadoutWithFontsScaledToItsHeight)
{
    for (const auto& size : { juce::Point<int> (79, 34), juce::Point<int> (158, 68), juce::Point<int> (40, 17) })
    {
        SCOPED_TRACE (size.toString());
        display.setSize (size.x, size.y);

        EXPECT_EQ (display.valueLabel.getBounds(), juce::Rectangle<int> (0, 0, size.x, size.y));
        // The label fills the read-out and its font follows the height. For example, 34 px high
        // gives a font height of 29.92 with a horizontal scale of 0.8, and an editor font of 0.9
        // of the height.
        EXPECT_FLOAT_EQ (display.valueLabel.getFont().getHeight(), (float) size.y * 0.88f);
        EXPECT_FLOAT_EQ (display.valueLabel.getFont().getHorizontalScale(), 0.8f);
        EXPECT_FLOAT_EQ (display.editorFont.getHeight(), (float) size.y * 0.9f);
    }
}

TEST_F (ValueDisplayTest, TheFrameIsDrawnOverTheLabel)
{
    const auto withFrame = test_helpers::paintToImage (display);
    const auto labelOnly = test_helpers::paintToImage (display.valueLabel);

    ASSERT_EQ (withFrame.getBounds(), labelOnly.getBounds());
    bool differs = false;

    // Any pixel that differs between painting the whole read-out and painting the label alone
    // shows that the frame is drawn over the label.
    for (int y = 0; y < withFrame.getHeight() && ! differs; ++y)
        for (int x = 0; x < withFrame.getWidth() && ! differs; ++x)
            differs = withFrame.getPixelAt (x, y) != labelOnly.getPixelAt (x, y);

    EXPECT_TRUE (differs);
}
