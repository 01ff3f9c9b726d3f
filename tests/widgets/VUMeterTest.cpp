/*
 * Tests a level readout that reads input and output levels from callbacks, writes each with one
 * decimal, and draws the two texts in fields over a stretched frame image. PlacedMeter ties the
 * callbacks to a Sources record, so a test can change levels between ticks and count how often
 * each source is read. Ticks are delivered by calling timerCallback directly, and repaint requests
 * are captured with RepaintRecorder. Most checks compare painted images column by column. Columns
 * left of columnBetweenFields belong to the input field and those right of it to the output field,
 * so a change in one level may alter only its own half.
 */
#include "helpers/ComponentHelpers.h"
#include "widgets/ArtworkCatalogue.h"
#include "widgets/ArtworkImages.h"
#include "widgets/VUMeter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using meters::VUMeter;

    // Levels that levelText writes as "--".
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    /** The values behind a meter's sources, and how often each source was called. */
    struct Sources
    {
        // The call counts start at zero, so the counts after construction are the reads the
        // meter's constructor made.
        float inputDb = 0.0f, outputDb = 0.0f, sampleRateHz = 44100.0f;
        int numInputCalls = 0, numOutputCalls = 0, numSampleRateCalls = 0;
    };

    /** A meter of the given size reading its levels from sources. */
    struct PlacedMeter
    {
        // The lambdas capture this and read sources when called, so a test can change a level
        // later and the next tick picks it up.
        explicit PlacedMeter (int width = 212, int height = 36, float inputDb = 0.0f, float outputDb = 0.0f)
            : sources { inputDb, outputDb },
              meter ([this] { ++sources.numInputCalls; return sources.inputDb; },
                     [this] { ++sources.numOutputCalls; return sources.outputDb; },
                     [this] { ++sources.numSampleRateCalls; return sources.sampleRateHz; })
        {
            // Every expected position is derived from this size, since the fields scale with width
            // and height.
            meter.setSize (width, height);
        }

        juce::Image paint() { return test_helpers::paintToImage (meter); }

        // Declared before meter so that it is initialised first: the meter reads both level
        // sources while it is being built.
        Sources sources;
        VUMeter meter;
    };

    /** The number's pixels: lime green over the black fields and grey labels of the frame. */
    bool isTextPixel (juce::Colour c)
    {
        // The margin of 60 rejects grey labels and black, whose channels are nearly equal; lime
        // green (50, 205, 50) passes with 205 > 110.
        return c.getGreen() > c.getRed() + 60 && c.getGreen() > c.getBlue() + 60;
    }

    /** The smallest rectangle holding every number pixel in the columns from x0 to x1 - 1. */
    juce::Rectangle<int> inkBetween (const juce::Image& image, int x0, int x1)
    {
        // Starts empty; the first text pixel seeds a 1 x 1 rectangle, and each later one is added
        // by union.
        juce::Rectangle<int> area;
        // The column range is clamped to the image, so callers may pass bounds outside it.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = juce::jmax (0, x0); x < juce::jmin (x1, image.getWidth()); ++x)
                if (isTextPixel (image.getPixelAt (x, y)))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        // Empty when no text pixel was found, which is why callers assert non-emptiness first.
        return area;
    }

    /** Whether two images of one size have the same pixels in the columns from x0 to x1 - 1. */
    bool sameColumns (const juce::Image& a, const juce::Image& b, int x0, int x1)
    {
        // Loops over a's size only, so b must be at least as large.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = juce::jmax (0, x0); x < juce::jmin (x1, a.getWidth()); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** The column between the two fields, where neither number is drawn. */
    int columnBetweenFields (int width) { return (int) (0.58f * (float) width); }

    // The default size, half of it, double it, and a wider aspect at the same height.
    struct Size { int width, height; };
    constexpr Size sizes[] { { 212, 36 }, { 106, 18 }, { 424, 72 }, { 300, 36 } };
} // namespace

TEST (VUMeter, ReadsItsLevelsEvery25MsAndRepaintsOnlyTheFieldsWhoseTextChanged)
{
    // From -20 / -20: the new levels, and which fields must repaint.
    struct Case { const char* name; int timerID; float inputDb, outputDb; bool inputRepaints, outputRepaints; };
    // "a change below the shown decimal" keeps both texts at "-20.0" (-20.04 and -19.96 both round
    // there), so nothing repaints. Ids 1 and -1 are not the repaint timer, so the levels are not
    // read and the texts stay at -20.0.
    const Case cases[] {
        { "no change", VUMeter::repaintTimer, -20.0f, -20.0f, false, false },
        { "a change below the shown decimal", VUMeter::repaintTimer, -20.04f, -19.96f, false, false },
        { "IN", VUMeter::repaintTimer, -20.1f, -20.0f, true, false },
        { "OUT", VUMeter::repaintTimer, -20.0f, -6.0f, false, true },
        { "both", VUMeter::repaintTimer, -60.0f, 3.0f, true, true },
        { "to not a number", VUMeter::repaintTimer, notANumber, -20.0f, true, false },
        { "another timer", 1, -60.0f, 3.0f, false, false },
        { "timer -1", -1, -60.0f, 3.0f, false, false },
    };

    const auto w = 212, h = 36;
    // For 212 px this is (int) 122.96 = 122.
    const auto middle = columnBetweenFields (w);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh meter at -20 / -20, so earlier cases cannot affect the starting
        // texts.
        PlacedMeter placed (w, h, -20.0f, -20.0f);
        auto& meter = placed.meter;
        EXPECT_TRUE (meter.isTimerRunning (VUMeter::repaintTimer));
        EXPECT_EQ (meter.getTimerInterval (VUMeter::repaintTimer), 25);
        EXPECT_FALSE (meter.isTimerRunning (1));

        // JUCE drops repaint requests from an invisible component, so the meter is shown before
        // recording.
        meter.setVisible (true);
        const auto repaints = test_helpers::RepaintRecorder::installOn (meter);

        placed.sources.inputDb = c.inputDb;
        placed.sources.outputDb = c.outputDb;
        meter.timerCallback (c.timerID);
        // Only partial repaints are allowed; a whole-component repaint would hide which field
        // changed.
        EXPECT_EQ (repaints->numWhole, 0);
        const auto& parts = repaints->parts;

        // A field's repaint covers its text, on its own side of the meter.
        const auto inField = VUMeter::inputFieldFor ((float) w, (float) h).getSmallestIntegerContainer().getIntersection (meter.getLocalBounds());
        const auto outField = VUMeter::outputFieldFor ((float) w, (float) h).getSmallestIntegerContainer().getIntersection (meter.getLocalBounds());
        EXPECT_EQ (parts.containsRectangle (inField), c.inputRepaints);
        EXPECT_EQ (parts.containsRectangle (outField), c.outputRepaints);
        // A 4 px margin on each side of the middle column; at 212 px the input side is columns 0
        // to 117 and the output side 126 to 211.
        EXPECT_EQ (parts.intersectsRectangle ({ 0, 0, middle - 4, h }), c.inputRepaints);
        EXPECT_EQ (parts.intersectsRectangle ({ middle + 4, 0, w - middle - 4, h }), c.outputRepaints);

        // A tick from any other timer leaves the text at the starting -20.0.
        EXPECT_EQ (meter.getInputText(), VUMeter::levelText (c.timerID == VUMeter::repaintTimer ? c.inputDb : -20.0f));
        EXPECT_EQ (meter.getOutputText(), VUMeter::levelText (c.timerID == VUMeter::repaintTimer ? c.outputDb : -20.0f));
        EXPECT_TRUE (meter.isTimerRunning (VUMeter::repaintTimer)); // it never stops on its own
    }
}

TEST (VUMeter, WritesALevelWithOneDecimalAndALevelThatIsNotANumberAsDashes)
{
    struct Case { float levelDb; const char* text; };
    // Rounds to the nearest tenth: -12.34 gives "-12.3" and -12.36 gives "-12.4". Both infinities
    // are treated like NaN.
    const Case cases[] {
        { 0.0f, "0.0" },
        { -60.0f, "-60.0" },     // silence after preparation
        { -9.0f, "-9.0" },
        { -12.34f, "-12.3" },
        { -12.36f, "-12.4" },
        { 3.0f, "3.0" },
        { -100.0f, "-100.0" },
        { notANumber, "--" },
        { infinity, "--" },
        { -infinity, "--" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.levelDb);
        EXPECT_EQ (VUMeter::levelText (c.levelDb), c.text);
    }
}

TEST (VUMeter, DrawsResource29StretchedOverItsBoundsAtEverySize)
{
    const auto frame = artwork::load (ArtworkCatalogue::levelReadoutFrame);
    const auto* entry = ArtworkCatalogue::findEntry (ArtworkCatalogue::levelReadoutFrame);
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (frame.isValid());

    for (const auto& s : sizes)
    {
        SCOPED_TRACE (juce::String (s.width) + " x " + juce::String (s.height));
        PlacedMeter placed (s.width, s.height, -60.0f, -60.0f);
        // Image == holds only when both refer to the same shared pixel data, so the meter must
        // hold the image artwork::load returned.
        EXPECT_TRUE (placed.meter.getFrameImage() == frame);
        EXPECT_EQ (placed.meter.getFrameImage().getBounds(), juce::Rectangle<int> (entry->width, entry->height));

        // The reference: the frame alone, scaled separately in x and y to fill the meter's size.
        juce::Image expected (juce::Image::ARGB, s.width, s.height, true);
        {
            juce::Graphics g (expected);
            g.drawImageTransformed (frame, juce::AffineTransform::scale ((float) s.width / (float) frame.getWidth(),
                                                                         (float) s.height / (float) frame.getHeight()));
        }

        // Away from the two fields only the frame is drawn: the IN label, and OUT with its gap.
        const auto painted = placed.paint();
        // At 212 px the input field spans 23.32 to 108.12 and the output field starts at 137.8.
        // The frame-only ranges are therefore columns 0 to 21 and 110 to 135.
        const auto inFieldStart = (int) VUMeter::inputFieldFor ((float) s.width, (float) s.height).getX() - 1;
        const auto inFieldEnd = (int) VUMeter::inputFieldFor ((float) s.width, (float) s.height).getRight() + 2;
        const auto outFieldStart = (int) VUMeter::outputFieldFor ((float) s.width, (float) s.height).getX() - 1;
        EXPECT_TRUE (sameColumns (painted, expected, 0, inFieldStart));
        EXPECT_TRUE (sameColumns (painted, expected, inFieldEnd, outFieldStart));
        // The frame must paint at least one fully opaque pixel.
        EXPECT_TRUE (test_helpers::anyPixel (painted, [] (juce::Colour c) { return c.getAlpha() == 255; }));
    }
}

TEST (VUMeter, PlacesItsFieldsAtFourTenthsOfItsWidthCentredOnThreeAndEightAndAHalfTenths)
{
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (juce::String (s.width) + " x " + juce::String (s.height));
        const auto w = (float) s.width, h = (float) s.height;
        const auto in = VUMeter::inputFieldFor (w, h);
        const auto out = VUMeter::outputFieldFor (w, h);

        // The fields start at 0.11 and 0.65 of the width and are each 0.4 wide, so their centres
        // lie at 0.31 and 0.85. At 212 px that is 65.72 and 180.2.
        EXPECT_FLOAT_EQ (in.getX(), 0.11f * w);
        EXPECT_FLOAT_EQ (out.getX(), 0.65f * w);
        for (const auto& field : { in, out })
        {
            EXPECT_FLOAT_EQ (field.getWidth(), 0.4f * w);
            EXPECT_FLOAT_EQ (field.getY(), 0.0f);
            EXPECT_FLOAT_EQ (field.getHeight(), h);
        }
        EXPECT_FLOAT_EQ (out.getRight(), 1.05f * w); // past the right edge: the bounds clip it
    }
}

TEST (VUMeter, DrawsEachLevelAsItsTextInItsOwnField)
{
    // Two levels for one field: they paint alike exactly when their texts are alike.
    struct Case { float a, b; };
    // Pairs on both sides of a rounding step, pairs that both write "--", and one pair where only
    // one of them does.
    const Case cases[] {
        { -12.34f, -12.3f }, { -12.34f, -12.4f }, { 3.0f, 3.04f }, { 3.0f, 3.06f }, { -60.0f, -6.0f },
        { 0.0f, -0.0f },     { notANumber, infinity }, { notANumber, 0.0f }, { -infinity, -100.0f },
    };

    for (const auto& size : sizes)
    {
        const auto middle = columnBetweenFields (size.width);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height) + ": " + juce::String (c.a) + " and "
                          + juce::String (c.b));
            // The expected result comes from levelText itself, so these cases follow its
            // formatting whatever it returns.
            const auto sameText = VUMeter::levelText (c.a) == VUMeter::levelText (c.b);

            // The IN field, with OUT held: the right-hand half never changes.
            const auto inA = PlacedMeter (size.width, size.height, c.a, -20.0f).paint();
            const auto inB = PlacedMeter (size.width, size.height, c.b, -20.0f).paint();
            EXPECT_EQ (sameColumns (inA, inB, 0, middle), sameText);
            EXPECT_TRUE (sameColumns (inA, inB, middle, size.width));

            // The OUT field, with IN held: the left-hand half never changes.
            const auto outA = PlacedMeter (size.width, size.height, -20.0f, c.a).paint();
            const auto outB = PlacedMeter (size.width, size.height, -20.0f, c.b).paint();
            EXPECT_EQ (sameColumns (outA, outB, middle, size.width), sameText);
            EXPECT_TRUE (sameColumns (outA, outB, 0, middle));
        }
    }
}

TEST (VUMeter, CentresEachNumberInItsFieldInLimeGreenAtTheHeightOfTheMeterNarrowedToTwoThirds)
{
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (juce::String (s.width) + " x " + juce::String (s.height));
        const auto w = (float) s.width, h = (float) s.height;
        const auto middle = columnBetweenFields (s.width);
        const auto painted = PlacedMeter (s.width, s.height, -60.0f, -60.0f).paint();

        // The text's bounding box on each side of the middle column.
        const auto inInk = inkBetween (painted, 0, middle);
        const auto outInk = inkBetween (painted, middle, s.width);
        ASSERT_FALSE (inInk.isEmpty());
        ASSERT_FALSE (outInk.isEmpty());
        // The input text stays within its field, allowing one pixel for edges.
        EXPECT_TRUE (VUMeter::inputFieldFor (w, h).expanded (1.0f).contains (inInk.toFloat()));
        EXPECT_NEAR (inInk.toFloat().getCentreX(), 0.31f * w, 1.5f);
        EXPECT_NEAR (outInk.toFloat().getCentreX(), 0.85f * w, 1.5f);
        // Both texts are "-60.0"; equal widths show the output text is not clipped, even though
        // its field runs past the edge.
        EXPECT_NEAR (inInk.getWidth(), outInk.getWidth(), 1); // the same text, OUT not clipped

        // The text as an unscaled font of 0.86 x the height draws it: as tall, two thirds as wide.
        juce::Image plain (juce::Image::ARGB, 4 * s.width, s.height, true);
        {
            juce::Graphics g (plain);
            g.setFont (juce::Font (0.86f * h, juce::Font::plain));
            g.setColour (juce::Colours::limegreen);
            g.drawText (VUMeter::levelText (-60.0f), plain.getBounds(), juce::Justification::centred, false);
        }
        const auto plainInk = inkBetween (plain, 0, plain.getWidth());
        EXPECT_NEAR (inInk.getHeight(), plainInk.getHeight(), 1.0);
        // The meter's text is as tall as the reference but about 0.65 of its width, within 0.05.
        EXPECT_NEAR ((double) inInk.getWidth() / plainInk.getWidth(), 0.65, 0.05);

        // Somewhere the stroke covers a whole pixel in lime green.
        EXPECT_TRUE (test_helpers::anyPixel (painted, [] (juce::Colour c) { return c == juce::Colours::limegreen; }));
    }
}

TEST (VUMeter, ShortensANumberTooLongForItsFieldAndKeepsItInside)
{
    const auto width = 212, height = 36;
    const auto middle = columnBetweenFields (width);
    // -1.0e30 written with one decimal gives a text far too wide for its field.
    const auto longText = PlacedMeter (width, height, -1.0e30f, -20.0f).paint();
    const auto shortText = PlacedMeter (width, height, -1.0f, -20.0f).paint();

    const auto ink = inkBetween (longText, 0, middle);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_TRUE (VUMeter::inputFieldFor ((float) width, (float) height).expanded (1.0f).contains (ink.toFloat()));
    // Only the input level differs, so the output half must match exactly.
    EXPECT_TRUE (sameColumns (longText, shortText, middle, width));
    EXPECT_FALSE (sameColumns (longText, shortText, 0, middle));
}

TEST (VUMeter, CallsEachLevelSourceOnceWhenBuiltAndOncePerTickNeverWhilePaintingAndNeverTheSampleRateSource)
{
    PlacedMeter placed (212, 36, -60.0f, -60.0f);
    // Building the meter reads each level source once.
    EXPECT_EQ (placed.sources.numInputCalls, 1);
    EXPECT_EQ (placed.sources.numOutputCalls, 1);

    for (int tick = 1; tick <= 3; ++tick)
    {
        // Painting before each tick shows that painting adds no reads: the counts rise by exactly
        // one per tick.
        placed.paint();
        placed.meter.timerCallback (VUMeter::repaintTimer);
        EXPECT_EQ (placed.sources.numInputCalls, 1 + tick);
        EXPECT_EQ (placed.sources.numOutputCalls, 1 + tick);
    }
    EXPECT_EQ (placed.sources.numSampleRateCalls, 0);

    // A paint shows the texts of the last tick, and a tick's change shows at the next paint.
    placed.sources.inputDb = -6.0f;
    // The source now says -6 but no tick has read it, so this paint still shows -60.0.
    const auto before = placed.paint();
    placed.meter.timerCallback (VUMeter::repaintTimer);
    const auto after = placed.paint();
    // Compared across the full 212 columns with fresh meters built at the expected levels.
    EXPECT_TRUE (sameColumns (before, PlacedMeter (212, 36, -60.0f, -60.0f).paint(), 0, 212));
    EXPECT_TRUE (sameColumns (after, PlacedMeter (212, 36, -6.0f, -60.0f).paint(), 0, 212));
}
