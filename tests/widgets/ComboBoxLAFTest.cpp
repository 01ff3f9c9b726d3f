/*
 * Checks the combo box look in two ways. First, the popup options it builds: column counts by item
 * count, item height from the label, minimum width from the box. Second, the colours it forces: a
 * light grey box and black text whatever colours the box holds, black-framed popup items, and a
 * popupShown flag set once any item is drawn.
 */
#include "helpers/ComponentHelpers.h"
#include "widgets/ComboBoxLAF.h"

#include <gtest/gtest.h>

// The minimum column count steps up every 15 items (15 → 2, 30 → 3, 134 → 9) and stops at 9. The
// maximum is always 9. Building the options also sets the box's background grey without installing
// the look.
TEST (ComboBoxLook, LongListsSpreadOverColumnsButNeverMoreThanNine)
{
    struct Case { int items, columns; };

    for (const auto& c : { Case { 0, 1 }, Case { 14, 1 }, Case { 15, 2 }, Case { 29, 2 }, Case { 30, 3 }, Case { 134, 9 },
                           Case { 135, 9 }, Case { 500, 9 } })
    {
        ComboBoxLAF look;
        juce::ComboBox box;
        box.setBounds (0, 0, 200, 24);

        for (int i = 0; i < c.items; ++i)
            box.addItem ("Preset " + juce::String (i), i + 1);

        juce::Label label;
        label.setSize (180, 22);
        const auto options = look.getOptionsForComboBoxPopupMenu (box, label);

        EXPECT_EQ (options.getMinimumNumColumns(), c.columns) << c.items << " items";
        EXPECT_EQ (options.getMaximumNumColumns(), 9);
        EXPECT_LE (options.getMinimumNumColumns(), options.getMaximumNumColumns());
        // The item height comes from the label's 22 pixels, and the minimum width from the box's
        // 200.
        EXPECT_EQ (options.getStandardItemHeight(), 22);
        EXPECT_EQ (options.getMinimumWidth(), 200);
        EXPECT_EQ (options.getTargetComponent(), &box);
        EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffc9c9c9));
    }
}

TEST (ComboBoxLook, TheBoxIsLightGreyWithBlackTextWhateverItsOwnColours)
{
    ComboBoxLAF look;
    juce::ComboBox box;
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::red);
    box.setColour (juce::ComboBox::textColourId, juce::Colours::yellow);
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 120, 24);

    juce::Image image (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (image);
        // Draws straight into an image, so the centre pixel shows the look's grey, not the red set
        // on the box.
        look.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box);
    }

    EXPECT_EQ (image.getPixelAt (60, 12), juce::Colour (0xffc9c9c9));
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::black);
    box.setLookAndFeel (nullptr);
}

TEST (ComboBoxLook, TheTextForNothingSelectedIsDarkOnTheLightBox)
{
    // JUCE's own colour scheme, whose text colour is near-white, must not show through.
    ComboBoxLAF look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setTextWhenNothingSelected ("\t  Default");
    box.setBounds (0, 0, 130, 19);

    const auto image = test_helpers::paintToImage (box);
    auto darkest = 1.0f;
    // Scans the text area only, leaving 2 pixels at top and bottom, 4 at the left and 30 at the
    // right for the frame and arrow.
    for (int y = 2; y < image.getHeight() - 2; ++y)
        for (int x = 4; x < image.getWidth() - 30; ++x) // the text, not the frame or the arrow
            darkest = juce::jmin (darkest, image.getPixelAt (x, y).getPerceivedBrightness());

    EXPECT_LT (darkest, 0.45f); // the box itself is about 0.79
    box.setLookAndFeel (nullptr);
}

TEST (ComboBoxLook, PopupItemsAreFramedAndMarkThePopupAsShown)
{
    ComboBoxLAF look;
    EXPECT_EQ (look.popupShown, 0);

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    // The first call draws a separator, which alone raises popupShown to 1.
    look.drawPopupMenuItem (g, { 0, 0, 100, 20 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    EXPECT_EQ (look.popupShown, 1); // a separator counts

    look.drawPopupMenuItem (g, { 0, 0, 100, 20 }, false, true, false, false, false, "Default", {}, nullptr, nullptr);
    // An ordinary item has black edges and a grey inside. A highlighted one fills with the look's
    // highlighted background colour.
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colours::black);  // the item's own frame
    EXPECT_EQ (image.getPixelAt (99, 1), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (50, 1), juce::Colour (0xffc9c9c9));

    look.drawPopupMenuItem (g, { 0, 0, 100, 20 }, false, true, true, false, false, "Default", {}, nullptr, nullptr);
    EXPECT_EQ (image.getPixelAt (50, 1), look.findColour (juce::PopupMenu::highlightedBackgroundColourId));
}
