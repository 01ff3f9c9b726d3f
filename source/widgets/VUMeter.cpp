/*
 * Shows the input and output levels as text over a stretched frame image. The constructor reads
 * both level sources once and starts a 25 ms timer. Each tick calls readLevels, which compares
 * each fresh reading with the last, reformats only a changed level and repaints only a field whose
 * text changed. paint draws the frame through frameCache, then both texts in a font sized from the
 * component's height. The field geometry sits in the static inputFieldFor and outputFieldFor, so
 * paint and readLevels use the same rectangles.
 */
#include "VUMeter.h"

#include "ArtworkCatalogue.h"
#include "ArtworkImages.h"

#include <cmath>
#include <tuple>

namespace meters
{
    namespace
    {
        constexpr float fieldWidthRatio = 0.4f;
        constexpr float inputCentreRatio = 0.31f;
        constexpr float outputCentreRatio = 0.85f;
        constexpr float textHeightRatio = 0.86f;
        constexpr float textHorizontalScale = 0.65f;

        juce::Rectangle<float> fieldCentredOn (float centreX, float width, float height) noexcept
        {
            // Example: width 200, height 20 and centre 0.31 give an 80 x 20 field from x 22 to
            // 102; with 0.85 it runs from 130 to 210.
            return juce::Rectangle<float> (fieldWidthRatio * width, height).withCentre ({ centreX * width, 0.5f * height });
        }
    } // namespace

    VUMeter::VUMeter (Source newInputLevelSource, Source newOutputLevelSource, Source newSampleRateSource)
        : inputLevelSource (std::move (newInputLevelSource)),
          outputLevelSource (std::move (newOutputLevelSource)),
          sampleRateSource (std::move (newSampleRateSource)),
          meterImage (artwork::load (ArtworkCatalogue::levelReadoutFrame))
    {
        jassert (inputLevelSource != nullptr && outputLevelSource != nullptr);
        // Read once here so the first paint shows the current levels instead of waiting for the
        // first tick.
        inputLevelDb = inputLevelSource();
        outputLevelDb = outputLevelSource();
        inputText = levelText (inputLevelDb);
        outputText = levelText (outputLevelDb);
        startTimer (repaintTimer, repaintIntervalMs);
    }

    VUMeter::~VUMeter()
    {
        stopTimer (repaintTimer);
    }

    juce::String VUMeter::levelText (float levelDb)
    {
        // A level that is not a number would otherwise read "nan" or "inf".
        if (! std::isfinite (levelDb))
            return "--";

        return juce::String ((double) levelDb, 1);
    }

    juce::Rectangle<float> VUMeter::inputFieldFor (float width, float height) noexcept
    {
        return fieldCentredOn (inputCentreRatio, width, height);
    }

    juce::Rectangle<float> VUMeter::outputFieldFor (float width, float height) noexcept
    {
        return fieldCentredOn (outputCentreRatio, width, height);
    }

    void VUMeter::paint (juce::Graphics& g)
    {
        const auto width = (float) getWidth();
        const auto height = (float) getHeight();

        frameCache.draw (g, getLocalBounds(), meterImage, [this, width, height] (juce::Graphics& frame) {
            artwork::drawStretched (frame, meterImage, { width, height });
        });

        // The text height follows the meter: a 20-pixel-high meter draws 17.2-pixel text, squeezed
        // to 0.65 of its width.
        textFont.setHeightWithoutChangingWidth (textHeightRatio * height);
        textFont.setHorizontalScale (textHorizontalScale);
        g.setFont (textFont);
        g.setColour (juce::Colours::limegreen);

        g.drawText (inputText, inputFieldFor (width, height), juce::Justification::centred, true);
        g.drawText (outputText, outputFieldFor (width, height), juce::Justification::centred, true);
    }

    void VUMeter::readLevels()
    {
        const auto width = (float) getWidth(), height = (float) getHeight();

        // A glyph's edge may reach a pixel past its field.
        const auto repaintField = [this] (juce::Rectangle<float> field) {
            // The 2-pixel margin is clipped to the meter, so the OUT field's overhang past the
            // right edge is never repainted.
            const auto area = field.getSmallestIntegerContainer().expanded (2).getIntersection (getLocalBounds());
            if (! area.isEmpty())
                repaint (area);
        };

        // The tuples hold pointers to the members, so writes through them update the meter's own
        // cached level and text.
        for (auto [text, lastLevel, source, field] :
             { std::tuple { &inputText, &inputLevelDb, &inputLevelSource, inputFieldFor (width, height) },
               std::tuple { &outputText, &outputLevelDb, &outputLevelSource, outputFieldFor (width, height) } })
        {
            // The same level writes the same text: a level at rest costs no formatting.
            const auto level = (*source)();
            // NaN never equals itself, so without the isnan test a source stuck at NaN would be
            // reformatted on every tick.
            if (level == *lastLevel || (std::isnan (level) && std::isnan (*lastLevel)))
                continue;

            *lastLevel = level;
            auto newText = levelText (level);
            // Readings that round to the same text, such as -12.31 and -12.34, update the cached
            // level but repaint nothing.
            if (newText != *text)
            {
                *text = std::move (newText);
                repaintField (field);
            }
        }
    }

    void VUMeter::timerCallback (int timerID)
    {
        if (timerID == repaintTimer)
            readLevels();
    }
} // namespace meters
