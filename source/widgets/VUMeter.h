#pragma once

#include "PictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace meters
{
    /** The small IN/OUT level read-out: its frame stretched over its bounds, and the input and
        output levels in dB with one decimal in lime green. Its own timer reads the sources 40
        times a second, so the numbers follow the levels whatever the owner does, and repaints
        only a field whose text changed: an idle meter costs no drawing.

        Note: message thread only. The level sources are called at construction and on every
        tick, without a check: they must stay callable for the meter's whole life. */
    class VUMeter : public juce::Component,
                    public juce::MultiTimer
    {
    public:
        /** A value the meter reads: a level in dB or a sample rate in Hz. */
        using Source = std::function<float()>;

        enum TimerIds { repaintTimer = 0 };

        static constexpr int repaintIntervalMs = 25;

        /** Copies the sources, reads the levels, loads the frame and starts the repaint timer.
            @param inputLevelSource   the input level in dB, shown in the IN field
            @param outputLevelSource  the output level in dB, shown in the OUT field
            @param sampleRateSource   the current sample rate in Hz; kept, never called by the meter */
        VUMeter (Source inputLevelSource, Source outputLevelSource, Source sampleRateSource);
        ~VUMeter() override;

        /** The text of a level: fixed notation with one decimal, rounded to nearest ("-60.0", "3.2");
            "--" for a level that is not a finite number. */
        static juce::String levelText (float levelDb);

        /** The IN field of a meter of the given size: 0.4 x width by height, centred on 0.31 x width. */
        static juce::Rectangle<float> inputFieldFor (float width, float height) noexcept;

        /** The OUT field: 0.4 x width by height, centred on 0.85 x width, so it reaches past the
            right edge and the meter's bounds clip it. */
        static juce::Rectangle<float> outputFieldFor (float width, float height) noexcept;

        /** The frame image; null when the resource does not decode, and then only the numbers are drawn. */
        const juce::Image& getFrameImage() const noexcept { return meterImage; }

        /** The texts the fields show now: IN, then OUT. */
        const juce::String& getInputText() const noexcept { return inputText; }
        const juce::String& getOutputText() const noexcept { return outputText; }

        //==============================================================================
        void paint (juce::Graphics&) override;
        void timerCallback (int timerID) override;

    private:
        Source inputLevelSource;
        Source outputLevelSource;
        Source sampleRateSource;

        juce::Font textFont { 17.0f, juce::Font::plain }; // height and horizontal scale set at each paint
        juce::Image meterImage;
        PictureCache<juce::Image> frameCache;
        float inputLevelDb = 0.0f, outputLevelDb = 0.0f; // as last read
        juce::String inputText, outputText;

        /** Reads both sources; repaints each field whose text changed. */
        void readLevels();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
    };
} // namespace meters
