#include "SpectAnalyserComponent.h"

#include "../shared/GraphColours.h"

namespace
{
    const juce::Colour inputColour { 0xa6ffff00 }; // yellow
    const auto outputColour = curve1Colour.withAlpha ((juce::uint8) 0xa6);
} // namespace

SpectAnalyserComponent::SpectAnalyserComponent (PluginProcessor& processor)
    : pluginProcessor (processor),
      inputProducer (processor.inputFifo),
      outputProducer (processor.outputFifo)
{
    setInterceptsMouseClicks (false, true);
    setOpaque (false);
    startTimer (tickIntervalMs);
}

SpectAnalyserComponent::~SpectAnalyserComponent()
{
    stopTimer();
}

void SpectAnalyserComponent::paint (juce::Graphics& g)
{
    const auto shift = juce::AffineTransform::translation ((float) (int) (0.005f * (float) getWidth()),
                                                           (float) (int) (0.005f * (float) getHeight()));
    auto inputPath = inputProducer.getLatestPath();
    auto outputPath = outputProducer.getLatestPath();
    inputPath.applyTransform (shift);
    outputPath.applyTransform (shift);

    if (! pluginProcessor.isPlaying.load (std::memory_order_relaxed))
        return;

    if (! inputHidden)
        fillPathBelow (g, inputPath, inputColour);

    if (! outputHidden)
        fillPathBelow (g, outputPath, outputColour);
}

void SpectAnalyserComponent::resized() {}

void SpectAnalyserComponent::parameterValueChanged (int, float) {}

void SpectAnalyserComponent::parameterGestureChanged (int, bool) {}

void SpectAnalyserComponent::timerCallback()
{
    const auto bounds = getLocalBounds().toFloat();
    const auto sampleRate = pluginProcessor.getPreparedSampleRate();
    const auto newInput = inputProducer.process (bounds, sampleRate);
    const auto newOutput = outputProducer.process (bounds, sampleRate);

    // Spectra arrive far less often than the timer polls, and on silence they flicker below the
    // bottom edge, where nothing of them shows: repaint only when what is drawn changed.
    DrawnState drawn { ! inputHidden, ! outputHidden, pluginProcessor.isPlaying.load (std::memory_order_relaxed), {}, {} };
    if (! newInput && ! newOutput && drawn.inputShown == lastDrawn.inputShown && drawn.outputShown == lastDrawn.outputShown
        && drawn.playing == lastDrawn.playing)
        return;

    // Everything below a path is filled, so a path wholly below the bottom edge shows nothing.
    const auto visible = [this] (const juce::Path& path) { return path.getBounds().getY() < (float) getHeight() ? path : juce::Path(); };

    if (drawn.playing)
    {
        if (drawn.inputShown)
            drawn.input = visible (inputProducer.getLatestPath());
        if (drawn.outputShown)
            drawn.output = visible (outputProducer.getLatestPath());
    }

    if (drawn != lastDrawn)
    {
        lastDrawn = std::move (drawn);
        repaint();
    }
}

void SpectAnalyserComponent::fillPathBelow (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    // An empty path would start the area at the top left corner.
    if (path.isEmpty())
        return;

    auto area = path;
    const auto bottom = 2.0f * (float) getHeight();
    area.lineTo ((float) getWidth(), bottom);
    area.lineTo (0.0f, bottom);
    area.closeSubPath();
    g.setColour (colour);
    g.fillPath (area);
}
