/*
 * Looks up controls and parameter ranges by parameter id, and converts between a control's strip
 * frames and panel pixels. The control list is built once from the panel's control rows, and
 * parameter specs come from parameterTable; both lookups search linearly by identifier.
 * drawnFrameArea, frameScale and toPanel all use the catalogue entry's width and cut frame height,
 * so frame coordinates land where the look draws the frame. travelForValue turns a parameter value
 * into the fraction of the strip the look would show.
 */
#include "PanelLayout.h"

#include "shared/ParameterTable.h"
#include "widgets/ArtworkCatalogue.h"
#include "widgets/PanelControls.h"

#include <vector>

namespace PanelLayout
{
    namespace
    {
        // The panel's own control table, reduced to what the artwork needs of each control.
        const std::vector<Control>& controls()
        {
            // The static lambda runs once, so later calls return the same vector and references
            // handed out by control() stay valid. Rows without an identifier are dropped, and only
            // slider rows keep a look-frame count; every other kind gets 0, which the geometry
            // functions read as "fill the bounds".
            static const auto list = []
            {
                std::vector<Control> result;
                for (const auto& row : panel_controls::rows())
                    if (row.identifier != nullptr)
                        result.push_back ({ row.identifier->toRawUTF8(),
                                            { row.artwork.x, row.artwork.y, row.artwork.width, row.artwork.height },
                                            row.stripNumber,
                                            row.kind == panel_controls::Kind::slider ? row.numLookFrames : 0,
                                            row.has (panel_controls::reversed) });
                return result;
            }();

            return list;
        }

        const ParameterSpec& parameterRow (const char* parameterId)
        {
            for (auto& row : parameterTable)
                if (*row.identifier == parameterId)
                    return row;

            // An unknown id trips the assertion in debug builds and falls back to the table's
            // first row, so callers still get a reference.
            jassertfalse;
            return parameterTable[0];
        }
    } // namespace

    const Control& control (const char* parameterId)
    {
        for (auto& c : controls())
            if (juce::String (c.parameterId) == parameterId)
                return c;

        // Uses the same fallback as parameterRow: it asserts, then returns the first control.
        jassertfalse;
        return controls().front();
    }

    juce::Rectangle<float> drawnFrameArea (const Control& c)
    {
        const auto bounds = c.bounds.toFloat();
        const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);

        if (entry == nullptr || c.numLookFrames == 0)
            return bounds;

        // Example: bounds 60 wide, a strip 120 wide and a cut frame 200 high give a drawn area 100
        // high, centred vertically in the bounds.
        const auto frameHeight = (float) ArtworkCatalogue::frameHeightWhenCutInto (*entry, c.numLookFrames);
        const auto height = bounds.getWidth() * frameHeight / (float) entry->width;
        return bounds.withSizeKeepingCentre (bounds.getWidth(), height);
    }

    float frameScale (const Control& c)
    {
        const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);
        return entry != nullptr ? (float) c.bounds.getWidth() / (float) entry->width : 1.0f;
    }

    juce::Point<float> toPanel (const Control& c, juce::Point<float> framePoint)
    {
        const auto area = drawnFrameArea (c);
        const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);
        // Uses the same frame height as drawnFrameArea, so a frame point maps into the drawn area
        // rather than the full bounds. Without a strip or a look-frame count, the area itself is
        // treated as the frame.
        const auto frameHeight = entry != nullptr && c.numLookFrames > 0
                                     ? (float) ArtworkCatalogue::frameHeightWhenCutInto (*entry, c.numLookFrames)
                                     : area.getHeight();
        const auto frameWidth = entry != nullptr ? (float) entry->width : area.getWidth();

        return { area.getX() + framePoint.x * area.getWidth() / frameWidth,
                 area.getY() + framePoint.y * area.getHeight() / frameHeight };
    }

    float travelForValue (const Control& c, double value)
    {
        const auto& s = parameterRow (c.parameterId);
        const juce::NormalisableRange<double> range (s.minimum, s.maximum, 0.0, s.skew);
        // The value is clamped before the skewed normalisation, so an out-of-range value pins to
        // one end of the travel.
        auto proportion = range.convertTo0to1 (juce::jlimit ((double) s.minimum, (double) s.maximum, value));

        if (c.reversed)
            proportion = 1.0 - proportion;

        // Example: 64 look frames, 128 travel frames and proportion 1 give 63 / 127. PanelPreview
        // multiplies by 127 again and lands on frame 63 of the look's cut.
        const auto* entry = ArtworkCatalogue::findEntry (c.stripNumber);
        jassert (entry != nullptr && entry->numTravelFrames > 1);

        // The look shows frame (numLookFrames - 1) x proportion; frame f sits at f / (travel frames - 1).
        return (float) ((c.numLookFrames - 1) * proportion / (entry->numTravelFrames - 1));
    }

    double parameterMinimum (const char* parameterId) { return parameterRow (parameterId).minimum; }
    double parameterMaximum (const char* parameterId) { return parameterRow (parameterId).maximum; }
} // namespace PanelLayout
