/*
 * Paints the preset box, its popup and each popup item in the look's own fixed colours, and sets
 * the popup's options so that a long list spreads over several columns. JUCE calls the draw
 * methods as the box and popup paint, and calls getOptionsForComboBoxPopupMenu each time the popup
 * opens. Two of these methods also write colours into the box itself: the text colour on every
 * paint, and the background colour when the popup opens.
 */
#include "ComboBoxLAF.h"

void ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Inside a ChoicePropertyComponent the box has square corners; anywhere else its corners are
    // rounded by 3 pixels.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const juce::Rectangle<int> boxBounds (0, 0, width, height);

    g.setColour (fillColour);
    g.fillRoundedRectangle (boxBounds.toFloat(), cornerSize);

    // The text colour is written into the box on every paint, so a textColourId set on the box
    // elsewhere is replaced the next time it draws.
    box.setColour (juce::ComboBox::textColourId, textColour);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The outline is inset by half a pixel so that the 1-pixel stroke lies wholly inside the
    // bounds and is not half clipped at the edges.
    g.drawRoundedRectangle (boxBounds.toFloat().reduced (0.5f, 0.5f), cornerSize, 1.0f);

    // The arrow zone is 20 pixels wide and ends 5 pixels before the right edge. In a box 200 wide
    // the zone runs from 175 to 195, so the V goes from x 178 down to the centre at 185 and back
    // up to 192.
    const juce::Rectangle<int> arrowZone (width - 25, 0, 20, height);
    // Integer division: a box 25 high gives a centre of 12, not 12.5.
    const auto centreY = (float) (height / 2);
    juce::Path path;
    path.startNewSubPath ((float) arrowZone.getX() + 3.0f, centreY - 2.0f);
    path.lineTo ((float) arrowZone.getCentreX(), centreY + 3.0f);
    path.lineTo ((float) arrowZone.getRight() - 3.0f, centreY - 2.0f);

    // A disabled box draws its arrow at alpha 0.2 instead of 0.9.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

void ComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (fillColour);
    g.fillRect (0, 0, width, height);
}

void ComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour*)
{
    g.setColour (fillColour);
    g.fillRect (area);
    g.setColour (juce::Colours::black);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) area.getWidth(), (float) area.getHeight()), 1.0f);

    // A separator is a 1-pixel line inset 5 pixels at each side. For an 11-pixel area it sits 5
    // pixels down. It still sets popupShown before returning.
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        popupShown = 1;
        return;
    }

    // The highlight and text start one pixel inside the black frame.
    auto r = area.reduced (1);
    auto itemTextColour = textColour;

    // Only an item that is both active and highlighted gets the highlight fill. An inactive item
    // keeps the plain fill, and its text is drawn at half alpha.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        itemTextColour = highlightTextColour;
    }
    else if (! isActive)
    {
        itemTextColour = textColour.withMultipliedAlpha (0.5f);
    }

    // Side padding is 5 pixels, or a twentieth of the width for items narrower than 100 pixels.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) r.getHeight();

    // The font only shrinks to fit the row and never grows past its own height.
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);
    g.setColour (itemTextColour);

    // The icon column is always cut off, even when the item has no icon or tick, so the text of
    // every item starts at the same x. A 20-pixel row gives a 15-pixel column.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), juce::roundToInt (maxFontHeight) - 5)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The tick is scaled into the icon column after a fifth of its width is removed on each
        // side.
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0).toFloat(), true));
    }

    if (hasSubMenu)
    {
        // The submenu chevron takes 0.6 of the font's ascent off the right of the row. It uses the
        // item's text colour, which was set above.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    // The name is fitted onto a single line, 3 pixels short of the right end.
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        // The shortcut is drawn right-aligned in the same rectangle as the name, at three-quarter
        // height.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }

    popupShown = 1;
}

void ComboBoxLAF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // JUCE's own takes the look's text colour, near-white in its dark scheme, over this light box.
    const auto font = label.getLookAndFeel().getLabelFont (label);
    // The line count is the number of font heights that fit in the area, with a minimum of 1. A
    // 30-pixel area with a 14-pixel font gives 2 lines.
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    // The placeholder is textColour at placeholderAlpha, 0.7 of its normal alpha.
    g.setColour (textColour.withMultipliedAlpha (placeholderAlpha));
    g.setFont (font);
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

// Negative counts are treated as 0, which still gives one column. 14 items give 14/15 + 1 = 1
// column, 15 items give 2, and 30 items give 3.
int ComboBoxLAF::minimumColumnsFor (int numItems) noexcept
{
    // Beyond 135 items the rule would ask for more columns than the popup may have.
    return juce::jmin (maxColumns, juce::jmax (0, numItems) / itemsPerColumn + 1);
}

juce::PopupMenu::Options ComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The box's background colour is set to the fill colour each time the popup opens.
    box.setColour (juce::ComboBox::backgroundColourId, fillColour);

    // The popup opens downwards under the box and is at least as wide as it. It scrolls to show
    // the selected id, and each item is as tall as the box's label.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMinimumNumColumns (minimumColumnsFor (box.getNumItems()))
        .withMaximumNumColumns (maxColumns)
        .withStandardItemHeight (label.getHeight())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}
