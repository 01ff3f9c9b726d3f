/*
 * Tests for the response graph and the editor's response measurement. Each graph is built over a
 * magnitude supplier, a callable that returns one magnitude per frequency bin. refresh() reads the
 * supplier into responsePath, timerCallback() decides what to repaint, and paint() draws the
 * curve, axes, level labels and read-out. The plot switches write their state into the processor
 * and into the default preset file. The editor's measureResponse() fills measuredMagnitudes() only
 * while prepared and with the panel shown, and must match an independent chain and stay finite
 * under concurrent automation.
 */
#include "editor/PluginEditor.h"
#include "helpers/ComponentHelpers.h"
#include "helpers/ProcessorHelpers.h"
#include "helpers/ResponseMeasurement.h"
#include "helpers/TestChain.h"
#include "helpers/TestHelpers.h"
#include "presets/SettingsEntry.h"
#include "presets/StateCodec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
    using test_helpers::setPlainValue;

    // The rate is set directly rather than by refresh(), and the size defaults to the 911 x 200
    // design size. The tests read plotArea and the button bounds straight after this call, so the
    // layout they expect is the one for the size given here.
    std::unique_ptr<IRGraph> makeGraph (PluginProcessor& p, Graph::MagnitudeSupplier supplier, int w = 911, int h = 200)
    {
        auto graph = std::make_unique<IRGraph> (p, std::move (supplier));
        graph->sampleRate = 48000.0f;
        graph->setSize (w, h);
        return graph;
    }

    /** The graph's own painting, without the analyser over it. */
    juce::Image paintOf (IRGraph& graph)
    {
        // The image is cleared to transparent, so any pixel that paint() leaves untouched keeps
        // zero alpha.
        juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
        juce::Graphics g (image);
        graph.paint (g);
        return image;
    }

    // A pixel counts as white when its red, green and blue are each above 200. The scan stops at
    // the first such pixel, and the area must lie inside the image.
    bool anyWhiteIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200)
                    return true;
        return false;
    }
} // namespace

// At 911 x 200 the plot area leaves 63 pixels on the left, 74 on the right and 20 above and below.
// The two switches sit side by side above it, since 788 + 27 = 815. The timer ticks every 50 ms.
TEST (ResponseGraph, LaysOutItsPlotAreaAnalyserAndSwitches)
{
    PluginProcessor processor;
    auto graph = makeGraph (processor, {});
    EXPECT_EQ (graph->plotArea, juce::Rectangle<int> (63, 20, 774, 160));
    EXPECT_EQ (graph->analyser.getBounds(), graph->plotArea);
    EXPECT_EQ (graph->inPlotBtn.getBounds(), juce::Rectangle<int> (788, 3, 27, 20));
    EXPECT_EQ (graph->outPlotBtn.getBounds(), juce::Rectangle<int> (815, 3, 32, 20));
    EXPECT_EQ (graph->inPlotLAF.buttonSize.width, 27.0f);
    EXPECT_TRUE (graph->isTimerRunning());
    EXPECT_EQ (graph->getTimerInterval(), 50);

    // It says it is opaque, so the window never draws behind it: every pixel it paints must be,
    // at the display scales of ordinary and dense screens.
    EXPECT_TRUE (graph->isOpaque());
    // A snapshot fails if any pixel, at any of these scales, has an alpha other than 255.
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = graph->createComponentSnapshot (graph->getLocalBounds(), false, scale);
        EXPECT_FALSE (test_helpers::anyPixel (image, [] (juce::Colour c) { return c.getAlpha() != 255; }));
    }
}

// Bin k stands for k * 48000 / 8192 Hz, so the 4096 bins run from 0 Hz up to just under the 24 kHz
// Nyquist frequency.
TEST (ResponseGraph, MapsMagnitudesOntoALogFrequencyAxisAndTheDecibelRange)
{
    PluginProcessor processor;
    std::vector<double> magnitudes (4096, 1.0);
    magnitudes[0] = 0.0;                          // 0 Hz: the left edge, at the floor
    magnitudes[1] = std::numeric_limits<double>::quiet_NaN(); // counts as 0 dB
    magnitudes[4095] = std::pow (10.0, 6.0 / 20.0); // +6 dB: held at the top
    auto graph = makeGraph (processor, [&] { return magnitudes; });
    graph->refresh();

    const auto area = graph->plotArea.toFloat();
    const auto bounds = graph->responsePath.getBounds();
    EXPECT_NEAR (bounds.getX(), area.getX(), 0.01f);
    // The x position is log10(f) / log10(24000) of the width. For bin 4095 at about 23994 Hz that
    // ratio is about 0.99998, so the right edge falls about 774 pixels right of x = 63.
    EXPECT_NEAR (bounds.getRight(), area.getX() + area.getWidth() * (float) ((std::log10 (4095.0 * 48000.0 / 8192.0)) / std::log10 (24000.0)), 0.5f);
    EXPECT_NEAR (bounds.getY(), area.getY(), 0.01f);
    EXPECT_NEAR (bounds.getBottom(), area.getBottom(), 0.01f);

    // 0 dB lies in the middle of a symmetric range.
    juce::Point<float> onCurve;
    // Every bin but three is 1.0, so the curve near the centre is flat and its nearest point must
    // lie on the centre row.
    graph->responsePath.getNearestPoint ({ area.getCentreX(), area.getCentreY() }, onCurve);
    EXPECT_NEAR (onCurve.y, area.getCentreY(), 0.01f);

    // No rate or no span: the curve stays as it was, with no NaN in it.
    const auto before = graph->responsePath;
    // With a rate of 0, and then with a top equal to the bottom, refresh() must leave the previous
    // path exactly as it was. Both cases are checked together against the copy taken before them.
    graph->sampleRate = 0.0f;
    graph->refresh();
    graph->sampleRate = 48000.0f;
    graph->rangeTopDb = graph->rangeBottomDb = 0.0f;
    graph->refresh();
    EXPECT_EQ (graph->responsePath, before);
}

// middle covers the graph's centre, where the waiting text goes. top is the 20-pixel strip above
// the plot area, where the read-out is drawn.
TEST (ResponseGraph, ShowsTheWaitingTextUntilACurveArrivesAndTheCrosshairOnlyWithOne)
{
    PluginProcessor processor;
    std::vector<double> magnitudes;
    auto graph = makeGraph (processor, [&] { return magnitudes; });
    const juce::Rectangle<int> middle (300, 80, 300, 40), top (228, 0, 456, 20);

    graph->refresh();
    // The crosshair state is set directly, without mouse events, so only painting is under test.
    graph->mouseIsDown = true;
    graph->mousePosition = graph->plotArea.getCentre();
    auto image = paintOf (*graph);
    EXPECT_TRUE (anyWhiteIn (image, middle));   // "Waiting for input signal..."
    EXPECT_FALSE (anyWhiteIn (image, top));     // no read-out without a curve

    magnitudes.assign (4096, 1.0);
    graph->refresh();
    image = paintOf (*graph);
    EXPECT_TRUE (anyWhiteIn (image, top));
    graph->mouseIsDown = false;
    EXPECT_FALSE (anyWhiteIn (paintOf (*graph), top));

    // A flat curve of zeros lies along the bottom edge.
    magnitudes.assign (4096, 0.0);
    graph->refresh();
    EXPECT_NEAR (graph->responsePath.getBounds().getBottom(), (float) graph->plotArea.getBottom(), 0.01f);
    EXPECT_NEAR (graph->responsePath.getBounds().getY(), (float) graph->plotArea.getBottom(), 0.01f);
}

TEST (ResponseGraph, ItsTimerRepaintsOnlyWhenTheCurveOrWhatItIsDrawnOnChanged)
{
    PluginProcessor processor;
    std::vector<double> magnitudes (4096, 1.0);
    auto graph = makeGraph (processor, [&] { return magnitudes; });
    graph->setVisible (true);
    // The recorder counts whole-component repaints in numWhole and gathers partial repaints in
    // parts.
    const auto repaints = test_helpers::RepaintRecorder::installOn (*graph);

    // Each step, then the timer's tick after the picture was painted: what does it repaint?
    enum Repaint { nothing, plotArea, whole };
    struct Step { const char* name; std::function<void()> change; Repaint expected; };
    // A changed curve alone repaints only the plot area. When the read-out is shown, it lies in
    // the strip above the plot area, so the whole graph must be repainted. A new rate changes the
    // frequency grid, and a new range changes the level labels, so both also repaint the whole
    // graph.
    const Step steps[] {
        { "the first curve, replacing the waiting text", [] {}, whole },
        { "the same measurement again", [] {}, nothing },
        { "one bin higher", [&] { magnitudes[100] = 2.0; }, plotArea },
        { "settled", [] {}, nothing },
        { "a new curve while the read-out is shown", [&] { magnitudes[100] = 1.1; graph->mouseIsDown = true; }, whole },
        { "a new rate, refreshed by the editor's rate timer", [&] { graph->mouseIsDown = false; graph->sampleRate = 96000.0f; graph->refresh(); }, whole },
        { "a new range", [&] { graph->rangeTopDb = 6.0f; graph->rangeBottomDb = -6.0f; }, whole },
        { "settled again", [] {}, nothing },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        // The recorder is cleared after the change, so only the timer's own repaints are counted.
        repaints->clear();
        graph->timerCallback();
        EXPECT_EQ (repaints->numWhole, step.expected == whole ? 1 : 0);
        EXPECT_EQ (repaints->parts.isEmpty(), step.expected != plotArea);
        if (step.expected == plotArea)
        {
            EXPECT_TRUE (repaints->parts.containsRectangle (graph->plotArea));
            // A partial repaint must cover the plot area and reach no more than 3 pixels beyond it
            // on any side.
            EXPECT_TRUE (graph->plotArea.expanded (3).contains (repaints->parts.getBounds()));
        }

        // Each step's expectation is measured against the picture left by the step before, so that
        // picture has to be painted before the next step runs.
        paintOf (*graph); // what the window system does after a repaint
    }
}

TEST (ResponseGraph, TheReadOutNamesFrequencyAndLevel)
{
    PluginProcessor processor;
    auto graph = makeGraph (processor, {});
    graph->rangeTopDb = 3.0f;
    graph->rangeBottomDb = -3.0f;

    // At 48 kHz, x = 0 maps to 10^0 = 1 Hz. With a range of +3 to -3 dB, y = 0.75 gives 3 - 0.75 *
    // 6 = -1.5 dB, and y = 0 gives the top value, +3.0 dB.
    const auto normXFor = [] (double frequency) { return (float) (std::log10 (frequency) / std::log10 (24000.0)); };
    EXPECT_EQ (graph->getPopupTextForNormalizedScopePosition (normXFor (1000.0), 0.75f), "Freq: 1000.0Hz | Amp: -1.5dB");
    EXPECT_EQ (graph->getPopupTextForNormalizedScopePosition (0.0f, 0.0f), "Freq: 1.0Hz | Amp: 3.0dB");

    // A press outside the plot area starts nothing; a drag from inside follows the mouse anywhere.
    graph->mouseDown (test_helpers::mouseEventAt (*graph, { 5.0f, 5.0f }));
    EXPECT_FALSE (graph->mouseIsDown);
    graph->mouseDown (test_helpers::mouseEventAt (*graph, { 100.0f, 100.0f }));
    EXPECT_TRUE (graph->mouseIsDown);
    graph->mouseDrag (test_helpers::mouseEventAt (*graph, { 2.0f, 2.0f }));
    EXPECT_EQ (graph->mousePosition, juce::Point<int> (2, 2));
    graph->mouseUp (test_helpers::mouseEventAt (*graph, { 2.0f, 2.0f }));
    EXPECT_FALSE (graph->mouseIsDown);
}

TEST (ResponseGraph, TheFrequencyGridFollowsTheRate)
{
    PluginProcessor processor;
    auto graph = makeGraph (processor, {});
    // Each decade from 1 Hz up to but not including the last one gets eight minor lines, at 2 to 9
    // times the decade. Four such decades give 32 lines ending at 9000 Hz, and at 192 kHz five
    // give 40 lines ending at 90000 Hz.
    const struct { float rate; std::vector<float> decades; float lastMinor; size_t numMinors; } cases[] {
        { 44100.0f, { 1, 10, 100, 1000, 10000 }, 9000.0f, 32 },
        { 48000.0f, { 1, 10, 100, 1000, 10000 }, 9000.0f, 32 },
        { 96000.0f, { 1, 10, 100, 1000, 10000 }, 9000.0f, 32 },
        { 192000.0f, { 1, 10, 100, 1000, 10000, 100000 }, 90000.0f, 40 }, // 20 kHz and above at high rates
    };

    for (const auto& c : cases)
    {
        graph->sampleRate = c.rate;
        const auto grid = graph->frequencyGrid();
        EXPECT_EQ (grid.decades, c.decades) << c.rate;
        ASSERT_EQ (grid.minors.size(), c.numMinors) << c.rate;
        EXPECT_EQ (grid.minors.front(), 2.0f);
        EXPECT_EQ (grid.minors.back(), c.lastMinor) << c.rate;
    }

    // With no rate the grid has no minor lines, and painting must still complete.
    graph->sampleRate = 0.0f;
    EXPECT_TRUE (graph->frequencyGrid().minors.empty());
    juce::ignoreUnused (paintOf (*graph)); // and paints without an axis
}

TEST (ResponseGraph, TheSpectraLevelLabelsThatItDrawsNeverOverlapAtAnySize)
{
    PluginProcessor processor;
    const struct { int width, height; size_t minimumLabels; } cases[] {
        { 455, 100, 5 },   // half the design size
        { 692, 152, 6 },   // the smallest window a 1024 x 600 display holds
        { 911, 200, 8 },   // the design size: 0 dB and every 10 dB from -40 down at least
        { 1822, 400, 11 }, // twice the design size: all of them
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        auto graph = makeGraph (processor, {}, c.width, c.height);
        // Labels are expected in descending order of decibels, starting at 0 dB, with no two
        // neighbouring boxes overlapping.
        const auto labels = graph->levelLabels();

        ASSERT_GE (labels.size(), c.minimumLabels);
        EXPECT_EQ (labels.front().decibels, 0);

        for (size_t i = 1; i < labels.size(); ++i)
        {
            EXPECT_LT (labels[i].decibels, labels[i - 1].decibels);
            EXPECT_FALSE (labels[i].box.intersects (labels[i - 1].box)) << labels[i].decibels << " dB";
        }

        // The painted text: one run of rows with ink per label, inside its box, right of the plot.
        const auto image = paintOf (*graph);
        const auto plot = graph->plotArea;
        std::vector<juce::Range<int>> runs;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            auto hasInk = false;

            // Only the columns 10 to 40 pixels right of the plot are scanned, clipped to the image
            // width. For the design size that is x = 847 to 876.
            for (int x = plot.getRight() + 10; x < juce::jmin (image.getWidth(), plot.getRight() + 40); ++x)
                hasInk = hasInk || image.getPixelAt (x, y).getBrightness() > 0.3f;

            // Consecutive rows with ink merge into one run. Two labels therefore count as separate
            // runs only if at least one blank row lies between them.
            if (hasInk && ! runs.empty() && runs.back().getEnd() == y)
                runs.back().setEnd (y + 1);
            else if (hasInk)
                runs.push_back ({ y, y + 1 });
        }

        ASSERT_EQ (runs.size(), labels.size());

        for (size_t i = 0; i < runs.size(); ++i)
        {
            // The label boxes are measured from the top of the plot area, so each is shifted down
            // by plot.getY() before the comparison. One pixel of slack is allowed at each end.
            const auto box = labels[i].box.translated (0.0f, (float) plot.getY());
            EXPECT_GE ((float) runs[i].getStart(), box.getY() - 1.0f) << labels[i].decibels << " dB";
            EXPECT_LE ((float) runs[i].getEnd(), box.getBottom() + 1.0f) << labels[i].decibels << " dB";
        }
    }
}

TEST (ResponseGraph, ThePlotSwitchesStoreTheirEntriesInTheStateAndTheDefaultPresetAndTellTheHost)
{
    test_helpers::ScopedSharedDocuments documents;
    const auto folder = documents.presetsFolder();
    folder.createDirectory();
    {
        PluginProcessor maker;
        const auto state = test_helpers::stateOf (maker);
        folder.getChildFile ("Default" + Globals::PresetExtention).replaceWithData (state.getData(), state.getSize());
    }

    PluginProcessor processor;
    // These stored values show the convention checked below: 1 means off, 2 means on, and 0 is
    // read as on.
    processor.setEXTRAState (1, Globals::pOutActvBtn, Globals::pEXTRATree); // stored off
    processor.setEXTRAState (0, Globals::pInActvBtn, Globals::pEXTRATree);  // 0 counts as on
    auto graph = makeGraph (processor, {});
    EXPECT_TRUE (graph->inPlotBtn.getToggleState());
    EXPECT_FALSE (graph->outPlotBtn.getToggleState());
    EXPECT_FALSE (graph->analyser.inputHidden);
    EXPECT_TRUE (graph->analyser.outputHidden);

    // The preset file is read again on every call, so each check sees what the switch has just
    // written. If decoding fails, a void var is returned, and the comparison fails.
    const auto defaultEntry = [&] (const juce::String& key)
    {
        juce::MemoryBlock bytes;
        folder.getChildFile ("Default" + Globals::PresetExtention).loadFileAsData (bytes);
        const auto xml = state_codec::decode (bytes.getData(), bytes.getSize());
        return xml == nullptr ? juce::var() : settings_entry::read (juce::ValueTree::fromXml (*xml), Globals::pEXTRATree, key).value_or (juce::var());
    };

    // The flag is cleared first so the check below shows that the toggle itself set it.
    processor.HostDirtyFlag = false;
    graph->inPlotBtn.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pInActvBtn, Globals::pEXTRATree), 1);
    EXPECT_EQ ((int) defaultEntry (Globals::pInActvBtn), 1);
    EXPECT_TRUE (graph->analyser.inputHidden);
    EXPECT_TRUE (processor.HostDirtyFlag);

    graph->outPlotBtn.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ ((int) processor.getEXTRAState (Globals::pOutActvBtn, Globals::pEXTRATree), 2);
    EXPECT_EQ ((int) defaultEntry (Globals::pOutActvBtn), 2);
    EXPECT_FALSE (graph->analyser.outputHidden);
}

TEST (ResponseMeasurement, TheMeasuredResponseOfTheIIRChainMatchesTheSameSettingsMeasuredIndependently)
{
    PluginProcessor processor;
    test_helpers::prepare (processor, 48000.0, 512);
    processor.setEXTRAState (2, Globals::pShowPlotterBtn, Globals::pEXTRATree);

    // These settings are applied both to the processor under test and to the reference chain, so
    // both measure the same filter.
    const chain_settings::Settings settings { { &pLBActBtn, 1 }, { &pLBFreqSldr, 10 }, { &pLBGainSldr, 6 },
                                              { &pLPActBtn, 1 }, { &pLPFreqSldr, 10000 } };
    for (const auto& [identifier, value] : settings)
        setPlainValue (processor, *identifier, value);

    PluginEditor editor (processor);
    EXPECT_TRUE (editor.measuredMagnitudes().size() == 4096);
    // Repeated measurements let any ramps started by the parameter changes settle before the
    // result is taken.
    for (int i = 0; i < 20; ++i) // past every ramp the changes started
        editor.measureResponse();
    const auto measured = editor.measuredMagnitudes();
    ASSERT_EQ (measured.size(), 4096u);

    // The same settings on a chain of its own, settled, then an impulse; its spectrum at each bin.
    test_helpers::TestChain reference ({ .sampleRate = 48000.0, .maximumBlockSize = 512, .numChannels = 1, .name = "IIR",
                                         .drift = test_helpers::stoppedClock });
    reference.apply (settings);
    reference.prepare();
    juce::AudioBuffer<double> buffer (1, 8192);
    // The buffer is cleared and given a unit impulse on each pass, so what remains after the last
    // pass is one impulse response from a chain whose ramps have settled.
    for (int i = 0; i < 20; ++i)
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0);
        reference.processInBlocks (buffer, 8192);
    }
    const auto impulseResponse = response::channelOf (buffer, 0);

    int compared = 0;
    // The comparison covers every seventh bin below 10 kHz: k = 4, 11, ..., 1705. That is 244
    // bins, each allowed 0.1 dB of difference.
    for (int k = 4; k * 48000.0 / 8192.0 < 10000.0; k += 7)
    {
        const auto frequency = k * 48000.0 / 8192.0;
        EXPECT_NEAR (response::toDecibels (measured[(size_t) k]), response::toDecibels (response::magnitudeAt (impulseResponse, frequency, 48000.0)), 0.1)
            << frequency << " Hz";
        ++compared;
    }
    EXPECT_GT (compared, 100);

    // The settings took effect: the band lifts the curve, the low-pass takes the top away.
    const auto peak = *std::max_element (measured.begin() + 1, measured.begin() + 1000);
    EXPECT_GT (response::toDecibels (peak), 2.0);
    EXPECT_LT (response::toDecibels (measured[4000]), -3.0);
}

TEST (ResponseMeasurement, NothingIsMeasuredBeforePreparationOrWhileThePanelIsHidden)
{
    PluginProcessor processor;
    PluginEditor editor (processor);
    EXPECT_TRUE (editor.measuredMagnitudes().empty()); // not prepared

    test_helpers::prepare (processor, 48000.0, 512);
    // Comparing fftOutput before and after a call shows whether a measurement actually ran.
    const auto before = processor.irProcessor.fftOutput;
    editor.measureResponse(); // the panel is hidden
    EXPECT_EQ (processor.irProcessor.fftOutput, before);

    // The toggle is set without notification, so measureResponse() itself must read the button's
    // state.
    editor.plotterBtn.setToggleState (true, juce::dontSendNotification);
    editor.measureResponse();
    EXPECT_NE (processor.irProcessor.fftOutput, before);

    // The graph's axis follows the main chain's rate at the next tick of the rate timer.
    test_helpers::prepare (processor, 96000.0, 512);
    editor.timerCallback (PluginEditor::sampleRateTimer);
    EXPECT_EQ (editor.irGraph.sampleRate, 96000.0f);
}

TEST (ResponseMeasurement, MeasuringWhileAnotherThreadAutomatesAndTheHostPreparesAgainIsSafe)
{
    PluginProcessor processor;
    test_helpers::prepare (processor, 48000.0, 512);
    processor.setEXTRAState (2, Globals::pShowPlotterBtn, Globals::pEXTRATree);
    PluginEditor editor (processor);

    std::atomic<bool> stop { false };
    // On this thread, each iteration sets the gain to a random value. Every 50th iteration it also
    // prepares the processor again, switching between 96 kHz (at 0, 100, ...) and 48 kHz (at 50,
    // 150, ...).
    std::thread automation ([&]
    {
        juce::Random random (7);
        for (int i = 0; ! stop; ++i)
        {
            auto* gain = processor.apvts.getParameter (pLBGainSldr);
            gain->setValueNotifyingHost (random.nextFloat());
            if (i % 50 == 0)
                processor.prepareToPlay (i % 100 == 0 ? 96000.0 : 48000.0, 512); // the host's own thread
        }
    });

    // The measurements run on the test thread while the other thread changes parameters and rates.
    // Every result must still hold 4096 finite values.
    for (int i = 0; i < 40; ++i)
    {
        editor.measureResponse();
        const auto magnitudes = editor.measuredMagnitudes();
        ASSERT_EQ (magnitudes.size(), 4096u);
        for (const auto m : magnitudes)
            ASSERT_TRUE (std::isfinite (m));
    }

    // The automation thread is stopped and joined before processor and editor go out of scope,
    // since it still uses the processor.
    stop = true;
    automation.join();
}

TEST (ResponseMeasurement, NothingOfTheAnalyserPanelRunsWhileItIsHidden)
{
    PluginProcessor processor;
    // When the panel runs, the graph's timer, the analyser's timer and the editor's 10 ms
    // measurement timer must all be running; when it does not, all three must be stopped. The 100
    // ms and 30 ms timers keep the same intervals either way.
    const auto expectRunning = [] (PluginEditor& e, bool running)
    {
        EXPECT_EQ (e.irGraph.isTimerRunning(), running);
        EXPECT_EQ (e.irGraph.analyser.isTimerRunning(), running);
        EXPECT_EQ (e.isTimerRunning (PluginEditor::measurementTimer), running);
        if (running)
        {
            EXPECT_EQ (e.getTimerInterval (PluginEditor::measurementTimer), 10);
        }

        // The About window and the rate follow on their own timers whatever the panel does.
        EXPECT_EQ (e.getTimerInterval (PluginEditor::aboutTimer), 100);
        EXPECT_EQ (e.getTimerInterval (PluginEditor::sampleRateTimer), 30);
    };

    PluginEditor editor (processor);
    expectRunning (editor, false);

    editor.plotterBtn.setToggleState (true, juce::dontSendNotification);
    // The toggle is set silently and buttonClicked() is then called directly, so the editor's own
    // handler does the starting and stopping.
    editor.buttonClicked (&editor.plotterBtn);
    expectRunning (editor, true);

    editor.plotterBtn.setToggleState (false, juce::dontSendNotification);
    editor.buttonClicked (&editor.plotterBtn);
    expectRunning (editor, false);

    // An editor opened with the panel shown runs it from the start.
    processor.setEXTRAState (2, Globals::pShowPlotterBtn, Globals::pEXTRATree);
    PluginEditor opened (processor);
    expectRunning (opened, true);
}
