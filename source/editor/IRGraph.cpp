/*
 * Graph tracks a press inside its plot area and the pointer's position while it is dragged.
 * IRGraph plots a response curve, taken from its magnitude supplier, on a logarithmic frequency
 * axis from minFrequency to half the sample rate and over a decibel range, with an analyser
 * component covering the plot area and two switches that show or hide its input and output spectra
 * and are written to the processor's extra state. A timer rebuilds the curve and compares what
 * would be drawn with what was last painted, repainting only the plot area when just the curve
 * changed. Background, labels and grids come from a cached picture keyed on the size, rate, range
 * and switches; each paint adds the curve, the frame, the read-out at the point nearest a press,
 * or a waiting text while there is no curve.
 */
#include "IRGraph.h"

#include <cmath>

//==============================================================================
void Graph::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Only a press inside the plot area starts a read-out; its right and bottom edges are
    // exclusive.
    if (p.x >= plotArea.getX() && p.y >= plotArea.getY() && p.x < plotArea.getRight() && p.y < plotArea.getBottom())
    {
        mouseIsDown = true;
        mousePosition = p;
        repaint();
    }
}

void Graph::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that began outside the plot area never set mouseIsDown, so it shows nothing.
    if (! mouseIsDown)
        return;

    mousePosition = e.getPosition();
    repaint();
}

void Graph::mouseUp (const juce::MouseEvent&)
{
    // Cleared on any release, and the repaint removes the dot and the read-out.
    mouseIsDown = false;
    repaint();
}

//==============================================================================
IRGraph::IRGraph (PluginProcessor& p, MagnitudeSupplier supplier)
    : pluginProcessor (p), analyser (p)
{
    fetchMagnitudes = std::move (supplier);
    setInterceptsMouseClicks (true, true);
    setOpaque (true); // nothing of the window behind it needs drawing
    startTimer (refreshIntervalMs);

    addAndMakeVisible (analyser);
    for (auto [button, look, key] : { std::tuple { &inPlotBtn, &inPlotLAF, &Globals::pInActvBtn },
                                      std::tuple { &outPlotBtn, &outPlotLAF, &Globals::pOutActvBtn } })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
        button->setLookAndFeel (look);
        button->setClickingTogglesState (true);

        // On unless the stored entry is exactly 1, so a new instance shows both spectra.
        button->setToggleState ((int) p.getEXTRAState (*key, Globals::pEXTRATree) != 1, juce::dontSendNotification);
    }

    // The analyser's hidden flags start from the switches' stored states; buttonClicked keeps them
    // in step afterwards.
    analyser.inputHidden = ! inPlotBtn.getToggleState();
    analyser.outputHidden = ! outPlotBtn.getToggleState();
}

void IRGraph::setRunning (bool shouldRun)
{
    if (shouldRun)
    {
        startTimer (refreshIntervalMs);
        // The graph's refresh timer and the analyser's tick start and stop together, so a hidden
        // graph does no work.
        analyser.startTimer (SpectAnalyserComponent::tickIntervalMs);
    }
    else
    {
        stopTimer();
        analyser.stopTimer();
    }
}

IRGraph::~IRGraph()
{
    stopTimer();
    // The buttons are detached from their look-and-feel objects so that neither holds a pointer to
    // one while the members are destroyed.
    inPlotBtn.setLookAndFeel (nullptr);
    outPlotBtn.setLookAndFeel (nullptr);
}

//==============================================================================
void IRGraph::refresh()
{
    // With no supplier or no width there is nothing to draw into, and the last curve stays.
    if (! fetchMagnitudes || getWidth() == 0)
        return;

    // Without a rate or a range there is no axis to place the curve on.
    if (! (sampleRate > 0.0f) || ! (rangeTopDb != rangeBottomDb) || ! std::isfinite (rangeTopDb - rangeBottomDb))
        return;

    const auto magnitudes = fetchMagnitudes();
    juce::Path path;

    // The axis runs in log10 from minFrequency to Nyquist, the same mapping the grid and the
    // read-out use.
    const auto lMax = std::log10 (0.5 * (double) sampleRate);
    const auto lMin = std::log10 ((double) minFrequency);
    // The bins are taken to span 0 Hz to Nyquist, so bin k lies at k * rate / (2 * size): with 512
    // magnitudes at 48000 Hz, bin 256 is 256 * 48000 / 1024 = 12000 Hz.
    const auto n = 2.0f * (float) magnitudes.size();

    for (size_t k = 0; k < magnitudes.size(); ++k)
    {
        auto v = magnitudes[k];
        // A non-finite magnitude is drawn as 1.0, that is at 0 dB.
        if (! std::isfinite (v))
            v = 1.0;

        const auto f = (float) k * sampleRate / n;
        // Bin 0 (0 Hz) and anything below minFrequency sit at the left edge, and anything above
        // Nyquist at the right edge.
        const auto logF = f > 0.0f ? juce::jlimit (lMin, lMax, std::log10 ((double) f)) : lMin;
        const auto nx = (float) ((logF - lMin) / (lMax - lMin));
        // Levels are floored at -100 dB, and a zero or negative magnitude counts as -100 dB.
        const auto level = v > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (v)) : -100.0;
        // ny is 0 at rangeTopDb and 1 at rangeBottomDb, clamped: for a range of +12 to -12 dB, a 0
        // dB level gives 0.5.
        const auto ny = juce::jlimit (0.0f, 1.0f, 1.0f - ((float) level - rangeBottomDb) / (rangeTopDb - rangeBottomDb));

        if (k == 0)
            path.startNewSubPath (nx, ny);
        else
            path.lineTo (nx, ny);
    }

    const auto area = plotArea.toFloat();
    // The path is built in a unit square, then scaled and moved onto the plot area.
    path.applyTransform (juce::AffineTransform::scale (area.getWidth(), area.getHeight()).translated (area.getX(), area.getY()));

    // Settled settings measure the same curve again and again: only a new one is a new curve.
    if (path != responsePath)
    {
        responsePath.swapWithPath (path);
        // curveVersion is part of currentLook, so the timer repaints only when the curve is really
        // new.
        ++curveVersion;
    }
}

void IRGraph::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The plot takes 85% by 80% of the graph, inset 7% from the left and 10% from the top; the
    // analyser covers exactly that area.
    plotArea = { (int) (0.07f * w), (int) (0.1f * h), (int) (0.85f * w), (int) (0.8f * h) };
    analyser.setBounds (plotArea);
    // The curve is rebuilt at once, since its points are in plot-area pixels.
    refresh();

    inPlotBtn.setBounds ((int) (0.865f * w), (int) (0.015f * h), (int) (0.03f * w), (int) (0.1f * h));
    outPlotBtn.setBounds ((int) (0.8955f * w), (int) (0.015f * h), (int) (0.036f * w), (int) (0.1f * h));

    inPlotLAF.fitTo (inPlotBtn);
    outPlotLAF.fitTo (outPlotBtn);
}

void IRGraph::timerCallback()
{
    refresh();

    // Whatever changed since the last paint shows now: a new curve alone needs only the plot area
    // (and the stroke's width around it); the waiting text, the labels and the read-out above the
    // plot need the whole graph.
    const auto look = currentLook();
    // Nothing on screen would change, so no repaint.
    if (look == paintedLook)
        return;

    // A partial repaint is enough only when the cached picture is unchanged, the waiting text
    // neither appears nor goes, and no read-out is shown above the plot; the 3 px margin covers
    // the 2.5 px stroke.
    if (look.background == paintedLook.background && ! paintedLook.curveEmpty && ! look.curveEmpty && ! mouseIsDown)
        repaint (plotArea.expanded (3).getIntersection (getLocalBounds()));
    else
        repaint();
}

IRGraph::PaintedLook IRGraph::currentLook() const
{
    // curveEmpty is true for a path of zero or non-finite width.
    return { { sampleRate, rangeTopDb, rangeBottomDb, inPlotBtn.getToggleState(), outPlotBtn.getToggleState() },
             curveVersion, ! (responsePath.getBounds().getWidth() > 0.0f) };
}

void IRGraph::buttonClicked (juce::Button* button)
{
    // Only the two switches have settings entries; any other button is ignored.
    const auto* key = button == &inPlotBtn ? &Globals::pInActvBtn : button == &outPlotBtn ? &Globals::pOutActvBtn : nullptr;
    if (key == nullptr)
        return;

    // The entry is 2 for on and 1 for off; the constructor treats anything except 1 as on.
    const auto value = button->getToggleState() ? 2 : 1;
    pluginProcessor.setEXTRAState (value, *key, Globals::pEXTRATree);
    // The value goes to the current state and to the default preset, then the change is announced.
    pluginProcessor.setDefaultPresetParam (value, *key, Globals::pEXTRATree);
    pluginProcessor.settingsEntryChanged();

    if (button == &inPlotBtn)
        analyser.inputHidden = ! button->getToggleState();
    else
        analyser.outputHidden = ! button->getToggleState();

    // A full repaint: the IN and OUT label colours live in the cached background, whose key
    // includes both switch states.
    repaint();
}

juce::String IRGraph::getPopupTextForNormalizedScopePosition (float normX, float normY)
{
    const auto lMin = std::log10 (minFrequency);
    // The inverse of refresh's mapping: normX 0 gives minFrequency and 1 gives Nyquist, normY 0
    // gives rangeTopDb and 1 gives rangeBottomDb; with minFrequency 20 at 48000 Hz, normX 0.5
    // gives about 693 Hz.
    const auto frequency = std::pow (10.0f, (std::log10 (0.5f * sampleRate) - lMin) * normX + lMin);
    const auto level = rangeTopDb + normY * (rangeBottomDb - rangeTopDb);
    return "Freq: " + juce::String (frequency, 1) + "Hz | " + "Amp: " + juce::String (level, 1) + "dB";
}

//==============================================================================
void IRGraph::paintBackground (juce::Graphics& g)
{
    const auto px = (float) plotArea.getX(), py = (float) plotArea.getY(), pw = (float) plotArea.getWidth();

    // The area outside the plot is the dark background with each channel divided by 1.4.
    g.fillAll (juce::Colour ((juce::uint8) (darkBackgroundColour.getRed() / 1.4f), (juce::uint8) (darkBackgroundColour.getGreen() / 1.4f),
                             (juce::uint8) (darkBackgroundColour.getBlue() / 1.4f)));
    g.setColour (plotBackgroundColour);
    g.fillRoundedRectangle (plotArea.toFloat(), 5.0f);

    // The labels above the plot area.
    juce::Font labelFont (0.015f * pw, juce::Font::bold);
    g.setFont (labelFont);
    // The labels sit 1.1 font heights above the plot area's top.
    const auto labelY = (int) (py - 1.1f * labelFont.getHeight());
    const auto labelHeight = (int) labelFont.getHeight();
    const auto label = [&] (const char* text, juce::Colour colour, int x, int width, juce::Justification justification)
    {
        g.setColour (colour);
        g.drawFittedText (text, x, labelY, width, labelHeight, justification, 1);
    };
    label ("EQ", labelGreen, (int) px, (int) (0.04f * pw), juce::Justification::centredLeft);
    label ("IN", inPlotBtn.getToggleState() ? juce::Colours::yellow.withAlpha ((juce::uint8) 0xe6) : juce::Colours::white.withAlpha ((juce::uint8) 0x80),
           (int) (px + 0.945f * pw), (int) (0.03f * pw), juce::Justification::centred);
    label ("/", juce::Colours::white.withAlpha ((juce::uint8) 0x99), (int) (px + 0.957f * pw), (int) (0.03f * pw), juce::Justification::centred);
    label ("OUT", outPlotBtn.getToggleState() ? curveColour.withAlpha ((juce::uint8) 0xe6) : juce::Colours::white.withAlpha ((juce::uint8) 0x80),
           (int) (px + 0.976f * pw), (int) (0.03f * pw), juce::Justification::centred);

    {
        juce::Graphics::ScopedSaveState saved (g);
        // The guides draw in plot-area coordinates, and the saved state restores the origin
        // afterwards.
        g.setOrigin (plotArea.getPosition());
        drawXAxisGuides (g);
        drawYAxisGuides (g);
    }

}

void IRGraph::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto px = (float) plotArea.getX(), py = (float) plotArea.getY(), pw = (float) plotArea.getWidth(), ph = (float) plotArea.getHeight();

    // The background, labels and grids change only with the size, the rate, the range and the
    // switches: they are drawn once into a picture, and only the curve is drawn at each paint.
    const auto look = currentLook();
    backgroundCache.draw (g, getLocalBounds(), look.background, [this] (juce::Graphics& picture) { paintBackground (picture); });
    // paintedLook records what is now on screen; timerCallback compares against it.
    paintedLook = look;

    g.setOpacity (1.0f);
    g.setColour (curveGreen);
    g.strokePath (responsePath, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (axisColour);
    g.drawRoundedRectangle (plotArea.toFloat(), 5.0f, 1.0f);

    const auto hasCurve = responsePath.getBounds().getWidth() > 0.0f;
    if (mouseIsDown && hasCurve)
    {
        juce::Point<float> nearest;
        // The dot and the read-out use the curve point nearest the pointer, not the pointer
        // itself.
        responsePath.getNearestPoint (mousePosition.toFloat(), nearest);
        g.setColour (curveColour);
        g.fillEllipse (nearest.x - 4.0f, nearest.y - 4.0f, 8.0f, 8.0f);

        g.setFont (juce::Font (0.6f * h / 10.0f, juce::Font::plain));
        g.setColour (juce::Colours::white);
        g.drawFittedText (getPopupTextForNormalizedScopePosition ((nearest.x - px) / pw, (nearest.y - py) / ph),
                          juce::roundToInt (0.25f * w), 0, juce::roundToInt (0.5f * w), juce::roundToInt (h / 10.0f),
                          juce::Justification::centred, 1);
    }

    // With no curve the waiting text is drawn across the whole graph.
    if (! hasCurve)
    {
        g.setFont (juce::Font (0.1f * h, juce::Font::plain));
        g.setColour (juce::Colours::white);
        g.drawFittedText ("Waiting for input signal...", getLocalBounds(), juce::Justification::centred, 1);
    }
}

IRGraph::FrequencyGrid IRGraph::frequencyGrid() const
{
    FrequencyGrid grid;
    // minFrequency is always the first decade line, even when there is no rate.
    grid.decades.push_back (minFrequency);

    // Without a rate there is no axis.
    if (! (sampleRate > 0.0f))
        return grid;

    auto f = minFrequency;
    // Each pass adds minors at 2f to 9f up to Nyquist, then the next decade; it stops once a
    // decade reaches a tenth of the rate: with 20 Hz at 48000 Hz the decades are 20, 200, 2000 and
    // 20000.
    do
    {
        for (int i = 2; i <= 9; ++i)
            if ((float) i * f <= 0.5f * sampleRate)
                grid.minors.push_back ((float) i * f);

        f *= 10.0f;
        grid.decades.push_back (f);
    } while (f < 0.1f * sampleRate);

    return grid;
}

void IRGraph::drawXAxisGuides (juce::Graphics& g)
{
    const auto pw = (float) plotArea.getWidth(), ph = (float) plotArea.getHeight();
    g.setFont (juce::Font (0.05f * (float) getHeight(), juce::Font::plain));
    g.setColour (juce::Colours::white);
    g.setOpacity (0.5f);

    if (! (sampleRate > 0.0f))
        return;

    const auto lMin = std::log10 (minFrequency), lMax = std::log10 (0.5f * sampleRate);
    // x in plot-area pixels, on the same log mapping as the curve.
    const auto xOf = [&] (float f) { return (std::log10 (f) - lMin) * pw / (lMax - lMin); };
    const auto grid = frequencyGrid();

    for (const auto f : grid.minors)
        g.drawLine (xOf (f), 0.0f, xOf (f), ph, 0.5f);

    for (const auto f : grid.decades)
    {
        const auto x = xOf (f);
        g.drawLine (x, 0.0f, x, ph, 1.0f);
        // Below 1000 the label is in Hz, otherwise in kHz: 2000 becomes 2kHz.
        const auto text = f < 1000.0f ? juce::String (f) + "Hz" : juce::String (f / 1000.0f) + "kHz";
        g.drawFittedText (text, (int) (x - 0.02f * pw), (int) (1.02f * ph), (int) (0.04f * pw), (int) (0.02f * pw),
                          juce::Justification::centred, 1);
    }
}

void IRGraph::drawYAxisGuides (juce::Graphics& g)
{
    const auto pw = (float) plotArea.getWidth(), ph = (float) plotArea.getHeight();
    const auto span = rangeTopDb - rangeBottomDb;

    g.setColour (labelGreen);
    g.setOpacity (0.9f);
    g.setFont (juce::Font (0.05f * (float) getHeight(), juce::Font::plain));
    if (span != 0.0f && std::isfinite (span))
    {
        // Five lines at the range's bottom, half of it, 0 dB, half the top and the top: for -24 to
        // +12 dB they fall at -24, -12, 0, 6 and 12.
        for (const auto v : { rangeBottomDb, 0.5f * rangeBottomDb, 0.0f, 0.5f * rangeTopDb, rangeTopDb })
        {
            const auto y = ph - (v - rangeBottomDb) * ph / span;
            g.drawLine (0.0f, y, pw, y, 1.0f);
            // The dB labels sit just left of the plot area, at x -37 in plot coordinates.
            g.drawFittedText (juce::String (v) + "dB", -37, (int) (y - 10.0f), 40, 20, juce::Justification::centred, 1);
        }
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    // The spectrum level lines follow levelY's fixed -80 to 0 dB scale, whatever the curve's
    // range.
    g.setFont (levelLabelHeight);
    for (const auto v : spectrumLevels)
    {
        const auto y = levelY (v);
        g.drawLine (0.0f, y, pw, y, 1.0f);
    }

    for (const auto& label : levelLabels())
        g.drawFittedText (juce::String (label.decibels) + "dB", label.box.withSizeKeepingCentre (label.box.getWidth(), 20.0f).toNearestInt(),
                          juce::Justification::centred, 1);
}

std::vector<IRGraph::LevelLabel> IRGraph::levelLabels() const
{
    std::vector<LevelLabel> labels;

    for (const auto v : spectrumLevels)
    {
        // The text's line box, centred 2 px above its line.
        const auto box = juce::Rectangle<float> ((float) plotArea.getWidth(), levelY (v) - 2.0f - 0.5f * levelLabelHeight, 40.0f, levelLabelHeight);

        // A label is kept only if its box starts at least a quarter line height below the last
        // kept label's bottom, so crowded labels are dropped while each level keeps its line.
        if (labels.empty() || box.getY() >= labels.back().box.getBottom() + 0.25f * levelLabelHeight)
            labels.push_back ({ v, box });
    }

    return labels;
}

float IRGraph::levelY (int decibels) const
{
    const auto ph = (float) plotArea.getHeight();
    // 0 dB maps to the top and -80 dB to the bottom: with a plot 400 px high, -20 dB lies at 400 -
    // 60 * 5 = 100.
    return ph - (float) (decibels + 80) * ph / 80.0f;
}
