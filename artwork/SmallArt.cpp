/*
 * Paints the small artwork for catalogue entries: header keys, selectors, panel icons, readout
 * frames and a range control, each returned as a juce::Image. render picks a painter by entry
 * number. Most painters hand a per-frame lambda to ControlArt::renderFrames, which receives the
 * frame index and draws in a rectangle of entry.width by ArtworkCatalogue::frameHeight starting at
 * the origin. Keys draw the shared paintKeycap first and then a symbol, either grey for off or
 * through paintLit, which lays a blurred glow of the symbol's own colour beneath a sharp copy.
 * Panel icons take their ink from the ArtStyle theme, while the readout frames and the range
 * control draw one full-height image with newImage.
 */
#include "SmallArt.h"

#include "ArtPainting.h"
#include "ControlArt.h"

#include <cmath>

namespace SmallArt
{
    using namespace ArtPainting;
    using juce::Colour;
    using juce::Point;
    using juce::Rectangle;
    using Face = ArtworkFonts::Face;
    using SymbolPainter = std::function<void (juce::Graphics&, Rectangle<float>, Colour, int)>;

    namespace
    {
        // Arc and ray angles are given in radians as fractions of pi: the power arc, the lock
        // shackle and the sun rays.
        constexpr float pi = juce::MathConstants<float>::pi;

        // Curved joints and rounded caps give line symbols soft ends; the floppy, shelf arrows and
        // tab use mitered strokes instead for sharp corners.
        juce::PathStrokeType roundStroke (float width)
        {
            return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        }

        /** A dark key of the header strip, the same in both themes. */
        void paintKeycap (juce::Graphics& g, Rectangle<float> area, Colour top = Colour (0xff46494e), Colour bottom = Colour (0xff25272a))
        {
            // The body is inset by 1.5 so the shadow copy, shifted 1.2 down, still ends 0.3 inside
            // the frame and is not clipped.
            const auto body = area.reduced (1.5f);
            // The shadow is filled first, so the body drawn over it leaves only a 1.2 px dark lip
            // showing along the bottom.
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillRoundedRectangle (body.translated (0.0f, 1.2f), 5.0f);
            // Both gradient points share x 0, so the fill varies only vertically, from top at the
            // body's top edge to bottom at its bottom edge.
            g.setGradientFill (juce::ColourGradient (top, 0.0f, body.getY(), bottom, 0.0f, body.getBottom(), false));
            g.fillRoundedRectangle (body, 5.0f);
            g.setColour (juce::Colours::white.withAlpha (0.16f));
            // The highlight sits one pixel below the top edge and is inset 4 px at each end,
            // keeping it inside the 5 px corner radius.
            g.drawHorizontalLine (juce::roundToInt (body.getY() + 1.0f), body.getX() + 4.0f, body.getRight() - 4.0f);
            // The outline is drawn last so it covers the soft edge of the gradient fill.
            g.setColour (Colour (0xff0b0c0d));
            g.drawRoundedRectangle (body, 5.0f, 1.0f);
        }

        /** Paints a symbol lit: a soft glow of its own colour under it. */
        void paintLit (juce::Graphics& g, Rectangle<float> face, Colour colour, int frame, const SymbolPainter& symbol)
        {
            // The glow is painted first and the crisp symbol second; in the reverse order the blur
            // would smear over the sharp symbol. The face is rounded to whole pixels for the blur
            // area.
            drawBlurred (g, face.toNearestInt(), 3, [&] (juce::Graphics& lg) { symbol (lg, face, colour, frame); }, 0.75f);
            symbol (g, face, colour, frame);
        }

        /** A two-frame key: symbol grey when off, lit in onColour when on. */
        juce::Image symbolKey (const Entry& entry, Colour onColour, const SymbolPainter& symbol)
        {
            // Frame 1 is the lit state. Every other frame index paints the off look in
            // ArtStyle::capOff.
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                const auto area = Rectangle<float> ((float) entry.width, (float) ArtworkCatalogue::frameHeight (entry));
                paintKeycap (g, area);

                if (frame == 1)
                    paintLit (g, area, onColour, frame, symbol);
                else
                    symbol (g, area, ArtStyle::capOff, frame);
            });
        }

        // The returned painter keeps fonts by reference, so it must not outlive the fonts object;
        // text and height are copied into it.
        SymbolPainter textSymbol (const ArtworkFonts& fonts, juce::String text, float height)
        {
            return [&fonts, text, height] (juce::Graphics& g, Rectangle<float> face, Colour colour, int) {
                // The frame argument is ignored, so the text is identical in all frames, centred
                // on the face.
                drawTextAt (g, text, fonts.get (Face::sansBold, height, 1.0f, 0.04f), face.getCentre(), colour);
            };
        }

        void paintPowerSymbol (juce::Graphics& g, Rectangle<float> face, Colour colour, int)
        {
            // The arc has radius 9 around a centre nudged 0.5 down. JUCE measures arc angles
            // clockwise from twelve o'clock, so sweeping from 0.22 pi to 1.78 pi leaves a 0.44 pi
            // gap at the top. The stem, drawn from 12 px above the centre to 2.5 px above it,
            // passes through that gap.
            const auto c = face.getCentre().translated (0.0f, 0.5f);
            juce::Path p;
            p.addCentredArc (c.x, c.y, 9.0f, 9.0f, 0.0f, 0.22f * pi, 1.78f * pi, true);
            p.startNewSubPath (c.x, c.y - 12.0f);
            p.lineTo (c.x, c.y - 2.5f);
            g.setColour (colour);
            g.strokePath (p, roundStroke (2.6f));
        }

        void paintPolaritySymbol (juce::Graphics& g, Rectangle<float> face, Colour colour, int)
        {
            const auto c = face.getCentre();
            juce::Path p;
            // The 17 px circle has radius 8.5, while the slash ends sit about 15.6 px from the
            // centre, so the slash crosses the whole circle and sticks out on both sides.
            p.addEllipse (Rectangle<float> (17.0f, 17.0f).withCentre (c));
            p.startNewSubPath (c.translated (-11.0f, 11.0f));
            p.lineTo (c.translated (11.0f, -11.0f));
            g.setColour (colour);
            g.strokePath (p, roundStroke (2.3f));
        }

        void paintDualMonoSymbol (juce::Graphics& g, Rectangle<float> face, Colour colour, int)
        {
            const auto c = face.getCentre();
            juce::Path p;
            // The two 15 px circles have centres 11 px apart, so with radius 7.5 each they overlap
            // by 4 px.
            p.addEllipse (Rectangle<float> (15.0f, 15.0f).withCentre (c.translated (-5.5f, 0.0f)));
            p.addEllipse (Rectangle<float> (15.0f, 15.0f).withCentre (c.translated (5.5f, 0.0f)));
            g.setColour (colour);
            g.strokePath (p, roundStroke (2.1f));
        }

        void paintMenuSymbol (juce::Graphics& g, Rectangle<float> face, Colour colour, int)
        {
            const auto c = face.getCentre();
            g.setColour (colour);

            // Three 22 px bars spaced 6.5 px apart, with the middle bar on the face centre.
            for (auto dy : { -6.5f, 0.0f, 6.5f })
                g.fillRoundedRectangle (Rectangle<float> (22.0f, 2.8f).withCentre (c.translated (0.0f, dy)), 1.4f);
        }

        // Draws a 20 px disk outline with a 4.5 px cut corner and a solid shutter block at the
        // top. withLines draws the label as an outline with two ruled lines; otherwise the label
        // is filled solid.
        void paintFloppy (juce::Graphics& g, Rectangle<float> face, Colour colour, bool withLines)
        {
            const auto c = face.getCentre();
            const auto body = Rectangle<float> (20.0f, 20.0f).withCentre (c);

            juce::Path outline;
            // Clockwise from the top-left corner, the top edge stops 4.5 short of the right edge,
            // and the diagonal drops 4.5 to form the cut corner.
            outline.startNewSubPath (body.getX(), body.getY());
            outline.lineTo (body.getRight() - 4.5f, body.getY());
            outline.lineTo (body.getRight(), body.getY() + 4.5f);
            outline.lineTo (body.getRight(), body.getBottom());
            outline.lineTo (body.getX(), body.getBottom());
            outline.closeSubPath();

            g.setColour (colour);
            g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered));
            // The shutter is 8 by 6, starts 5 px in from the left and sits against the top edge.
            g.fillRect (Rectangle<float> (body.getX() + 5.0f, body.getY(), 8.0f, 6.0f));

            // The label is 13 by 7.5 and starts 3.5 px from the left and 10 px below the top, in
            // the lower half of the body.
            const auto label = Rectangle<float> (body.getX() + 3.5f, body.getY() + 10.0f, 13.0f, 7.5f);

            if (withLines)
            {
                g.drawRect (label, 1.4f);

                // The two ruled lines sit 2.6 and 5.0 px into the label. Each is 1.1 px tall and
                // inset 2.5 px from both label sides.
                for (auto y : { label.getY() + 2.6f, label.getY() + 5.0f })
                    g.fillRect (Rectangle<float> (label.getX() + 2.5f, y - 0.5f, label.getWidth() - 5.0f, 1.1f));
            }
            else
            {
                g.fillRect (label);
            }
        }

        void paintChevron (juce::Graphics& g, Rectangle<float> face, Colour colour, bool pointsLeft)
        {
            const auto c = face.getCentre();
            // With pointsLeft, dir is +1: the ends sit at c.x + 3.5 and the vertex at c.x - 3.5,
            // so the point faces left. With dir at -1 everything mirrors.
            const auto dir = pointsLeft ? 1.0f : -1.0f;
            juce::Path p;
            p.startNewSubPath (c.x + 3.5f * dir, c.y - 7.5f);
            p.lineTo (c.x - 3.5f * dir, c.y);
            p.lineTo (c.x + 3.5f * dir, c.y + 7.5f);
            g.setColour (colour);
            g.strokePath (p, roundStroke (2.8f));
        }

        void paintArrow (juce::Graphics& g, Point<float> from, Point<float> to, Colour colour, float width)
        {
            juce::Path p;
            p.startNewSubPath (from);
            p.lineTo (to);
            g.setColour (colour);
            g.strokePath (p, roundStroke (width));

            // The distance is used as a divisor, so from and to must differ. dir is the unit
            // vector along the shaft, and normal is that vector turned a quarter turn.
            const auto dir = (to - from) / from.getDistanceFrom (to);
            const auto normal = Point<float> (-dir.y, dir.x);
            juce::Path head;
            // The tip sits 2.5 past the end of the shaft, beyond its round cap, which reaches only
            // width / 2 further. The base sits 4.5 behind it and spreads 4.5 to each side.
            head.startNewSubPath (to + dir * 2.5f);
            head.lineTo (to - dir * 4.5f + normal * 4.5f);
            head.lineTo (to - dir * 4.5f - normal * 4.5f);
            head.closeSubPath();
            g.fillPath (head);
        }

        //==============================================================================
        juce::Image selectorKeys (const Entry& entry, const std::function<void (juce::Graphics&, Rectangle<float>, int)>& paintPosition)
        {
            // Each frame gets a keycap. Whether a position looks lit is left entirely to
            // paintPosition.
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                const auto area = Rectangle<float> ((float) entry.width, (float) ArtworkCatalogue::frameHeight (entry));
                paintKeycap (g, area);
                paintPosition (g, area, frame);
            });
        }

        void paintCaptionAndValue (juce::Graphics& g, const ArtworkFonts& fonts, Rectangle<float> area, const juce::String& caption,
                                   const juce::String& value, float valueHeight)
        {
            // The caption always sits at y 11.5 in the off colour. The value sits at y 26 and is
            // always lit in capOn; the constant frame 1 passed on does not matter because
            // valueText ignores it.
            drawTextAt (g, caption, fonts.get (Face::sansBold, 12.0f, 1.0f, 0.1f), { area.getCentreX(), 11.5f }, ArtStyle::capOff);
            const auto valueText = [&] (juce::Graphics& lg, Rectangle<float>, Colour colour, int) {
                drawTextAt (lg, value, fonts.get (Face::sansBold, valueHeight, 0.95f, 0.02f), { area.getCentreX(), 26.0f }, colour);
            };
            paintLit (g, area, ArtStyle::capOn, 1, valueText);
        }

        juce::Image txSelector (const Entry& entry, const ArtworkFonts& fonts)
        {
            // The frame index selects the name directly, so frames 0 to 4 read LO to HI and the
            // entry may have at most five frames.
            const char* names[] = { "LO", "LM", "MID", "HM", "HI" };
            return selectorKeys (entry, [&] (juce::Graphics& g, Rectangle<float> area, int frame) {
                paintCaptionAndValue (g, fonts, area, "TX", names[frame], 15.0f);
            });
        }

        juce::Image hwSelector (const Entry& entry, const ArtworkFonts& fonts)
        {
            return selectorKeys (entry, [&] (juce::Graphics& g, Rectangle<float> area, int frame) {
                // Frame 0 shows a plain, unlit HW. Any later frame n shows the HW caption over the
                // number n, so frame 2 reads "2".
                if (frame == 0)
                    drawTextAt (g, "HW", fonts.get (Face::sansBold, 19.0f, 1.0f, 0.04f), area.getCentre(), ArtStyle::capOff);
                else
                    paintCaptionAndValue (g, fonts, area, "HW", juce::String (frame), 16.0f);
            });
        }

        juce::Image stereoModeSelector (const Entry& entry, const ArtworkFonts& fonts)
        {
            // Slot 0 is never drawn because frame 0 returns early with the grey dual-mono symbol.
            // Frames 1 to 4 light MID, SIDE, LEFT and RIGHT.
            const char* names[] = { "", "MID", "SIDE", "LEFT", "RIGHT" };
            return selectorKeys (entry, [&] (juce::Graphics& g, Rectangle<float> area, int frame) {
                if (frame == 0)
                {
                    paintDualMonoSymbol (g, area, ArtStyle::capOff, frame);
                    return;
                }

                paintLit (g, area, ArtStyle::capOn, frame, [&] (juce::Graphics& lg, Rectangle<float> face, Colour colour, int) {
                    drawTextAt (lg, names[frame], fonts.get (Face::sansBold, 13.0f, 0.9f, 0.02f), face.getCentre(), colour);
                });
            });
        }

        juce::Image abSelect (const Entry& entry, const ArtworkFonts& fonts)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                const auto area = Rectangle<float> ((float) entry.width, (float) ArtworkCatalogue::frameHeight (entry));
                paintKeycap (g, area);
                g.setColour (Colour (0xff111214));
                // A 1.2 px dark bar with a 1.0 px faint highlight 1.1 px to its right forms a
                // groove between the halves. Both are 12 px shorter than the key.
                g.fillRect (Rectangle<float> (1.2f, area.getHeight() - 12.0f).withCentre (area.getCentre()));
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                g.fillRect (Rectangle<float> (1.0f, area.getHeight() - 12.0f).withCentre (area.getCentre().translated (1.1f, 0.0f)));

                const auto font = fonts.get (Face::sansBold, 19.0f);

                for (int letter = 0; letter < 2; ++letter)
                {
                    // A is centred at 27% and B at 73% of the width. Frame 0 lights A, frame 1
                    // lights B, and any other frame leaves both off.
                    const auto centre = Point<float> (area.getWidth() * (letter == 0 ? 0.27f : 0.73f), area.getCentreY());
                    const auto text = letter == 0 ? "A" : "B";
                    // The painter captures text, font and centre by reference, which is valid
                    // because it is used only within this loop pass.
                    const auto painter = [&] (juce::Graphics& lg, Rectangle<float>, Colour colour, int) { drawTextAt (lg, text, font, centre, colour); };

                    if (letter == frame)
                        paintLit (g, area, ArtStyle::capOn, frame, painter);
                    else
                        painter (g, area, ArtStyle::capOff, frame);
                }
            });
        }

        juce::Image abCopy (const Entry& entry, const ArtworkFonts& fonts)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                const auto area = Rectangle<float> ((float) entry.width, (float) ArtworkCatalogue::frameHeight (entry));
                paintKeycap (g, area);

                // The frames encode direction and lighting: 0 is A to B off, 1 is A to B lit, 2 is
                // B to A off and 3 is B to A lit. toA flips the arrow from frame 2 on, and odd
                // frames light it.
                const auto toA = frame >= 2;
                const auto painter = [&] (juce::Graphics& lg, Rectangle<float> face, Colour colour, int) {
                    const auto font = fonts.get (Face::sansBold, 14.0f);
                    drawTextAt (lg, "A", font, { face.getWidth() * 0.2f, face.getCentreY() }, colour);
                    drawTextAt (lg, "B", font, { face.getWidth() * 0.8f, face.getCentreY() }, colour);
                    // The letters sit at 20% and 80% of the width, and the arrow runs between 35%
                    // and 63%, which keeps it clear of both.
                    const auto left = Point<float> (face.getWidth() * 0.35f, face.getCentreY());
                    const auto right = Point<float> (face.getWidth() * 0.63f, face.getCentreY());
                    paintArrow (lg, toA ? right : left, toA ? left : right, colour, 2.0f);
                };

                if (frame % 2 == 1)
                    paintLit (g, area, ArtStyle::capOn, frame, painter);
                else
                    painter (g, area, ArtStyle::capOff, frame);
            });
        }

        juce::Image peakRms (const Entry& entry, const ArtworkFonts& fonts)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                const auto area = Rectangle<float> ((float) entry.width, (float) ArtworkCatalogue::frameHeight (entry));
                paintKeycap (g, area);
                // Frame 0 reads PEAK and every other frame reads RMS, in one fixed light grey with
                // no lit state.
                drawTextAt (g, frame == 0 ? "PEAK" : "RMS", fonts.get (Face::sansBold, 16.0f, 0.95f, 0.06f), area.getCentre(),
                            Colour (0xffd4d7da));
            });
        }

        juce::Image smoothing (const Entry& entry)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                const auto area = Rectangle<float> ((float) entry.width, (float) ArtworkCatalogue::frameHeight (entry));

                // Frame 0 is an orange key and any other frame a green one. The cap colour is the
                // only state cue besides the drawn line.
                if (frame == 0)
                    paintKeycap (g, area, Colour (0xffd98a32), Colour (0xff91500f));
                else
                    paintKeycap (g, area, Colour (0xff5cb866), Colour (0xff2b6f33));

                // The line area is inset 13 px from the sides and 10 px from the top and bottom.
                const auto face = area.reduced (13.0f, 10.0f);
                juce::Path p;

                if (frame == 0)
                {
                    p.startNewSubPath (face.getBottomLeft());
                    // The staircase has four steps, each a quarter of the face. Step i rises to
                    // bottom − (i + 1)·stepH and then runs to x + (i + 1)·stepW. Step 0 therefore
                    // climbs to a quarter height and moves a quarter across, and the last step
                    // ends at the top-right corner.
                    const auto stepW = face.getWidth() / 4.0f, stepH = face.getHeight() / 4.0f;

                    for (int i = 0; i < 4; ++i)
                    {
                        p.lineTo (face.getX() + stepW * (float) i, face.getBottom() - stepH * (float) (i + 1));
                        p.lineTo (face.getX() + stepW * (float) (i + 1), face.getBottom() - stepH * (float) (i + 1));
                    }
                }
                else
                {
                    p.startNewSubPath (face.getBottomLeft());
                    p.lineTo (face.getTopRight());
                }

                g.setColour (juce::Colours::black.withAlpha (0.35f));
                // The same path is drawn first 1 px lower in translucent black and then in
                // near-white, giving the line a drop shadow.
                g.strokePath (p, roundStroke (2.4f), juce::AffineTransform::translation (0.0f, 1.0f));
                g.setColour (Colour (0xfffff8ee));
                g.strokePath (p, roundStroke (2.4f));
            });
        }

        //==============================================================================
        // Icons printed straight on the panel: drawn in the theme's ink.

        juce::Image lock (const Entry& entry, const ArtStyle& style)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                // Frame 1 is the closed lock. When open, the shackle is raised 2.5 and shifted 3
                // right, and its left leg starts at y 8.5, so the shackle lies left of centre with
                // no gap.
                const auto closed = frame == 1;
                const auto body = Rectangle<float> (2.0f, 8.5f, 12.0f, 8.5f);
                juce::Path shackle;
                const auto lift = closed ? 0.0f : 2.5f;
                const auto shift = closed ? 0.0f : 3.0f;
                // Closed, both legs run between y 9 and 5.5 at x 4.5 and 11.5 around an arc
                // centred at (8, 5.5), with both feet entering the body top at 8.5. Open, the arc
                // moves to (11, 3), and the right leg ends at y 4, well above the body.
                shackle.startNewSubPath (4.5f + shift, 9.0f - (closed ? 0.0f : lift * 0.2f));
                shackle.lineTo (4.5f + shift, 5.5f - lift);
                shackle.addCentredArc (8.0f + shift, 5.5f - lift, 3.5f, 3.5f, 0.0f, -0.5f * pi, 0.5f * pi, false);
                shackle.lineTo (11.5f + shift, closed ? 9.0f : 6.5f - lift);

                g.setColour (style.ink);
                g.strokePath (shackle, juce::PathStrokeType (1.6f));

                if (closed)
                {
                    g.fillRoundedRectangle (body, 1.5f);
                    g.setColour (style.panel);
                    // The keyhole is a 1.4 by 3.5 slot in the panel colour, cut out of the filled
                    // body.
                    g.fillRect (Rectangle<float> (1.4f, 3.5f).withCentre (body.getCentre()));
                }
                else
                {
                    // The open body is only outlined, reduced by 0.6 so the 1.2 px stroke stays
                    // inside the body's bounds.
                    g.drawRoundedRectangle (body.reduced (0.6f), 1.5f, 1.2f);
                }
            });
        }

        juce::Image shelfModeArrows (const Entry& entry, const ArtStyle& style)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                const auto h = (float) ArtworkCatalogue::frameHeight (entry);
                const auto cy = h * 0.5f;

                for (int side = 0; side < 2; ++side)
                {
                    // Frame 0 fills the left arrow and frame 1 the right one. Any other frame
                    // leaves both as soft outlines.
                    const auto emphasised = side == frame;
                    // Each triangle's tip is 8 px from its outer edge and its back 24 px further
                    // in, 20 px tall, so both point outward from the centre.
                    const auto tipX = side == 0 ? 8.0f : (float) entry.width - 8.0f;
                    const auto backX = side == 0 ? 32.0f : (float) entry.width - 32.0f;
                    juce::Path arrow;
                    arrow.startNewSubPath (tipX, cy);
                    arrow.lineTo (backX, cy - 10.0f);
                    arrow.lineTo (backX, cy + 10.0f);
                    arrow.closeSubPath();

                    if (emphasised)
                    {
                        g.setColour (style.ink);
                        g.fillPath (arrow);
                    }
                    else
                    {
                        g.setColour (style.inkSoft.withAlpha (0.7f));
                        g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered));
                    }
                }

                g.setColour (style.inkSoft);
                // The centre divider is 1.5 px wide and 12 px shorter than the frame.
                g.fillRect (Rectangle<float> (1.5f, h - 12.0f).withCentre ({ (float) entry.width * 0.5f, cy }));
            });
        }

        juce::Image sideShelf (const Entry& entry, const ArtStyle& style, const ArtworkFonts& fonts)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                // Frame 1 is near white on the dark theme and near black on the light one. Other
                // frames use a muted grey chosen per theme.
                const auto colour = frame == 1 ? (style.isDark ? Colour (0xfff4f4f2) : Colour (0xff0b0b0c))
                                               : (style.isDark ? Colour (0xff6c7075) : Colour (0xff8d9196));
                drawTextAt (g, "S", fonts.get (Face::sansBold, 15.0f), { 7.5f, 11.5f }, colour);

                juce::Path curve;
                // The curve runs flat low at y 18, rises through an S-bend to y 7 between x 18 and
                // 30, and runs flat again, a shelf rising to the right.
                curve.startNewSubPath (14.0f, 18.0f);
                curve.lineTo (18.0f, 18.0f);
                curve.cubicTo (24.0f, 18.0f, 24.0f, 7.0f, 30.0f, 7.0f);
                curve.lineTo (35.0f, 7.0f);
                g.setColour (colour);
                g.strokePath (curve, roundStroke (2.2f));
            });
        }

        juce::Image saveSizeTab (const Entry& entry, const ArtStyle& style, const ArtworkFonts& fonts)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                juce::Path tab;
                // The tab's left edge slants from (3, 22.5) up to (16, 1.5). Its top and right
                // edges sit at y 1.5 and x 48.5.
                tab.startNewSubPath (3.0f, 22.5f);
                tab.lineTo (16.0f, 1.5f);
                tab.lineTo (48.5f, 1.5f);
                tab.lineTo (48.5f, 22.5f);
                tab.closeSubPath();

                const auto font = fonts.get (Face::sansBold, 15.0f);

                // Frame 1 fills the tab in ink and knocks the S out in the panel colour. Other
                // frames outline the tab and draw the S in ink.
                if (frame == 1)
                {
                    g.setColour (style.ink);
                    g.fillPath (tab);
                    drawTextAt (g, "S", font, { 32.0f, 12.0f }, style.panel);
                }
                else
                {
                    g.setColour (style.ink);
                    g.strokePath (tab, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered));
                    drawTextAt (g, "S", font, { 32.0f, 12.0f }, style.ink);
                }
            });
        }

        juce::Image themeSwitch (const Entry& entry)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                // The geometry is fixed to a 30 px knob around (15, 15), independent of the entry
                // size. The shadow disc is 28 px, 0.8 lower than the 27 px gradient body.
                const auto c = Point<float> (15.0f, 15.0f);
                g.setColour (juce::Colours::black.withAlpha (0.5f));
                g.fillEllipse (Rectangle<float> (28.0f, 28.0f).withCentre (c.translated (0.0f, 0.8f)));
                g.setGradientFill (juce::ColourGradient (Colour (0xff3e4145), c.x, 2.0f, Colour (0xff1b1c1f), c.x, 28.0f, false));
                g.fillEllipse (Rectangle<float> (27.0f, 27.0f).withCentre (c));

                // The sun keeps the centre by value and ignores the rectangle argument. Its disc
                // has radius 5, and eight rays are spaced pi / 4 apart, running from radius 7.8 to
                // 10.8.
                const auto sun = [c] (juce::Graphics& lg, Rectangle<float>, Colour colour, int) {
                    lg.setColour (colour);
                    lg.fillEllipse (Rectangle<float> (10.0f, 10.0f).withCentre (c));

                    for (int i = 0; i < 8; ++i)
                    {
                        const auto angle = (float) i * pi / 4.0f;
                        drawLine (lg, pointOnCircle (c, 7.8f, angle), pointOnCircle (c, 10.8f, angle), 1.8f, colour);
                    }
                };

                if (frame == 1)
                    paintLit (g, { 30.0f, 30.0f }, Colour (0xffffe6a0), frame, sun);
                else
                    sun (g, {}, Colour (0xff666a70), frame);
            });
        }

        juce::Image analyserBars (const Entry& entry)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                // The five bars are 3.4 px wide on a 4.6 px pitch, starting at x 3.5, and every
                // bar's bottom sits at y 22. Frame 0 draws them in the bright colour and any other
                // frame in grey.
                const float heights[] = { 9.0f, 15.0f, 19.0f, 12.0f, 6.0f };
                g.setColour (frame == 0 ? Colour (0xfff5f5f3) : Colour (0xff7d8186));

                for (int i = 0; i < 5; ++i)
                    g.fillRoundedRectangle (Rectangle<float> (3.5f + 4.6f * (float) i, 22.0f - heights[i], 3.4f, heights[i]), 1.0f);
            });
        }

        juce::Image analyserPanelSwitch (const Entry& entry, const ArtStyle& style)
        {
            return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                g.setColour (style.ink);

                // A small response curve above two grid lines, then the chevron.
                juce::Path curve;
                curve.startNewSubPath (10.0f, 14.0f);
                curve.cubicTo (18.0f, 14.0f, 20.0f, 6.0f, 27.0f, 6.0f);
                curve.cubicTo (34.0f, 6.0f, 36.0f, 12.0f, 44.0f, 12.0f);
                g.strokePath (curve, roundStroke (2.0f));
                g.fillRect (Rectangle<float> (10.0f, 18.0f, 34.0f, 1.4f));
                g.fillRect (Rectangle<float> (10.0f, 22.0f, 34.0f, 1.4f));

                juce::Path chevron;
                // With frame 0, dy is 4: the chevron's ends sit at cy − 4 and its vertex at cy +
                // 4, so it points down. Other frames flip it to point up.
                const auto cx = 63.0f, cy = 13.0f, dy = frame == 0 ? 4.0f : -4.0f;
                chevron.startNewSubPath (cx - 8.0f, cy - dy);
                chevron.lineTo (cx, cy + dy);
                chevron.lineTo (cx + 8.0f, cy - dy);
                g.strokePath (chevron, roundStroke (2.6f));
            });
        }

        //==============================================================================
        juce::Image valueReadoutFrame (const Entry& entry)
        {
            // One image at the entry's full height, without frames.
            auto image = newImage (entry.width, entry.height);
            juce::Graphics g (image);
            const auto outer = Rectangle<float> ((float) entry.width, (float) entry.height).reduced (0.5f);
            const auto window = outer.reduced (5.0f, 5.0f);

            juce::Path bezel;
            bezel.addRoundedRectangle (outer, 6.0f);
            bezel.addRoundedRectangle (window, 3.0f);
            // The window lies inside the outer rectangle, so even-odd filling leaves it as a hole
            // and the gradient covers only the ring.
            bezel.setUsingNonZeroWinding (false);

            g.setGradientFill (juce::ColourGradient (Colour (0xff4b4e53), 0.0f, 0.0f, Colour (0xff1a1c1f), 0.0f, outer.getBottom(), false));
            g.fillPath (bezel);
            g.setColour (juce::Colours::black);
            g.drawRoundedRectangle (outer, 6.0f, 1.0f);
            // The window's outline is grown by 0.5 so the 1 px line falls on the edge of the bezel
            // rather than inside the clear window.
            g.drawRoundedRectangle (window.expanded (0.5f), 3.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.2f));
            g.drawHorizontalLine (2, outer.getX() + 5.0f, outer.getRight() - 5.0f);

            // Shade the glass at the top edge; the rest of the window stays clear.
            g.reduceClipRegion (window.toNearestInt());
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), 0.0f, window.getY(),
                                                     juce::Colours::black.withAlpha (0.0f), 0.0f, window.getY() + 5.0f, false));
            g.fillRect (window);
            return image;
        }

        juce::Image levelReadoutFrame (const Entry& entry, const ArtworkFonts& fonts)
        {
            auto image = newImage (entry.width, entry.height);
            juce::Graphics g (image);
            const auto w = (float) entry.width, h = (float) entry.height;
            const auto plate = Rectangle<float> (w, h).reduced (0.5f);

            paintReadoutPlate (g, plate);

            const auto label = fonts.get (Face::sansBold, 14.0f, 0.9f, 0.04f);
            // Positions scale with the width. For w = 400, IN is centred at x 23.2 and OUT at
            // 232.8.
            drawTextAt (g, "IN", label, { 0.058f * w, h * 0.5f }, Colour (0xffa6aaaf));
            drawTextAt (g, "OUT", label, { 0.582f * w, h * 0.5f }, Colour (0xffa6aaaf));

            // The first field starts at 11.5% of the width and spans 39%. The second runs from
            // 65.5% to 4 px before the right edge, and both are inset 4 px at top and bottom. For
            // w = 400 the fields are x 46 by 156 and x 262 by 134.
            for (auto field : { Rectangle<float> (0.115f * w, 4.0f, 0.39f * w, h - 8.0f),
                                Rectangle<float> (0.655f * w, 4.0f, w - 0.655f * w - 4.0f, h - 8.0f) })
            {
                g.setColour (Colour (0xff040504));
                g.fillRoundedRectangle (field, 3.0f);
                // A faint white sheen fades from the field's top to its vertical centre and is
                // filled 1 px inside so the dark border stays visible.
                g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, field.getY(),
                                                         juce::Colours::white.withAlpha (0.0f), 0.0f, field.getCentreY(), false));
                g.fillRoundedRectangle (field.reduced (1.0f), 2.5f);
                g.setColour (juce::Colours::black);
                g.drawRoundedRectangle (field, 3.0f, 1.0f);
            }

            return image;
        }

        juce::Image graphRangeControl (const Entry& entry)
        {
            auto image = newImage (entry.width, entry.height);
            juce::Graphics g (image);
            const auto w = (float) entry.width, h = (float) entry.height;
            // The background is opaque black, and everything else is drawn in near-white on top.
            g.fillAll (juce::Colours::black);
            g.setColour (Colour (0xfff2f2f0));

            juce::Path up, down;
            // The up triangle's apex is 22 px from the top with its base at 108. The down triangle
            // mirrors it from the bottom edge. The base spans 18% to 82% of the width.
            up.addTriangle (w * 0.5f, 22.0f, w * 0.18f, 108.0f, w * 0.82f, 108.0f);
            down.addTriangle (w * 0.5f, h - 22.0f, w * 0.18f, h - 108.0f, w * 0.82f, h - 108.0f);
            g.fillPath (up);
            g.fillPath (down);

            constexpr int numRungs = 11;

            for (int i = 0; i < numRungs; ++i)
            {
                // Eleven rungs are spread evenly from y 170 to h − 170. With h = 740 they are 40
                // apart, from 170 to 570, and rung 5 lands on 370, the middle.
                const auto y = 170.0f + (h - 340.0f) * (float) i / (float) (numRungs - 1);
                const auto centre = i == numRungs / 2;
                // The middle rung is 70% wide and 10 tall, and the others are 50% wide and 7 tall.
                const auto width = centre ? w * 0.7f : w * 0.5f;
                g.fillRoundedRectangle (Rectangle<float> (width, centre ? 10.0f : 7.0f).withCentre ({ w * 0.5f, y }), 3.0f);
            }

            return image;
        }
    } // namespace

    juce::Image render (const Entry& entry, const ArtStyle& style, const ArtworkFonts& fonts)
    {
        // Some numbers share one painter, for example 36 and 83, and those painters that take it
        // get their theme differences from style.
        switch (entry.number)
        {
            case 2: return analyserBars (entry);
            case 4: return graphRangeControl (entry);
            // The power key and the "S" key light in capRed, and the other symbol keys light in
            // capOn.
            case 11: return symbolKey (entry, ArtStyle::capRed, paintPowerSymbol);
            case 12: return symbolKey (entry, ArtStyle::capOn, paintPolaritySymbol);
            case 13: return symbolKey (entry, ArtStyle::capOn, paintDualMonoSymbol);
            case 14: case 80: return analyserPanelSwitch (entry, style);
            case 15: return symbolKey (entry, ArtStyle::capOn, textSymbol (fonts, "OS", 19.0f));
            case 16: return txSelector (entry, fonts);
            case 17: return hwSelector (entry, fonts);
            case 18: return symbolKey (entry, ArtStyle::capOn, textSymbol (fonts, "MOD", 17.5f));
            case 19: return valueReadoutFrame (entry);
            case 21: return symbolKey (entry, ArtStyle::capOn, [] (juce::Graphics& g, Rectangle<float> face, Colour colour, int) { paintFloppy (g, face, colour, false); });
            case 25: return symbolKey (entry, ArtStyle::capOn, [] (juce::Graphics& g, Rectangle<float> face, Colour colour, int) { paintFloppy (g, face, colour, true); });
            case 22:
            case 24:
                // Entries 22 and 24 share a bare chevron with no keycap. Entry 22 points left and
                // 24 right, dark grey in frame 0 and light in any other frame.
                return ControlArt::renderFrames (entry, [&] (juce::Graphics& g, int frame, float) {
                    paintChevron (g, { (float) entry.width, (float) ArtworkCatalogue::frameHeight (entry) },
                                  frame == 0 ? Colour (0xff5e6166) : Colour (0xffdcdee0), entry.number == 22);
                });
            case 26: return abSelect (entry, fonts);
            case 27: return abCopy (entry, fonts);
            case 28: return peakRms (entry, fonts);
            case 29: return levelReadoutFrame (entry, fonts);
            case 30: return stereoModeSelector (entry, fonts);
            case 32: return symbolKey (entry, ArtStyle::capRed, textSymbol (fonts, "S", 17.0f));
            case 34: return symbolKey (entry, ArtStyle::capOn, paintMenuSymbol);
            case 35: return smoothing (entry);
            case 36: case 83: return lock (entry, style);
            case 39: case 40: case 86: case 87: return shelfModeArrows (entry, style);
            case 41: case 88: return sideShelf (entry, style, fonts);
            case 70: case 113: return saveSizeTab (entry, style, fonts);
            case 114: return themeSwitch (entry);
            default: break;
        }

        // Numbers not listed yield a default-constructed juce::Image, which is a null image.
        return {};
    }
} // namespace SmallArt
