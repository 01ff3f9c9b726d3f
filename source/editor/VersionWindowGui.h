#pragma once

#include "../processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** A link that opens its page through platform::openWebPage: JUCE's own launch goes through a
    shell. */
class WebPageLink : public juce::HyperlinkButton
{
public:
    using juce::HyperlinkButton::HyperlinkButton;

protected:
    void clicked() override;
    void clicked (const juce::ModifierKeys&) override { clicked(); }
};

/** The About window, a child of the editor shown over it while showRequested is set: the maker's
    logo on the left, product name, version, build date and notice in a column on the right, and
    the link to the maker's page at the bottom. Everything scales with the width.

    Note: message thread only. */
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    explicit VersionWindowGui (PluginProcessor& processor);
    ~VersionWindowGui() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One line of the text column: what it says, how and where (window coordinates). */
    struct TextLine
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Rectangle<float> area;
    };

    /** The text column at the current size, top to bottom: name, version, build date, notice. */
    std::vector<TextLine> layoutText() const;

    /** The base text height: 16 at referenceWidth, in proportion to the width. */
    float getTextHeight() const noexcept;

    /** The notice line: the year of the build and the maker. */
    juce::String getNoticeText() const;

    /** The compiler's date ("Mmm dd yyyy", a one-digit day padded with a space) with single spaces. */
    static juce::String normaliseBuildDate (const juce::String& compilerDate);
    /** The last four characters of a date, or all of it when it has fewer than five. */
    static juce::String yearOf (const juce::String& date);

    WebPageLink linkButton;
    const juce::String versionText { K715_VERSION_STRING };
    const juce::String buildDate;  // the day this file was compiled, "Mmm d yyyy"
    const juce::String buildYear;
    int showRequested = 0;  // 1 while the window is to be shown
    int shownApplied = -1;  // the showRequested the editor last turned into visibility
    const int referenceWidth = 500;
    juce::Image logoImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
