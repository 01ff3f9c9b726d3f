#pragma once

#include "SpectAnalyserComponent.h"

#include "../processor/PluginProcessor.h"
#include "../widgets/ButtonLAF.h"
#include "../widgets/PictureCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** A plot of a curve on a logarithmic frequency axis in a plot area, with a read-out of the point
    of the curve nearest to the mouse while it is held down. The curve comes from a supplier of
    magnitudes. */
class Graph : public juce::Component
{
public:
    using MagnitudeSupplier = std::function<std::vector<double>()>;

    ~Graph() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}

    /** Rebuilds the curve from the supplier. */
    virtual void refresh() = 0;
    virtual void drawXAxisGuides (juce::Graphics&) = 0;
    virtual void drawYAxisGuides (juce::Graphics&) = 0;
    /** The read-out text for a point given as fractions of the plot area. */
    virtual juce::String getPopupTextForNormalizedScopePosition (float normX, float normY) = 0;

    juce::Rectangle<int> plotArea;
    MagnitudeSupplier fetchMagnitudes;
    juce::Colour curveColour { 0xff04c5ed };
    juce::Path responsePath;
    bool mouseIsDown = false;
    juce::Point<int> mousePosition;
    float sampleRate = 44100.0f;
};

/** The response graph of the analyser panel: the measured frequency response of the current
    settings over a decibel range the editor sets, the input and output spectra over it, and the
    switches that show or hide them.

    Note: message thread only. */
class IRGraph : public Graph,
                public juce::Timer,
                public juce::Button::Listener
{
public:
    static constexpr int refreshIntervalMs = 50;
    static inline const juce::Colour darkBackgroundColour { 0xff282828 }, plotBackgroundColour { 0xff0a0a0a },
                                     axisColour { 0xff555555 }, labelGreen { 0xff00cc00 }, curveGreen { 0xff00ff00 };

    IRGraph (PluginProcessor& processor, MagnitudeSupplier supplier);
    ~IRGraph() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void refresh() override;
    void drawXAxisGuides (juce::Graphics&) override;
    void drawYAxisGuides (juce::Graphics&) override;
    juce::String getPopupTextForNormalizedScopePosition (float normX, float normY) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    /** Runs or stops the graph's and the analyser's timers: nothing of the panel runs while it
        is hidden. */
    void setRunning (bool shouldRun);

    /** The frequencies of the grid: decades (labelled) and the lines between them. */
    struct FrequencyGrid { std::vector<float> decades, minors; };
    FrequencyGrid frequencyGrid() const;

    /** A level of the spectra's scale on the right of the plot and the line box of its label, in
        plot coordinates. */
    struct LevelLabel { int decibels; juce::Rectangle<float> box; };

    /** The spectra's level labels that fit, from the top down: a label is left out where its box
        would come within a quarter of its height of the box above it. Every level keeps its line. */
    std::vector<LevelLabel> levelLabels() const;

    PluginProcessor& pluginProcessor;
    float rangeTopDb = 3.0f;
    float rangeBottomDb = -3.0f;
    float minFrequency = 1.0f;
    SpectAnalyserComponent analyser;
    LAFs::ButtonLAF inPlotLAF { LAFs::ButtonLAF::NoImage, false, false };
    juce::ToggleButton inPlotBtn;
    LAFs::ButtonLAF outPlotLAF { LAFs::ButtonLAF::NoImage, false, false };
    juce::ToggleButton outPlotBtn;

private:
    /** What the background picture shows besides the size. */
    struct BackgroundLook
    {
        float sampleRate = 0.0f, rangeTopDb = 0.0f, rangeBottomDb = 0.0f;
        bool inputShown = false, outputShown = false;

        bool operator== (const BackgroundLook&) const = default;
    };

    /** What a paint shows: the background and the curve. */
    struct PaintedLook
    {
        BackgroundLook background;
        juce::uint64 curveVersion = 0;
        bool curveEmpty = true;

        bool operator== (const PaintedLook&) const = default;
    };

    /** Background, plot area, labels and both grids. */
    void paintBackground (juce::Graphics&);
    /** What a paint would show now. */
    PaintedLook currentLook() const;

    // The spectra's scale on the right: its levels in dB and the height of their labels.
    static constexpr int spectrumLevels[] { 0, -6, -12, -18, -24, -30, -40, -50, -60, -70, -80 };
    static constexpr float levelLabelHeight = 12.0f;

    /** Where a level of the spectra's scale lies, in plot coordinates. */
    float levelY (int decibels) const;

    PaintedLook paintedLook;
    juce::uint64 curveVersion = 0; // counts the curves refresh built
    PictureCache<BackgroundLook> backgroundCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRGraph)
};
