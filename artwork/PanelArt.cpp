/*
 * Draws the 1822 × 1018 front panel in a light or dark style: brushed metal, the header with its
 * preset well, the black centre section, corner screws, and every scale, legend and badge printed
 * over them. Printer carries the graphics context, style, fonts and an optional list, and every
 * printed text is noted in that list. frontPanelPrint runs the same printing onto a one-pixel
 * image just to collect those notes. Scale ticks get their positions from ControlGeometry and
 * PanelLayout::travelForValue, so a mark lines up with the strip frame for the same value.
 * Separate transparent images supply the stereo-mode halos, the TIBO glow, the low-pass limit
 * marking and the maker's logo.
 */
#include "PanelArt.h"

#include "ArtPainting.h"
#include "ControlArt.h"
#include "PanelLayout.h"
#include "shared/Globals.h"

#include <algorithm>
#include <cmath>

namespace PanelArt
{
    using namespace ArtPainting;
    using juce::Colour;
    using juce::Point;
    using juce::Rectangle;
    using Face = ArtworkFonts::Face;

    namespace
    {
        // frontPanel adds 400 rows below this height for the analyser area.
        constexpr int panelWidth = 1822, panelHeight = 1018;
        constexpr float pi = juce::MathConstants<float>::pi;

        // Legends that an overlay lights up again.
        const Point<float> tiboLegendCentre { 474.0f, 567.5f };
        // Shared by the printed legend and by tiboOverlay, so the glow and halo fall exactly on
        // the TIBO legend and knob.
        const Point<float> tiboKnobCentre { 409.5f, 567.5f };

        // One tick of a scale. value is in parameter units and becomes a travel through
        // PanelLayout::travelForValue. Major ticks are drawn longer, thicker and in the main ink.
        struct Mark
        {
            double value;
            juce::String label; // empty: a tick only
            bool major;
            int rank = 0;                  // 0: always labelled; else only where it crowds no label of a lower rank
            Point<float> labelShift {};    // moves the label off what lies beyond its tick
        };

        /** The scale with the label of value moved by shift. */
        std::vector<Mark> shiftLabel (std::vector<Mark> scale, double value, Point<float> shift)
        {
            // Matches with a 1e-9 tolerance, so computed values such as 7.83 still match. The
            // scale is taken by value and returned, which lets calls nest; a value that matches
            // nothing leaves the scale unchanged.
            for (auto& m : scale)
                if (std::abs (m.value - value) < 1.0e-9)
                    m.labelShift = shift;

            return scale;
        }

        /** The scale with the labels of values ranked rank. */
        std::vector<Mark> rankLabels (std::vector<Mark> scale, std::initializer_list<double> values, int rank)
        {
            // Same matching as shiftLabel. Every mark whose value appears in values gets the rank.
            for (auto& m : scale)
                for (auto v : values)
                    if (std::abs (m.value - v) < 1.0e-9)
                        m.rank = rank;

            return scale;
        }

        using Format = std::function<juce::String (double)>;

        juce::String plain (double v) { return scaleNumber (v); }
        juce::String signedNumber (double v) { return scaleNumber (v, true); }

        // Minor ticks go in first and labelled ones after, so where both fall on one value the
        // major tick is drawn over the minor. This overload keeps such duplicates.
        std::vector<Mark> marks (std::initializer_list<double> labelled, std::initializer_list<double> minor,
                                 const Format& format = plain)
        {
            std::vector<Mark> result;

            for (auto v : minor)
                result.push_back ({ v, {}, false });

            for (auto v : labelled)
                result.push_back ({ v, format (v), true });

            return result;
        }

        /** Minor ticks every step from first to last, leaving out values close to a labelled one. */
        std::vector<double> every (double first, double last, double step)
        {
            std::vector<double> values;

            // The tolerance of a millionth of a step lets last itself in despite rounding as v
            // accumulates. For example, every (-4.5, 4.5, 1.0) gives the 10 values −4.5, −3.5, …,
            // 4.5. step must be positive.
            for (auto v = first; v <= last + step * 1.0e-6; v += step)
                values.push_back (v);

            return values;
        }

        // Drops minor values within 1e-9 of a labelled one. With labels 7.83, 20, …, 90 and every
        // (10, 85, 5), the minor ticks left are 10, 15, 25, 35, …, 85.
        std::vector<Mark> marks (std::initializer_list<double> labelled, const std::vector<double>& minor, const Format& format = plain)
        {
            std::vector<Mark> result;

            for (auto v : minor)
            {
                auto isLabelled = false;

                for (auto l : labelled)
                    isLabelled = isLabelled || std::abs (l - v) < 1.0e-9;

                if (! isLabelled)
                    result.push_back ({ v, {}, false });
            }

            for (auto v : labelled)
                result.push_back ({ v, format (v), true });

            return result;
        }

        //==============================================================================
        using Role = PrintedText::Role;

        /** The panel's type sizes: JUCE heights (ascent plus descent) in artwork pixels, twice those at
            the editor's design size. DejaVu's digits and capitals stand 0.63 of that high, so scale
            numbers are 7 px and units 6 px high at 911 x 509. */
        namespace TypeSize
        {
            constexpr float scale = 22.5f;
            constexpr float unit = 19.5f;
            constexpr float legend = 19.5f;  // names of controls
            constexpr float section = 22.0f; // names of sections
        } // namespace TypeSize

        juce::Font legendFont (const ArtworkFonts& fonts, float height = TypeSize::legend)
        {
            return fonts.get (Face::sansBold, height, 1.0f, 0.1f);
        }

        constexpr float labelGap = 4.0f; // the least space between two labels of a scale

        // Printing helpers that share one graphics context, style and font set. printed stays null
        // when drawing for the image and points to frontPanelPrint's list when collecting.
        struct Printer
        {
            juce::Graphics& g;
            const ArtStyle& style;
            const ArtworkFonts& fonts;
            std::vector<PrintedText>* printed = nullptr; // where every text is noted, if anywhere

            const ControlGeometry::Knob bigKnob = ControlGeometry::bigKnob (187.0f);
            // The stepped shelf knobs use 188-row frames, so their centre sits half a pixel lower
            // than the 187-row knobs'.
            const ControlGeometry::Knob steppedKnob = ControlGeometry::bigKnob (188.0f);
            const ControlGeometry::Knob smallKnob = ControlGeometry::smallKnob();

            juce::Font legendFont (float height = TypeSize::legend) const { return PanelArt::legendFont (fonts, height); }
            juce::Font numberFont() const { return fonts.get (Face::sans, TypeSize::scale, 0.88f, 0.0f); }
            juce::Font unitFont() const { return fonts.get (Face::sansBold, TypeSize::unit, 1.0f, 0.04f); }

            /** Draws text with one edge or corner at anchor and notes where its ink lies. */
            void print (Role role, const juce::String& text, const juce::Font& font, Point<float> anchor, juce::Justification justification,
                        Colour colour) const
            {
                // The ink box is worked out from the same text, font, anchor and justification as
                // the drawing, so the note matches what was drawn.
                drawTextAnchored (g, text, font, anchor, justification, colour);
                note (role, text, font, anchoredTextInk (text, font, anchor, justification));
            }

            void print (Role role, const juce::String& text, const juce::Font& font, Point<float> centre, Colour colour) const
            {
                print (role, text, font, centre, juce::Justification::centred, colour);
            }

            /** Print pressed into the metal: a fine light edge under dark print, a dark one under light print. */
            void printPressed (Role role, const juce::String& text, const juce::Font& font, Point<float> anchor, juce::Justification justification,
                               Colour ink) const
            {
                // Dark ink (perceived brightness under 0.5) gets a half-white edge and light ink a
                // dark one, drawn one pixel lower and then covered by the ink.
                const auto edge = ink.getPerceivedBrightness() < 0.5f ? juce::Colours::white.withAlpha (0.5f) : juce::Colours::black.withAlpha (0.55f);
                drawTextAnchored (g, text, font, anchor.translated (0.0f, 1.0f), justification, edge);
                drawTextAnchored (g, text, font, anchor, justification, ink);
                auto glyphs = anchoredTextInk (text, font, anchor, justification);
                // A negative trim grows the box one pixel downward to take in the offset edge.
                glyphs.bounds = glyphs.bounds.withTrimmedBottom (-1.0f); // and its edge
                note (role, text, font, glyphs);
            }

            void note (Role role, const juce::String& text, const juce::Font& font, const TextInk& ink) const
            {
                if (printed != nullptr)
                    printed->push_back ({ role, text, font, ink.bounds, ink.baselineY });
            }

            void legend (const juce::String& text, Point<float> centre, float height = TypeSize::legend) const
            {
                print (Role::legend, text, legendFont (height), centre, style.ink);
            }

            /** Ticks around a knob and the labels beyond them. Labels of rank above 0 that would crowd
                one of a lower rank are left out: their ticks stay. */
            void knobScale (const char* parameterId, const ControlGeometry::Knob& k, const std::vector<Mark>& scale, const juce::Font& font,
                            float tickWidth, Colour ink, Colour soft, Colour highlightColour = {}, double highlightValue = -1.0e9) const
            {
                const auto& c = PanelLayout::control (parameterId);
                // s converts the knob's radii from frame pixels to panel pixels; the centre goes
                // through toPanel.
                const auto s = PanelLayout::frameScale (c);
                const auto centre = PanelLayout::toPanel (c, k.centre);
                // The default highlightValue is far below any mark value in this file, so without
                // a highlight every tick takes ink or soft.
                const auto colourOf = [&] (const Mark& m) { return std::abs (m.value - highlightValue) < 1.0e-9 ? highlightColour : (m.major ? ink : soft); };
                // Value → travel → angle: travel 0 is −0.75π, travel 1 is +0.75π, and 0.5 points
                // straight up.
                const auto angleOf = [&] (const Mark& m) { return k.angleAt (PanelLayout::travelForValue (c, m.value)); };

                for (auto& m : scale)
                {
                    const auto angle = angleOf (m);
                    // Every tick starts at tickInner. Minor ticks stop at minorOuter and are drawn
                    // at three quarters of the width.
                    drawLine (g, pointOnCircle (centre, k.tickInner * s, angle),
                              pointOnCircle (centre, (m.major ? k.tickOuter : k.minorOuter) * s, angle), m.major ? tickWidth : tickWidth * 0.75f,
                              colourOf (m));
                }

                std::vector<Label> labels;

                for (auto& m : scale)
                {
                    if (m.label.isEmpty())
                        continue;

                    const auto angle = angleOf (m);
                    const auto w = font.getStringWidthFloat (m.label);
                    const auto h = font.getHeight() * 0.62f;
                    // Half the label's extent along the radius. At three o'clock (angle π/2) that
                    // is half its width; at twelve it is half the 0.62 cap height. A 30-pixel-wide
                    // label at π/2 has 15, so its centre sits tickOuter·s + 19 out and its inner
                    // edge stays 4 pixels clear of the ticks.
                    const auto extent = 0.5f * (w * std::abs (std::sin (angle)) + h * std::abs (std::cos (angle)));
                    labels.push_back ({ &m, pointOnCircle (centre, k.tickOuter * s + 4.0f + extent, angle), juce::Justification::centred, colourOf (m) });
                }

                printLabels (labels, font);
            }

            // mark points into the scale handed to knobScale or arcScale, which outlives
            // printLabels.
            struct Label
            {
                const Mark* mark;
                Point<float> anchor;
                juce::Justification justification;
                Colour colour;
            };

            /** Prints the labels of a scale, lower ranks first; those of rank above 0 that would
                crowd one already printed are left out. */
            void printLabels (std::vector<Label> labels, const juce::Font& font) const
            {
                // Rank 0 comes first and is always printed. The stable sort keeps scale order
                // within each rank, so among equals the earlier label wins.
                std::stable_sort (labels.begin(), labels.end(), [] (const Label& a, const Label& b) { return a.mark->rank < b.mark->rank; });
                std::vector<Rectangle<float>> taken;

                for (auto& l : labels)
                {
                    const auto at = l.anchor + l.mark->labelShift;
                    const auto box = anchoredTextInk (l.mark->label, font, at, l.justification).bounds;

                    // Overlap is tested with each taken box grown by labelGap (4 px). Rank-0
                    // labels skip the test and may overlap.
                    if (l.mark->rank > 0 && std::any_of (taken.begin(), taken.end(), [&] (auto r) { return r.expanded (labelGap).intersects (box); }))
                        continue;

                    // Every printed label, rank 0 included, blocks later lower-priority labels.
                    taken.push_back (box);
                    print (Role::scale, l.mark->label, font, at, l.justification, l.colour);
                }
            }

            void arcScale (const char* parameterId, const std::vector<Mark>& scale, Colour highlightColour = {},
                           double highlightValue = -1.0e9) const
            {
                const auto& c = PanelLayout::control (parameterId);
                // The arc is in frame coordinates; every point is mapped through toPanel.
                const auto arc = ControlGeometry::arcForStrip (c.stripNumber);
                const auto font = numberFont();
                std::vector<Label> labels;

                for (auto& m : scale)
                {
                    const auto t = PanelLayout::travelForValue (c, m.value);
                    // Ticks start scaleTickGap (23) out from the track's centre line. Major ticks
                    // run 10 pixels and minor ones 6.
                    const auto from = PanelLayout::toPanel (c, arc.outwardAt (t, ControlGeometry::scaleTickGap));
                    const auto to = PanelLayout::toPanel (c, arc.outwardAt (t, ControlGeometry::scaleTickGap + (m.major ? 10.0f : 6.0f)));
                    const auto colour = std::abs (m.value - highlightValue) < 1.0e-9 ? highlightColour : (m.major ? style.ink : style.inkSoft);
                    drawLine (g, from, to, m.major ? 2.0f : 1.4f, colour);

                    // Labels anchor 37 out, 4 beyond a major tick's end. The justification makes
                    // the text grow away from the track: a left-bowing arc gets right-justified
                    // labels.
                    if (m.label.isNotEmpty())
                        labels.push_back ({ &m, PanelLayout::toPanel (c, arc.outwardAt (t, ControlGeometry::scaleTickGap + 14.0f)),
                                            arc.bowsLeft ? juce::Justification::centredRight : juce::Justification::centredLeft, colour });
                }

                printLabels (labels, font);
            }

            /** A filter's resonance knob: ticks without numbers, a red mark at 0.707 and the legend Q
                under the knob. */
            void resonanceScale (const char* parameterId, std::initializer_list<double> ends, std::initializer_list<double> between) const
            {
                const auto noNumber = [] (double) { return juce::String(); };
                // The ends and between values become tick-only marks, with the ends as major
                // ticks.
                knobScale (parameterId, smallKnob, marks (ends, between, noNumber), numberFont(), 1.6f, style.ink, style.inkSoft);
                // Drawn after the plain scale, so the thicker accent tick at 0.707 lies over any
                // tick beneath it.
                knobScale (parameterId, smallKnob, marks ({ 0.707 }, {}, noNumber), numberFont(), 2.4f, style.accent, style.accent);

                const auto& c = PanelLayout::control (parameterId);
                // The Q legend uses a fixed panel y of 177, centred on the control's bounds.
                legend ("Q", { c.bounds.toFloat().getCentreX(), 177.0f });
            }

            /** Legend or unit above the top end of an arc fader's track, moved sideways by offsetX. */
            void arcLegend (const char* parameterId, Role role, const juce::String& text, float offsetX = 0.0f) const
            {
                const auto& c = PanelLayout::control (parameterId);
                const auto arc = ControlGeometry::arcForStrip (c.stripNumber);
                // pointAt (1.0) is the track's top end; the text sits 28 pixels above it, in unit
                // or legend type according to role.
                const auto top = PanelLayout::toPanel (c, arc.pointAt (1.0f));
                print (role, text, role == Role::unit ? unitFont() : legendFont(), top.translated (offsetX, -28.0f), style.ink);
            }

            /** A fine-tune slider of the centre section: name over the mark at its centre, the range
                at the ends of the track. */
            void trimScale (const char* parameterId, const juce::String& name) const
            {
                const auto& c = PanelLayout::control (parameterId);
                // The control's strip must be in the catalogue: entry is used without a null
                // check.
                const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);
                const auto frameHeight = (float) ArtworkCatalogue::frameHeightWhenCutInto (*entry, c.numLookFrames);
                // The trim comes from the frame's size when cut into numLookFrames, so the printed
                // ends line up with the drawn track.
                const auto trim = ControlGeometry::trimForStrip ((float) entry->width, frameHeight);
                const auto minimum = PanelLayout::parameterMinimum (parameterId);
                const auto maximum = PanelLayout::parameterMaximum (parameterId);
                const auto font = numberFont();

                print (Role::legend, name, legendFont(), PanelLayout::toPanel (c, { trim.pointAt (0.5f).x, trim.y - 37.0f }), ArtStyle::centreInkMid);

                // The range numbers stand 15 pixels beyond each end of the track, justified away
                // from it. The maximum is shown with a sign.
                print (Role::scale, scaleNumber (minimum), font, PanelLayout::toPanel (c, { trim.leftX - 15.0f, trim.y }), juce::Justification::centredRight,
                       ArtStyle::centreInk);
                print (Role::scale, scaleNumber (maximum, true), font, PanelLayout::toPanel (c, { trim.rightX + 15.0f, trim.y }),
                       juce::Justification::centredLeft, ArtStyle::centreInk);

                const auto zero = PanelLayout::toPanel (c, trim.pointAt (PanelLayout::travelForValue (c, 0.0)));
                juce::Path notch;
                // A downward-pointing triangle whose tip is 17.5 pixels above the track, at the
                // travel for value 0.
                notch.addTriangle (zero.x - 4.5f, zero.y - 24.0f, zero.x + 4.5f, zero.y - 24.0f, zero.x, zero.y - 17.5f);
                g.setColour (ArtStyle::centreInk);
                g.fillPath (notch);

                // Five small ticks at quarter travels, 17.5 to 21 pixels below the track.
                for (auto t : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
                {
                    const auto p = PanelLayout::toPanel (c, trim.pointAt (t));
                    drawLine (g, p.translated (0.0f, 17.5f), p.translated (0.0f, 21.0f), 1.4f, ArtStyle::centreInkSoft);
                }
            }

            /** Legend beside an LED, on the side given. */
            void ledLegend (const char* parameterId, const juce::String& text, juce::Justification side, Colour colour) const
            {
                const auto& c = PanelLayout::control (parameterId);
                const auto centre = c.bounds.toFloat().getCentre();
                Point<float> anchor;

                // Fixed offsets from the LED's centre: 37 above, 48 below, 24 to either side. Any
                // other side is treated as right.
                if (side == juce::Justification::centredTop)
                    anchor = centre.translated (0.0f, -37.0f);
                else if (side == juce::Justification::centredBottom)
                    anchor = centre.translated (0.0f, 48.0f);
                else if (side == juce::Justification::centredLeft)
                    anchor = centre.translated (-24.0f, 0.0f);
                else
                    anchor = centre.translated (24.0f, 0.0f);

                // Side legends are justified toward the LED, so their text grows away from it.
                const auto justification = side == juce::Justification::centredLeft    ? juce::Justification::centredRight
                                           : side == juce::Justification::centredRight ? juce::Justification::centredLeft
                                                                                       : juce::Justification::centred;
                print (Role::legend, text, legendFont(), anchor, justification, colour);
            }
        };

        //==============================================================================
        /** A ring of light around a knob, as if lit from beneath it: a bright thin core at radius
            and a soft bloom of about spread pixels on both sides of it. */
        void paintHalo (juce::Image& image, Point<float> centre, float radius, Colour colour, float bloom, float spread)
        {
            // Beyond three spreads, the bloom falls to e^-9 of its peak, below the 0.002 cut-off,
            // so the square of side 2·extent holds the whole halo. It is clipped to the image.
            const auto extent = radius + spread * 3.0f;
            const auto area = Rectangle<float> (extent * 2.0f, extent * 2.0f).withCentre (centre).getSmallestIntegerContainer()
                                  .getIntersection (image.getBounds());
            const auto core = colour.interpolatedWith (juce::Colours::white, 0.3f);
            juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    // Signed distance from the ring line: negative inside it, positive outside.
                    const auto d = centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }) - radius;
                    // Full strength within 0.6 pixels of the ring, fading to nothing at 1.6.
                    const auto line = juce::jlimit (0.0f, 1.0f, 1.6f - std::abs (d));
                    const auto glow = bloom * std::exp (-juce::square (d / spread));
                    // The core at 0.85 composited over the bloom. At d = 0 with bloom 0.4, alpha =
                    // 0.85 + 0.4 · 0.15 = 0.91; one spread out, alpha = 0.4 · e^-1 ≈ 0.15.
                    const auto alpha = juce::jlimit (0.0f, 1.0f, line * 0.85f + glow * (1.0f - line * 0.85f));

                    // Pixels are overwritten rather than blended, and those under the cut-off keep
                    // their earlier value.
                    if (alpha > 0.002f)
                        data.setPixelColour (x, y, colour.interpolatedWith (core, line).withAlpha (alpha));
                }
            }
        }

        //==============================================================================
        void paintScrew (juce::Graphics& g, Point<float> centre, float angle)
        {
            const auto head = Rectangle<float> (19.0f, 19.0f).withCentre (centre);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillEllipse (head.expanded (1.5f).translated (0.0f, 1.0f));
            g.setGradientFill (juce::ColourGradient (Colour (0xffe9ebed), head.getX(), head.getY(), Colour (0xff6f7378), head.getRight(),
                                                     head.getBottom(), false));
            g.fillEllipse (head);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.drawEllipse (head, 1.0f);

            for (auto a : { angle, angle + 0.5f * pi })
            {
                const auto from = pointOnCircle (centre, 6.5f, a), to = pointOnCircle (centre, -6.5f, a);
                drawLine (g, from.translated (0.0f, 0.8f), to.translated (0.0f, 0.8f), 2.4f, juce::Colours::white.withAlpha (0.45f));
                drawLine (g, from, to, 2.4f, Colour (0xff2a2b2d));
            }
        }

        void paintHeader (juce::Graphics& g, const ArtStyle& style)
        {
            // A 50-pixel gradient band, then a black line at row 50 and a pale one at row 51.
            const auto top = style.isDark ? Colour (0xff24262a) : Colour (0xff303236);
            const auto bottom = style.isDark ? Colour (0xff151618) : Colour (0xff1c1d20);
            g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, 50.0f, false));
            g.fillRect (0, 0, panelWidth, 50);
            g.setColour (juce::Colours::black.withAlpha (0.85f));
            g.fillRect (0, 50, panelWidth, 1);
            g.setColour (juce::Colours::white.withAlpha (style.isDark ? 0.09f : 0.6f));
            g.fillRect (0, 51, panelWidth, 1);

            // A recess for the preset bar.
            const auto well = Rectangle<float> (692.0f, 4.0f, 438.0f, 42.0f);
            g.setColour (Colour (0xff0c0d0e));
            g.fillRoundedRectangle (well, 6.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.drawRoundedRectangle (well.translated (0.0f, 1.0f), 6.0f, 1.0f);
        }

        void paintCentreSection (juce::Graphics& g, const ArtStyle& style)
        {
            const auto area = Rectangle<float> (PanelLayout::centreLeft, PanelLayout::centreTop, PanelLayout::centreRight - PanelLayout::centreLeft,
                                                PanelLayout::centreBottom - PanelLayout::centreTop);
            constexpr float corner = 12.0f;

            // Cut into the metal: a shadow above, a lit edge below.
            g.setColour (style.isDark ? juce::Colours::white.withAlpha (0.10f) : juce::Colours::white.withAlpha (0.75f));
            // The pale edge is drawn first, 1.5 pixels lower and wider; the dark outline then
            // covers all of it except the lower rim.
            g.drawRoundedRectangle (area.expanded (1.5f).translated (0.0f, 1.5f), corner + 1.5f, 1.5f);
            g.setColour (juce::Colours::black.withAlpha (style.isDark ? 0.9f : 0.55f));
            g.drawRoundedRectangle (area.expanded (1.0f), corner + 1.0f, 2.0f);

            auto black = newImage ((int) area.getWidth(), (int) area.getHeight());
            fillBrushedMetal (black, black.getBounds(), Colour (0xff17181a), 0.07f, 0.05f, 4242);
            shadeVertically (black, black.getBounds(), 1.18f, 0.82f);

            juce::Path shape;
            shape.addRoundedRectangle (area, corner);
            {
                juce::Graphics::ScopedSaveState state (g);
                // Clipped to the rounded shape so the metal's corners are cut. The save state
                // undoes the clip before the separators are drawn.
                g.reduceClipRegion (shape);
                g.setOpacity (1.0f); // images take the alpha of the current colour
                g.drawImageAt (black, (int) area.getX(), (int) area.getY());

                // A 10-pixel shadow under the top edge, inside the clip.
                g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), 0.0f, area.getY(),
                                                         juce::Colours::black.withAlpha (0.0f), 0.0f, area.getY() + 10.0f, false));
                g.fillRect (area.withHeight (10.0f));
            }

            // Column separators.
            for (auto x : { 782.0f, 1046.0f })
            {
                // Separators at x 782 and 1046: a dark line with a 1-pixel pale line to its right,
                // stopping 20 pixels short of the top and bottom.
                g.setColour (juce::Colours::black);
                g.fillRect (Rectangle<float> (x, area.getY() + 20.0f, 1.5f, area.getHeight() - 40.0f));
                g.setColour (juce::Colours::white.withAlpha (0.09f));
                g.fillRect (Rectangle<float> (x + 1.5f, area.getY() + 20.0f, 1.0f, area.getHeight() - 40.0f));
            }
        }

        //==============================================================================
        /** The font of face and height letter-spaced so that text is width wide from its first letter
            to its last (the spacing after the last letter does not count). */
        juce::Font spacedToWidth (const ArtworkFonts& fonts, Face face, float height, const juce::String& text, float width)
        {
            // Measures the text at spacing 0 and 1 and treats width as linear in spacing. gaps
            // removes the trailing space: for 7 letters it is 6/7. If the plain width is 80 and
            // the spaced width 206, the effective gain is 108, so a target of 120 needs spacing
            // 40/108 ≈ 0.37. The jmax calls guard against one-letter or empty text.
            const auto plainWidth = fonts.get (face, height).getStringWidthFloat (text);
            const auto spacedWidth = fonts.get (face, height, 1.0f, 1.0f).getStringWidthFloat (text);
            const auto gaps = (float) juce::jmax (1, text.length() - 1) / (float) juce::jmax (1, text.length());
            return fonts.get (face, height, 1.0f, (width - plainWidth) / juce::jmax (1.0f, (spacedWidth - plainWidth) * gaps));
        }

        /** The model code, narrowed and set tight, over a hairline rule that starts with a red bar, and
            the product's name spaced to the width of the code. */
        void paintProductBadge (const Printer& p, Point<float> centre)
        {
            auto& g = p.g;
            const auto model = p.fonts.get (Face::sansBold, 62.0f, 0.9f, -0.035f);
            const auto modelWidth = model.getStringWidthFloat ("K715");
            // left is shared by the rule, the red bar and the name, so all three start at the
            // code's left edge.
            const auto left = centre.x - modelWidth * 0.5f;

            p.printPressed (Role::brand, "K715", model, centre.translated (0.0f, -16.0f), juce::Justification::centred, p.style.ink);

            const auto ruleY = centre.y + 18.0f;
            g.setColour (p.style.ink.withAlpha (0.55f));
            g.fillRect (Rectangle<float> (left, ruleY, modelWidth, 1.0f));
            g.setColour (p.style.accent);
            // The red bar is 34 pixels long and 3 high, and straddles the 1-pixel rule.
            g.fillRect (Rectangle<float> (left, ruleY - 1.0f, 34.0f, 3.0f));

            // Spaced so CALVARA spans exactly the width of K715.
            const auto name = spacedToWidth (p.fonts, Face::serif, 18.0f, "CALVARA", modelWidth);
            p.printPressed (Role::brand, "CALVARA", name, { left, centre.y + 37.0f }, juce::Justification::centredLeft, p.style.ink);
        }

        /** The maker's mark: a ring with a wave crossing it. */
        void paintMakerMark (juce::Graphics& g, Point<float> centre, float radius, Colour ring, Colour wave)
        {
            // The ring is stroked at 20% of the radius, centred on the radius.
            const auto thickness = radius * 0.2f;
            g.setColour (ring);
            g.drawEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), thickness);

            juce::Path sine;
            // Since span is 1.45 radii, the wave starts and ends outside the ring.
            const auto span = radius * 1.45f;

            for (int i = 0; i <= 64; ++i)
            {
                const auto u = (float) i / 64.0f;
                const auto x = centre.x - span + 2.0f * span * u;
                // sin(2πu) gives one crest and one trough. The sin(πu) envelope brings the ends
                // and the middle to the centre line, and the wave rises on the left half. There
                // are 65 points.
                const auto y = centre.y - radius * 0.42f * std::sin (2.0f * pi * u) * std::sin (pi * u);

                if (i == 0)
                    sine.startNewSubPath (x, y);
                else
                    sine.lineTo (x, y);
            }

            g.setColour (wave);
            g.strokePath (sine, juce::PathStrokeType (thickness * 0.85f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        /** The maker's mark, a hairline and the maker's name in widely spaced light capitals. */
        void paintMakerLogotype (const Printer& p, Point<float> centre)
        {
            const auto font = p.fonts.get (Face::sans, 25.0f, 1.0f, 0.5f);
            const auto text = juce::String ("ORVANELL");
            const auto textWidth = font.getStringWidthFloat (text);
            const auto markRadius = 17.0f, gap = 13.0f;
            // Mark diameter, gap, 1-pixel rule, gap, then text; the whole row is centred on
            // centre.x. With a radius of 17 that is 34 + 13 + 1 + 13 pixels before the text.
            const auto total = markRadius * 2.0f + gap * 2.0f + 1.0f + textWidth;
            const auto left = centre.x - total * 0.5f;
            const auto ruleX = left + markRadius * 2.0f + gap;

            paintMakerMark (p.g, { left + markRadius, centre.y }, markRadius, p.style.ink, p.style.accent);
            p.g.setColour (p.style.ink.withAlpha (0.45f));
            p.g.fillRect (Rectangle<float> (ruleX, centre.y - markRadius * 0.8f, 1.0f, markRadius * 1.6f));
            p.printPressed (Role::brand, text, font, { ruleX + 1.0f + gap, centre.y }, juce::Justification::centredLeft, p.style.ink);
        }

        //==============================================================================
        void paintLeftSection (const Printer& p)
        {
            auto& g = p.g;
            const auto& st = p.style;

            // High-pass and tremor.
            p.legend ("HPF", { 100.0f, 142.0f }, TypeSize::section);
            // Ends 0.485 and 1.0 get major ticks, the values between get minor ones, and 0.707 is
            // added in accent.
            p.resonanceScale ("ov_k715_hpfq_sldr", { 0.485, 1.0 }, { 0.6, 0.8, 0.9 });

            // The lowest number stands above its tick, clear of the switch below the fader.
            p.arcScale ("ov_k715_hpffreq_sldr", shiftLabel (marks ({ 7.83, 20, 30, 40, 50, 60, 70, 80, 90 }, every (10.0, 85.0, 5.0),
                                                                   [] (double v) { return v < 10.0 ? juce::String ("7.8") : scaleNumber (v); }),
                                                            7.83, { 0.0f, -10.0f }));

            p.legend ("TREMOR", { 270.0f, 150.0f }, TypeSize::section);
            // Tremor frequency on the 187-row big knob, numbered from 10.2 up to 90.
            p.knobScale ("ov_k715_trfreq_sldr", p.bigKnob, marks ({ 10.2, 15, 20, 30, 40, 50, 60, 70, 80, 90 }, { 12.5, 17.5, 25, 35, 45, 55, 65, 75, 85 }),
                         p.numberFont(), 2.2f, st.ink, st.inkSoft);
            p.print (Role::unit, "Hz", p.unitFont(), { 259.0f, 378.0f }, st.ink);

            // Labels every 10, with minor ticks at the fives between them.
            p.arcScale ("ov_k715_trgain_sldr", marks ({ 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }, every (5.0, 95.0, 10.0)));
            p.arcLegend ("ov_k715_trgain_sldr", Role::legend, "GAIN");

            // The lock links the two switches below it.
            g.setColour (st.inkSoft);
            // A bracket joins the two LEDs. Uprights stand at x 84 and 201, and the bars run
            // inward at y 472, leaving a gap from 128 to 158.
            g.fillRect (Rectangle<float> (84.0f, 461.0f, 1.6f, 12.0f));
            g.fillRect (Rectangle<float> (201.0f, 461.0f, 1.6f, 12.0f));
            g.fillRect (Rectangle<float> (84.0f, 472.0f, 44.0f, 1.6f));
            g.fillRect (Rectangle<float> (158.0f, 472.0f, 44.6f, 1.6f));
            p.ledLegend ("ov_k715_hpf_btn", "HPF", juce::Justification::centredBottom, st.ink);
            p.ledLegend ("ov_k715_tr_btn", "TREMOR", juce::Justification::centredBottom, st.ink);

            // Bias, TIBO and the product's badge.
            p.knobScale ("ov_k715_trim_sldr", p.smallKnob, marks ({ -36, -24, -12, 0 }, every (-33.0, -3.0, 3.0)), p.numberFont(), 1.6f, st.ink, st.inkSoft);
            // The bias scale is labelled every 12 down to −36, with minor ticks at the other
            // multiples of 3.
            p.legend ("BIAS", { 102.5f, 630.0f });

            // Zero is printed as OFF and raised 10 pixels.
            p.knobScale ("ov_k715_tibo_sldr", p.smallKnob,
                         shiftLabel (marks ({ 0, 100 }, { 5, 10, 25, 50, 75 }, [] (double v) { return v == 0.0 ? juce::String ("OFF") : scaleNumber (v); }),
                                     0.0, { 0.0f, -10.0f }), // clear of the shelf switch
                         p.numberFont(), 1.6f, st.ink, st.inkSoft);
            p.legend ("TIBO", tiboLegendCentre);
            p.print (Role::legend, "SAT", p.legendFont(), { 432.0f, 624.0f }, juce::Justification::centredLeft, st.ink);

            paintProductBadge (p, { 247.0f, 574.0f });

            // Low shelf.
            p.legend ("LOW SHELF", { 259.0f, 672.0f }, TypeSize::section);
            // The stepped knob's twelve positions are numbered 0 to 11, with no minor ticks.
            p.knobScale ("ov_k715_lsfreq_sldr", p.steppedKnob, marks ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, {}), p.numberFont(), 2.2f, st.ink, st.inkSoft);
            p.print (Role::legend, "FREQ", p.legendFont(), { 259.0f, 904.0f }, st.ink);

            p.arcScale ("ov_k715_lsfreqft_sldr", marks ({ -20, -10, 0, 10, 20, 30 }, every (-15.0, 25.0, 10.0), signedNumber));
            p.arcLegend ("ov_k715_lsfreqft_sldr", Role::unit, "Hz", 8.0f);
            p.arcScale ("ov_k715_lsgainft_sldr", marks ({ -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5 }, every (-4.5, 4.5, 1.0), signedNumber));
            p.arcLegend ("ov_k715_lsgainft_sldr", Role::unit, "dB");

            p.ledLegend ("ov_k715_lsboostcut_btn", "CUT", juce::Justification::centredLeft, st.ink);
            p.ledLegend ("ov_k715_ls_btn", "IN", juce::Justification::centredLeft, st.ink);
            p.print (Role::legend, "L", p.legendFont(), { 239.0f, 997.0f }, st.ink);
            p.print (Role::legend, "H", p.legendFont(), { 277.0f, 997.0f }, st.ink);
        }

        void paintRightSection (const Printer& p)
        {
            const auto& st = p.style;

            // Low-pass, O2 and Soul.
            p.legend ("LPF", { 1722.0f, 142.0f }, TypeSize::section);
            p.resonanceScale ("ov_k715_lpfq_sldr", { 0.27, 1.5 }, { 0.5, 1.0, 1.25 });

            // 13000 has rank 1 and is dropped where it crowds a neighbour. 33000 is raised 12
            // pixels, and the 21000 tick and label are drawn in the accent colour, matching the
            // limit that lowPassLimitOverlay marks.
            p.arcScale ("ov_k715_lpfreq_sldr",
                        shiftLabel (rankLabels (marks ({ 10000, 11000, 12000, 13000, 15000, 18000, 21000, 25000, 33000 },
                                                      { 14000, 16000, 17000, 19000, 20000, 22000, 23000, 24000, 27000, 29000, 31000 }),
                                               { 13000 }, 1),
                                    33000, { 0.0f, -12.0f }),
                        st.accent, 21000.0);

            // 6.5 is raised 12 pixels, like the bottom labels of the other faders.
            p.arcScale ("ov_k715_o2_sldr", shiftLabel (marks ({ 6.5, 10, 20, 30, 40, 50, 60, 80, 100 }, { 15, 25, 35, 45, 55, 70, 90 }), 6.5, { 0.0f, -12.0f }));
            p.arcLegend ("ov_k715_o2_sldr", Role::unit, "%");

            p.legend ("SOUL", { 1562.0f, 150.0f }, TypeSize::section);
            p.knobScale ("ov_k715_soul_sldr", p.bigKnob, marks ({ 0.4, 2, 5, 10, 20, 30, 50, 70, 100 }, { 1, 3, 7.5, 15, 25, 40, 60, 80, 90 }), p.numberFont(), 2.2f,
                         st.ink, st.inkSoft);
            p.print (Role::unit, "%", p.unitFont(), { 1571.0f, 378.0f }, st.ink);

            p.ledLegend ("ov_k715_o2_btn", "O2", juce::Justification::centredBottom, st.ink);
            p.ledLegend ("ov_k715_soul_btn", "SOUL", juce::Justification::centredBottom, st.ink);
            p.ledLegend ("ov_k715_lpf_btn", "LPF", juce::Justification::centredBottom, st.ink);

            // Scale and the maker's logotype.
            p.knobScale ("ov_k715_scale_sldr", p.smallKnob, marks ({ -100, 0, 100 }, { -75, -50, -25, 25, 50, 75 }, signedNumber), p.numberFont(), 1.6f,
                         st.ink, st.inkSoft);
            p.legend ("SCALE", { 1731.5f, 630.0f });

            paintMakerLogotype (p, { 1532.0f, 570.0f });

            // High shelf.
            p.legend ("HIGH SHELF", { 1571.0f, 672.0f }, TypeSize::section);
            p.knobScale ("ov_k715_hsfreq_sldr", p.steppedKnob, marks ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, {}), p.numberFont(), 2.2f, st.ink, st.inkSoft);
            p.print (Role::legend, "FREQ", p.legendFont(), { 1571.0f, 904.0f }, st.ink);

            // Numbers every 500, with minor ticks every 100 except where a number stands.
            p.arcScale ("ov_k715_hsfreqft_sldr", marks ({ -1000, -500, 0, 500, 1000 }, every (-900.0, 900.0, 100.0), signedNumber));
            p.arcLegend ("ov_k715_hsfreqft_sldr", Role::unit, "Hz");
            p.arcScale ("ov_k715_hsgainft_sldr", marks ({ -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5 }, every (-4.5, 4.5, 1.0), signedNumber));
            p.arcLegend ("ov_k715_hsgainft_sldr", Role::unit, "dB", -8.0f);

            // The high-shelf CUT legend sits on the LED's right, where the low shelf's sits on its
            // left.
            p.ledLegend ("ov_k715_hsboostcut_btn", "CUT", juce::Justification::centredRight, st.ink);
            p.ledLegend ("ov_k715_hs_btn", "IN", juce::Justification::centredLeft, st.ink);
            p.print (Role::legend, "L", p.legendFont(), { 1551.0f, 997.0f }, st.ink);
            p.print (Role::legend, "H", p.legendFont(), { 1589.0f, 997.0f }, st.ink);
        }

        void paintBands (const Printer& p)
        {
            auto& g = p.g;
            // Indexed by band, 0 to 2, along with the frequency tables and
            // PanelLayout::bandCentreX.
            const char* names[] = { "LOW", "MID", "HIGH" };
            const char* prefixes[] = { "ov_k715_lband", "ov_k715_mband", "ov_k715_hband" };
            const std::array<const Globals::BandFreqTable*, 3> freqTables { &Globals::LBFreqs, &Globals::MBFreqs, &Globals::HBFreqs };

            const auto ink = ArtStyle::centreInk;
            const auto soft = ArtStyle::centreInkSoft;
            const auto mid = ArtStyle::centreInkMid;
            const auto numbers = p.numberFont();

            for (int band = 0; band < 3; ++band)
            {
                const auto x = PanelLayout::bandCentreX[band];
                const auto id = [&] (const char* suffix) { return juce::String (prefixes[band]) + suffix; };

                // The band's name starts 122 pixels left of the column centre, above a 38-pixel
                // bar in the band's colour.
                p.print (Role::legend, names[band], p.fonts.get (Face::sansBold, 24.0f, 1.0f, 0.22f), { x - 122.0f, 121.0f },
                                  juce::Justification::centredLeft, ink);
                g.setColour (ControlArt::bandColour (band));
                g.fillRect (Rectangle<float> (x - 122.0f, 137.0f, 38.0f, 2.5f));
                p.print (Role::legend, "Q", p.legendFont(), { x - 81.0f, 174.0f }, juce::Justification::centredRight, mid);

                // Frequency: a tick per step, every other one numbered from the band's table.
                const auto freqId = id ("freq_sldr");
                const auto* freqControl = &PanelLayout::control (freqId.toRawUTF8());
                // The strip must be in the catalogue: the entry is used without a null check.
                const auto freqEntry = ArtworkCatalogue::findEntry (freqControl->stripNumber);
                const auto freqKnob = ControlGeometry::bandKnob ((float) freqEntry->width, (float) ArtworkCatalogue::frameHeight (*freqEntry));
                std::vector<Mark> freqMarks;

                // 24 steps. Even steps are major and carry a number; values from 100 up to 1000
                // are rounded to whole hertz.
                for (int step = 0; step < 24; ++step)
                {
                    const auto hz = (double) (*freqTables[(size_t) band])[(size_t) step];
                    auto label = step % 2 == 0 ? scaleNumber (hz >= 100.0 && hz < 1000.0 ? std::round (hz) : hz) : juce::String();
                    // Where the numbers crowd (over the top), every fourth step keeps its number.
                    const auto rank = step == 0 || step == 22 ? 0 : step % 4 == 0 ? 1 : 2;
                    // Steps 0 and 22 always keep their numbers. Steps 4, 8, 12, 16 and 20 have
                    // rank 1; 2, 6, 10, 14 and 18 have rank 2 and are the first to go. Odd steps
                    // have no label.
                    freqMarks.push_back ({ (double) step, label, step % 2 == 0, rank });
                }

                p.knobScale (freqId.toRawUTF8(), freqKnob, freqMarks, numbers, 1.8f, ink, soft);
                p.print (Role::legend, "FREQ", p.legendFont(), { x, 494.0f }, ink);
                p.print (Role::unit, "Hz", p.unitFont(), { x, 512.0f }, mid);

                // Gain: a tick per dB, numbers every 3 dB.
                const auto gainId = id ("gain_sldr");
                const auto& gainControl = PanelLayout::control (gainId.toRawUTF8());
                const auto gainEntry = ArtworkCatalogue::findEntry (gainControl.stripNumber);
                const auto gainKnob = ControlGeometry::bandKnob ((float) gainEntry->width, (float) ArtworkCatalogue::frameHeight (*gainEntry));
                std::vector<Mark> gainMarks;

                // 25 ticks from −12 to +12 dB. Multiples of 3 (nine of them) are major, with
                // signed numbers.
                for (int db = -12; db <= 12; ++db)
                    gainMarks.push_back ({ (double) db, db % 3 == 0 ? scaleNumber (db, true) : juce::String(), db % 3 == 0 });

                p.knobScale (gainId.toRawUTF8(), gainKnob, gainMarks, numbers, 1.8f, ink, soft);
                p.print (Role::legend, "GAIN", p.legendFont(), { x, 840.0f }, ink);

                p.trimScale (id ("qrangeft_sldr").toRawUTF8(), "Q FINE");
                p.trimScale (id ("freqft_sldr").toRawUTF8(), "FREQ FINE");
                p.trimScale (id ("gainft_sldr").toRawUTF8(), "GAIN FINE");

                const auto& minus = PanelLayout::control (id ("revqminus_btn").toRawUTF8());
                const auto& plus = PanelLayout::control (id ("revq_btn").toRawUTF8());
                // Narrowed type, so the legend fits between the knob's edge and the column's.
                const auto revQFont = p.fonts.get (Face::sansBold, 16.5f, 0.85f, 0.04f); // between the knob's and the column's edges
                // U+2212 is the typographic minus sign, which matches the width of the plus on the
                // other legend.
                p.print (Role::legend, juce::String ("REV Q ") + juce::String::charToString (0x2212), revQFont,
                            minus.bounds.toFloat().getCentre().translated (0.0f, -33.0f), ink);
                p.print (Role::legend, "REV Q +", revQFont, plus.bounds.toFloat().getCentre().translated (0.0f, -33.0f), ink);
            }

            // 911 is half the panel width, so the line is centred at the bottom.
            p.print (Role::brand, "K715 CALVARA", p.fonts.get (Face::sansBold, 12.0f, 1.0f, 0.5f), { 911.0f, 984.0f }, soft);
        }

        // frontPanel and frontPanelPrint both print through this, so the collected notes match the
        // drawn image.
        void printPanel (const Printer& p)
        {
            paintLeftSection (p);
            paintRightSection (p);
            paintBands (p);
        }

        void paintAnalyserArea (juce::Graphics& g, const ArtStyle& style)
        {
            // The screen sits inside the 400 rows below the panel, inset 6 pixels at the sides and
            // 8 at the top and bottom.
            const auto screen = Rectangle<float> (6.0f, panelHeight + 8.0f, (float) panelWidth - 12.0f, 400.0f - 16.0f);
            g.setColour (style.isDark ? juce::Colours::white.withAlpha (0.1f) : juce::Colours::white.withAlpha (0.7f));
            g.drawRoundedRectangle (screen.expanded (1.5f).translated (0.0f, 1.5f), 9.0f, 1.5f);
            g.setColour (Colour (0xff0a0a0a));
            g.fillRoundedRectangle (screen, 8.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, screen.getY(), juce::Colours::transparentBlack, 0.0f,
                                                     screen.getY() + 12.0f, false));
            g.fillRoundedRectangle (screen.withHeight (12.0f), 8.0f);

        }
    } // namespace

    //==============================================================================
    juce::Image frontPanel (const ArtStyle& style, const ArtworkFonts& fonts, bool withAnalyserArea)
    {
        auto image = newImage (panelWidth, withAnalyserArea ? panelHeight + 400 : panelHeight);
        const auto panelArea = Rectangle<int> (panelWidth, panelHeight);

        // The metal fills the whole image, but the vertical shading covers only the panel area.
        // The dark style gets more grain and shading.
        if (style.isDark)
        {
            fillBrushedMetal (image, image.getBounds(), style.panel, 0.035f, 0.025f, 715);
            shadeVertically (image, panelArea, 1.1f, 0.9f);
        }
        else
        {
            fillBrushedMetal (image, image.getBounds(), style.panel, 0.022f, 0.014f, 715);
            shadeVertically (image, panelArea, 1.03f, 0.95f);
        }

        juce::Graphics g (image);

        // Painted first, so the header and centre section are drawn over the metal after it.
        if (withAnalyserArea)
            paintAnalyserArea (g, style);

        paintHeader (g, style);
        paintCentreSection (g, style);

        // A screw near each corner, each slot at a different angle.
        for (auto [centre, angle] : { std::pair<Point<float>, float> { { 22.0f, 150.0f }, 0.3f }, { { 1800.0f, 150.0f }, 0.9f },
                                      { { 22.0f, 968.0f }, 1.4f }, { { 1800.0f, 968.0f }, 0.1f } })
            paintScrew (g, centre, angle);

        // Printing comes last, so text lies over the metal, the header and the centre section.
        printPanel ({ g, style, fonts });
        return image;
    }

    std::vector<PrintedText> frontPanelPrint (const ArtStyle& style, const ArtworkFonts& fonts)
    {
        // Printed onto a one-pixel image: only the notes are wanted.
        auto image = newImage (1, 1);
        // Drawing is clipped to the one pixel; only the notes in printed are kept.
        juce::Graphics g (image);
        std::vector<PrintedText> printed;
        printPanel ({ g, style, fonts, &printed });
        return printed;
    }

    juce::Image stereoModeOverlay (const ArtStyle& style, StereoMode mode)
    {
        Colour colour;

        switch (mode)
        {
            case StereoMode::direct: colour = Colour (0xffffc65a); break;
            case StereoMode::mid: colour = Colour (0xff5ad98a); break;
            case StereoMode::side: colour = Colour (0xffb48cff); break;
            case StereoMode::left: colour = Colour (0xff58a8ff); break;
            case StereoMode::right: colour = Colour (0xffff6450); break;
        }

        // The light style deepens the colours slightly so the halos show on pale metal.
        if (! style.isDark)
            colour = colour.withMultipliedSaturation (1.1f).darker (0.2f);

        auto image = newImage (panelWidth, panelHeight);

        // Radius 69 around each of the four big knobs.
        for (auto c : { Point<float> { 259.0f, 289.5f }, { 1571.0f, 289.5f }, { 259.0f, 817.5f }, { 1571.0f, 817.5f } })
            paintHalo (image, c, 69.0f, colour, style.isDark ? 0.4f : 0.3f, 9.0f);

        return image;
    }

    juce::Image tiboOverlay (const ArtStyle& style, const ArtworkFonts& fonts)
    {
        const auto pink = style.isDark ? Colour (0xfff07aae) : Colour (0xffd04d8a);
        auto image = newImage (panelWidth, panelHeight);
        paintHalo (image, tiboKnobCentre, 29.0f, pink, style.isDark ? 0.4f : 0.3f, 6.0f);

        // The legend lights up: a soft glow behind letters in the glow's colour.
        juce::Graphics g (image);
        const auto font = legendFont (fonts);
        // Padded 4 pixels each side of the text and 3 pixels taller than the legend type.
        const auto legendBox = Rectangle<float> (font.getStringWidthFloat ("TIBO") + 8.0f, TypeSize::legend + 3.0f).withCentre (tiboLegendCentre);

        // A blurred rounded patch behind the legend; the letters are then drawn over it in a
        // lighter or darker shade of the same pink.
        drawBlurred (g, legendBox.toNearestInt(), 3, [&] (juce::Graphics& lg) {
            lg.setColour (pink.withAlpha (0.8f));
            lg.fillRoundedRectangle (legendBox.reduced (2.0f, 3.0f), 4.0f);
        }, style.isDark ? 0.5f : 0.35f);

        drawTextAt (g, "TIBO", font, tiboLegendCentre, style.isDark ? pink.interpolatedWith (juce::Colours::white, 0.55f) : pink.darker (0.45f));
        return image;
    }

    juce::Image lowPassLimitOverlay (const ArtStyle& style, int width, int height)
    {
        // Laid over the panel at (1655, 343): marks the low-pass fader's travel beyond 21 kHz with a
        // band beside the track, a faint tint over that part of the scale and a line at the limit.
        const auto& lowPass = PanelLayout::control ("ov_k715_lpfreq_sldr");
        const auto arc = ControlGeometry::arcForStrip (lowPass.stripNumber);
        const auto origin = Point<float> (1655.0f, 343.0f);
        // The marked travel runs from 21 kHz to 33 kHz, the top of the printed scale.
        const auto limit = PanelLayout::travelForValue (lowPass, 21000.0);
        const auto end = PanelLayout::travelForValue (lowPass, 33000.0);
        // Panel points are shifted by the overlay's origin into the image's own coordinates.
        const auto at = [&] (float travel, float distance) { return PanelLayout::toPanel (lowPass, arc.outwardAt (travel, distance)) - origin; };

        // Points along the marked travel at a distance from the track, continuing path or starting it.
        const auto alongArc = [&] (float distance, bool reversed, juce::Path& path, bool continuing) {
            // 33 points along the marked travel. reversed walks from end back to limit, so a
            // second call continues the outline back and closes it into a band.
            for (int i = 0; i <= 32; ++i)
            {
                const auto u = (float) i / 32.0f;
                const auto p = at (reversed ? end + (limit - end) * u : limit + (end - limit) * u, distance);

                if (i == 0 && ! continuing)
                    path.startNewSubPath (p);
                else
                    path.lineTo (p);
            }
        };

        const auto red = style.isDark ? Colour (0xffff6a55) : Colour (0xffc0322a);
        auto image = newImage (width, height);
        juce::Graphics g (image);

        juce::Path zone;
        // From 7 pixels inside the track's centre line to 35 out (major ticks end at 33), so the
        // tint covers the track and the scale's ticks.
        alongArc (-7.0f, false, zone, false);
        alongArc (ControlGeometry::scaleTickGap + 12.0f, true, zone, true);
        zone.closeSubPath();
        g.setColour (red.withAlpha (style.isDark ? 0.08f : 0.06f));
        g.fillPath (zone);

        juce::Path band;
        // A 3-pixel stroke 15 pixels out, just inside the ticks. Butt caps stop it exactly at the
        // limit and at the top end.
        alongArc (ControlGeometry::scaleTickGap - 8.0f, false, band, false);
        g.setColour (red.withAlpha (0.85f));
        g.strokePath (band, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

        // The line at the limit spans the full depth of the tint.
        drawLine (g, at (limit, -7.0f), at (limit, ControlGeometry::scaleTickGap + 12.0f), 1.6f, red);
        return image;
    }

    juce::Image makerLogo (const ArtworkFonts& fonts, int size)
    {
        auto image = newImage (size, size);
        juce::Graphics g (image);
        // Laid out on a 512 grid and scaled by s: at size 256, s = 0.5 and the ring's radius is
        // 75.
        const auto s = (float) size / 512.0f;
        const auto centre = Point<float> (256.0f * s, 218.0f * s);

        // A blurred black copy of the whole mark as a drop shadow.
        drawBlurred (g, image.getBounds(), juce::roundToInt (10.0f * s), [&] (juce::Graphics& lg) {
            paintMakerMark (lg, centre, 150.0f * s, Colour (0xff000000), Colour (0xff000000));
        }, 0.5f);

        // A metal ring: light at the top left, darker below.
        auto ring = newImage (size, size);
        {
            juce::Graphics rg (ring);
            // White ring with a transparent wave, used as a mask: the true flag fills its alpha
            // with the current gradient.
            paintMakerMark (rg, centre, 150.0f * s, juce::Colours::white, juce::Colours::transparentWhite);
        }
        const auto paintRing = [&] {
            juce::Graphics::ScopedSaveState state (g);
            g.setGradientFill (juce::ColourGradient (Colour (0xfff4f5f6), 90.0f * s, 60.0f * s, Colour (0xff8e949b), 420.0f * s, 380.0f * s, false));
            g.drawImageTransformed (ring, {}, true);
        };

        // The wave runs over the ring on the left and under it on the right.
        paintRing();
        // Order matters. The ring is drawn, then the wave over it, then the ring again clipped to
        // a box on the right, so the wave crosses over the ring on the left and under it on the
        // right.
        paintMakerMark (g, centre, 150.0f * s, juce::Colours::transparentWhite, Colour (0xffff6b3d));
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (juce::Rectangle<float> (centre.x + 90.0f * s, centre.y - 70.0f * s, 100.0f * s, 140.0f * s).toNearestInt());
            paintRing();
        }
        const auto wordmark = fonts.get (Face::sans, 50.0f * s, 1.0f, 0.35f);
        const auto spacing = wordmark.getHeight() * 0.35f; // centre the letters, not the spacing after the last one
        // The text is shifted right by half the trailing spacing so the letters themselves are
        // centred.
        drawTextAt (g, "ORVANELL", wordmark, { 256.0f * s + spacing * 0.5f, 450.0f * s }, Colour (0xfff2f3f4));
        return image;
    }
} // namespace PanelArt
