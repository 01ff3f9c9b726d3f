#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the preset list: a light grey box with black text, and a popup whose items each
    have their own black frame and which spreads a long list over several columns.

    Note: message thread only. The box must lose this look (or be destroyed) before the look. */
class ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    static constexpr int itemsPerColumn = 15;
    static constexpr int maxColumns = 9;

    ComboBoxLAF() = default;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    /** The text for nothing selected, in the box's own text colour, a little lighter than a name. */
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    /** Columns the popup asks for at least: one per 15 items, never more than the maximum. */
    static int minimumColumnsFor (int numItems) noexcept;

    const juce::Colour fillColour { 0xffc9c9c9 };
    const juce::Colour highlightTextColour { juce::Colours::white };
    const juce::Colour textColour { juce::Colours::black };
    static constexpr float placeholderAlpha = 0.7f;
    /** 1 once a popup item has been drawn; the preset bar reads and writes it. */
    int popupShown = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxLAF)
};
