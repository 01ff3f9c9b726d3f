#pragma once

#include "NameTable.h"

#include <string>
#include <vector>

/** States as a later version may write them: ours, with names we do not use added in every place a
    state has (on the root, beside our children, inside them, on them), each name new to JUCE's name
    table, so that a test can tell whether anything read them.

    Usage:
        NameTableProbe probe;
        for (const auto& state : laterVersionStates (probe, { "ov_k715_mout_sldr", "2" }, { "ov_k715_theme_btn", "1" }))
            ... load frameText (state.text), check the parameter and the entry, and that
            ... probe.holds (name) for no name of state.newNames
*/
namespace test_helpers
{
    struct LaterVersionState
    {
        const char* shape;
        std::string text;
        std::vector<juce::String> newNames; // every element and attribute name of text that states do not use
    };

    /** An id and the value (as written) of a parameter or a settings entry. */
    struct KnownValue
    {
        std::string id, value;
    };

    /** Each shape of a later version's state, holding the parameter and the settings entry given
        (the parameter first) and names that probe made. */
    inline std::vector<LaterVersionState> laterVersionStates (const NameTableProbe& probe, const KnownValue& parameter, const KnownValue& entry)
    {
        std::vector<LaterVersionState> states;

        // text is made with the names it asks for, in order, each starting with namePrefix (UTF-8).
        const auto add = [&] (const char* shape, int numNames, const auto& text, const char* namePrefix = "") {
            std::vector<juce::String> names;
            std::vector<std::string> rawNames;

            for (int i = 0; i < numNames; ++i)
            {
                names.push_back (juce::String::fromUTF8 (namePrefix) + probe.newName());
                rawNames.push_back (names.back().toStdString());
            }

            states.push_back ({ shape, text (rawNames), names });
        };

        const auto param = [&] (const std::string& before, const std::string& after) {
            return "<PARAM " + before + "id=\"" + parameter.id + "\" value=\"" + parameter.value + "\"" + after + "/>";
        };

        const auto extra = [&] (const std::string& inside, const std::string& content) {
            return "<EXTRA id=\"" + entry.id + "\"" + inside + " value=\"" + entry.value + "\"" + (content.empty() ? "/>" : ">" + content + "</EXTRA>");
        };

        const auto ours = [&] (const std::string& rootAttributes, const std::string& children) {
            return "<K715_Calvara" + rootAttributes + ">" + children + "</K715_Calvara>";
        };

        add ("an attribute on the root", 1, [&] (const auto& n) { return ours (" " + n[0] + "=\"3\"", param ("", "") + extra ("", "")); });
        add ("elements beside ours", 3, [&] (const auto& n) {
            return ours ("", "<" + n[0] + "/>" + param ("", "") + "<" + n[1] + " " + n[2] + "='a &amp; b'><" + n[0] + ">text</" + n[0] + ">"
                                 + param ("", "") + "<![CDATA[<x/>]]><!-- c --></" + n[1] + ">" + extra ("", ""));
        });
        add ("attributes on a PARAM", 2, [&] (const auto& n) {
            return ours ("", param (n[0] + "=\"ramp\" ", " " + n[1] + "='&#233;'") + extra ("", ""));
        });
        add ("an attribute on a settings entry", 1, [&] (const auto& n) { return ours ("", param ("", "") + extra (" " + n[0] + "=\"global\"", "")); });
        add ("an element inside a settings entry", 2, [&] (const auto& n) {
            return ours ("", param ("", "") + extra ("", "<" + n[0] + " " + n[1] + "=\"2\"/>"));
        });
        add ("all of them over lines", 3, [&] (const auto& n) {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<K715_Calvara " + n[0] + "=\"3\">\r\n  " + param ("", " " + n[1] + "=\"x\"")
                 + "\r\n  <" + n[2] + ">\r\n    <" + n[2] + " " + n[1] + "=\"1\"/>\r\n  </" + n[2] + ">\r\n  " + extra ("", "")
                 + "\r\n</K715_Calvara>\r\n";
        });
        add ("an instruction then text in the root", 1, [&] (const auto& n) {
            return ours ("", "<?" + n[0] + " x=\"1\"?>later text " + param ("", "") + extra ("", ""));
        });
        add ("an instruction then text in an element we do not read", 2, [&] (const auto& n) {
            return ours ("", param ("", "") + "<" + n[0] + "><?" + n[1] + "?>text</" + n[0] + ">" + extra ("", ""));
        });
        add ("an instruction, an element we do not read, then text", 2, [&] (const auto& n) {
            return ours ("", param ("", "") + "<?" + n[0] + "?><" + n[1] + "/>text" + extra ("", ""));
        });
        add ("names outside ASCII where we do not read", 3, [&] (const auto& n) {
            return ours ("", "<" + n[0] + " " + n[1] + "=\"1\"><" + n[0] + "/></" + n[0] + ">" + param ("", " " + n[2] + "='x'") + extra ("", ""));
        }, "\xc3\xa9\xe5\x90\x8d");
        add ("a byte order mark before the text", 1, [&] (const auto& n) {
            return "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + ours (" " + n[0] + "=\"3\"", param ("", "") + extra ("", ""));
        });
        add ("thousands of names", 3000, [&] (const auto& n) {
            std::string elements;

            for (const auto& name : n)
                elements += "<" + name + "/>";

            return ours ("", param ("", "") + elements + extra ("", ""));
        });

        return states;
    }
} // namespace test_helpers
