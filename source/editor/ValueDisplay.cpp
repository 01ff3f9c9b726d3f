/*
 * Turns slider values into read-out text and drives when that text changes. sendChangedComponent
 * records the slider and shows its value, then arms either the band-frequency timer (fine-tune
 * sliders) or the revert timer. The band-frequency timer swaps in the band frequency and re-arms
 * the revert timer, which shows "VALUE" and drops the slider. The editable timer runs throughout
 * and only acts while no slider is held. Typed text in the label sets the held slider through
 * labelTextChanged.
 */
#include "ValueDisplay.h"

#include "../widgets/ArtworkImages.h"

#include <cmath>
#include <limits>

namespace
{
    // Links a fine-tune slider's identifier to its band slider's identifier and that band's
    // frequency table, all by pointer to globals.
    struct FineTuneBand
    {
        const juce::String* fineTuneIdentifier;
        const juce::String* bandIdentifier;
        const Globals::BandFreqTable* frequencies;
    };

    const FineTuneBand fineTuneBands[] {
        { &pLBFreqFTSldr, &pLBFreqSldr, &Globals::LBFreqs },
        { &pMBFreqFTSldr, &pMBFreqSldr, &Globals::MBFreqs },
        { &pHBFreqFTSldr, &pHBFreqSldr, &Globals::HBFreqs },
    };

    // Case-insensitive linear search; nullptr means the slider is not a fine-tune slider, which
    // sends sendChangedComponent down the plain revert path.
    const FineTuneBand* findFineTuneBand (const juce::String& sliderName) noexcept
    {
        for (const auto& band : fineTuneBands)
            if (sliderName.equalsIgnoreCase (*band.fineTuneIdentifier))
                return &band;

        return nullptr;
    }

    /** The table entry of a band-frequency step, truncated toward zero; a value outside the
        table's steps is held at its ends and one that is not a number gives the first entry. */
    float bandFrequencyAt (const Globals::BandFreqTable& table, double value) noexcept
    {
        const auto lastStep = (double) table.size() - 1.0;
        // For a 10-entry table: 3.7 gives step 3, 12 gives 9, -2 gives 0, and NaN or infinity
        // gives 0.
        const auto step = std::isfinite (value) ? (int) juce::jlimit (0.0, lastStep, value) : 0;
        return table[(size_t) step];
    }

    // One decimal with a K suffix, for example 2500 Hz gives "2.5K".
    juce::String kiloText (double hertz) { return juce::String (hertz / 1000.0, 1) + "K"; }
} // namespace

//==============================================================================
ValueDisplay::ValueDisplay (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    valueLabel.addListener (this);
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    valueLabel.setColour (juce::Label::textColourId, juce::Colours::limegreen);
    makeLabelNonEditable();
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setVisible (true);
    addAndMakeVisible (valueLabel);

    frameImage = artwork::load (ArtworkCatalogue::valueReadoutFrame);

    startTimer (editableTimer, editableIntervalMs);
}

ValueDisplay::~ValueDisplay()
{
    stopTimer (editableTimer);
    stopTimer (bandFrequencyTimer);
    stopTimer (revertTimer);
    valueLabel.removeListener (this);
}

void ValueDisplay::makeLabelNonEditable()
{
    valueLabel.setEditable (false, false, false);
}

//==============================================================================
juce::String ValueDisplay::valueText (const juce::String& sliderName, double value)
{
    const auto is = [&sliderName] (const juce::String& identifier) { return sliderName.equalsIgnoreCase (identifier); };

    // Each branch picks its format by comparing the name ignoring case against a parameter
    // identifier; the first match wins.
    if (is (pLBFreqSldr))
        return juce::String ((double) bandFrequencyAt (Globals::LBFreqs, value));

    if (is (pMBFreqSldr))
    {
        const auto hertz = (double) bandFrequencyAt (Globals::MBFreqs, value);
        // Only values above 1000 Hz take the K form: 1200 gives "1.2K", while exactly 1000 stays
        // "1000".
        return hertz > 1000.0 ? kiloText (hertz) : juce::String (hertz);
    }

    if (is (pHBFreqSldr))
        return kiloText ((double) bandFrequencyAt (Globals::HBFreqs, value));

    // Passing the value through float before formatting limits it to float precision; 12345 gives
    // "12.3K".
    if (is (pLPFreqSldr))
        return juce::String ((double) (float) (value / 1000.0), 1) + "K";

    if (is (pBiasSldr) || is (pTiboSatSldr))
        return juce::String (value, 1);

    if (is (pTiboSldr))
        return value == 0.0 ? juce::String ("OFF") : juce::String (value);

    // Any other slider is rounded to two decimals, so 0.456 shows as 0.46.
    return juce::String (std::round (value * 100.0) / 100.0);
}

juce::String ValueDisplay::bandFrequencyText (const juce::String& fineTuneName, float fineTuneValue,
                                              juce::AudioProcessorValueTreeState& parameters)
{
    const auto* band = findFineTuneBand (fineTuneName);

    if (band == nullptr)
        return {};

    auto bandValue = 0.0;

    // A null result for an unknown identifier leaves bandValue at 0, which selects the table's
    // first entry.
    if (const auto* raw = parameters.getRawParameterValue (*band->bandIdentifier))
        bandValue = (double) raw->load();

    const auto hertz = bandFrequencyAt (*band->frequencies, bandValue) + fineTuneValue;
    // Held at 1 Hz or more: a 20 Hz step with a -30 offset shows 1.
    return juce::String ((double) juce::jmax (1.0f, hertz));
}

//==============================================================================
void ValueDisplay::sendChangedComponent (LAFs::SliderLAF* laf)
{
    // A look that is not attached clears the slider, so the timers treat the read-out as showing
    // nothing, but the label text is left as it was.
    if (laf == nullptr || ! laf->attached)
    {
        slider = nullptr;
        return;
    }

    slider = laf->slider.getComponent();

    if (slider == nullptr)
        return;

    const auto name = slider->getName();

    // Text is not replaced while the user is typing into the label.
    if (! isEditorOpen())
        valueLabel.setText (valueText (name, slider->getValue()), juce::dontSendNotification);

    if (findFineTuneBand (name) != nullptr)
    {
        // Each fine-tune change cancels any pending revert and restarts the full 1500 ms wait
        // before the band frequency appears.
        stopTimer (revertTimer);
        stopTimer (bandFrequencyTimer);
        startTimer (bandFrequencyTimer, bandFrequencyDelayMs);
    }
    else
    {
        stopTimer (revertTimer);
        startTimer (revertTimer, revertDelayMs);
    }
}

void ValueDisplay::timerCallback (int timerID)
{
    // With no slider held, any timer tick only forces the label back to non-editable; this is the
    // editable timer's whole job.
    if (slider == nullptr)
    {
        makeLabelNonEditable();
        return;
    }

    // While the editor is open, neither timer is stopped, so both fire again on their next
    // interval and act once it closes.
    if (timerID == bandFrequencyTimer && ! isEditorOpen())
    {
        stopTimer (bandFrequencyTimer);
        const auto text = bandFrequencyText (slider->getName(), (float) slider->getValue(), processor.apvts);

        if (text.isNotEmpty())
            valueLabel.setText (text, juce::dontSendNotification);

        stopTimer (revertTimer);
        // "VALUE" therefore returns 3500 ms after the last fine-tune change.
        startTimer (revertTimer, revertAfterBandFrequencyMs);
    }
    else if (timerID == revertTimer && ! isEditorOpen())
    {
        valueLabel.setText ("VALUE", juce::dontSendNotification);
        slider = nullptr;
        stopTimer (revertTimer);
    }
}

//==============================================================================
void ValueDisplay::resized()
{
    valueLabel.setBounds (0, 0, getWidth(), getHeight());
    labelFont.setHeight ((float) getHeight() * 0.88f);
    labelFont.setHorizontalScale (0.8f);
    editorFont.setHeight ((float) getHeight() * 0.9f);

    // The font is set only when it differs, so an unchanged size does not reapply it.
    if (valueLabel.getFont() != labelFont)
        valueLabel.setFont (labelFont);
}

void ValueDisplay::paintOverChildren (juce::Graphics& g)
{
    // The frame is drawn after the label so it lies on top of the text area.
    artwork::drawStretched (g, frameImage, getLocalBounds().toFloat());
}

//==============================================================================
void ValueDisplay::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editorFont.setHorizontalScale (0.8f);
    editor.setJustification (juce::Justification::centred);
    editor.applyFontToAllText (editorFont);
}

void ValueDisplay::labelTextChanged (juce::Label* label)
{
    if (label != &valueLabel || slider == nullptr)
        return;

    // Typed text is outside input: too long or not a number is rejected and the slider's value
    // shown again; a number beyond the slider's range is held at its end.
    const auto text = valueLabel.getText();
    auto number = std::numeric_limits<double>::quiet_NaN();

    // Text longer than the limit stays NaN and is rejected without being parsed.
    if (text.length() <= maxTypedLength)
    {
        auto characters = text.getCharPointer();
        number = juce::CharacterFunctions::readDoubleValue (characters);
    }

    if (std::isnan (number))
        valueLabel.setText (valueText (slider->getName(), slider->getValue()), juce::dontSendNotification);
    else
        slider->setValue ((double) (float) juce::jlimit (slider->getMinimum(), slider->getMaximum(), number),
                          juce::sendNotificationAsync);

    // Restarting the revert timer keeps the accepted or restored value on screen for another 2500
    // ms.
    startTimer (revertTimer, revertDelayMs);
}
