/*
 * Edits a binary XML state in place: a callback changes a copy of the decoded element, and only
 * the changed attribute values, the added attributes and the appended child elements are written
 * into the original text, at the positions the decoder's layout recorded. Every other byte stays
 * as it was, including parts the decoder left out. Splicer walks the old and new elements
 * together, in the same document order as the layout, and collects splices by offset. apply copies
 * the text around the splices, writes the new length into the header, and decodes the result to
 * confirm it matches the edit. A change that cannot be spliced, such as renamed, removed or
 * reordered attributes or children, or changed text, returns no bytes.
 */
#include "StateEdit.h"

#include "StateCodec.h"

#include <string>
#include <vector>

namespace state_edit
{
    namespace
    {
        // Layout offsets count from the start of the text, so the text is read from the state's
        // bytes plus this.
        constexpr size_t headerSize = 8; // the magic and the length field

        /** Bytes of the text replaced by others. */
        struct Splice
        {
            size_t offset = 0;
            size_t numBytesReplaced = 0;
            std::string replacement;
        };

        std::string textOf (const juce::XmlElement& element)
        {
            return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
        }

        /** name="value", escaped as JUCE's writer escapes it. */
        std::string attributeText (const juce::XmlElement& element, int index)
        {
            juce::XmlElement alone (element.getTagName());
            alone.setAttribute (element.getAttributeName (index), element.getAttributeValue (index));

            // <tag name="value"/>
            const auto text = textOf (alone);
            // Skips "<", the tag and the space, and drops the closing "/>". For PARAM (5 bytes),
            // <PARAM id="x"/> loses its first 7 bytes and last 2, leaving id="x".
            const auto numTagBytes = (size_t) element.getTagName().getNumBytesAsUTF8() + 2;
            return text.substr (numTagBytes, text.size() - numTagBytes - 2);
        }

        /** The splices that turn the text of before into that of after, element by element in
            document order as the layout lists them. */
        class Splicer
        {
        public:
            explicit Splicer (const state_codec::TextLayout& textLayout) : layout (textLayout) {}

            /** False when after differs from before in a way that cannot be written in place. */
            bool add (const juce::XmlElement& before, const juce::XmlElement& after)
            {
                // Each call takes the next layout entry. A parent is matched before its children,
                // each child recursively, which is document order, the order the layout lists
                // elements in.
                if (nextElement >= layout.elements.size() || before.getTagName() != after.getTagName())
                    return false;

                const auto& place = layout.elements[nextElement++];
                const auto numAttributes = before.getNumAttributes();

                // Attributes may only be appended. The old count must equal the layout's so that
                // index i names the same value in both.
                if (after.getNumAttributes() < numAttributes || (size_t) numAttributes != place.attributeValues.size())
                    return false;

                for (int i = 0; i < after.getNumAttributes(); ++i)
                {
                    if (i >= numAttributes)
                    {
                        // New attributes go just before the ">" or "/>", each with a leading
                        // space. Several share this offset and keep the order they were pushed in.
                        splices.push_back ({ place.startTagEnd, 0, " " + attributeText (after, i) });
                    }
                    else if (after.getAttributeName (i) != before.getAttributeName (i))
                    {
                        return false;
                    }
                    else if (after.getAttributeValue (i) != before.getAttributeValue (i))
                    {
                        const auto [valueBegin, valueEnd] = place.attributeValues[(size_t) i];
                        const auto text = attributeText (after, i);
                        // Replaces the old value, quotes included, with the new quoted and escaped
                        // one. Text from the first quote on skips the name and "=".
                        splices.push_back ({ valueBegin, valueEnd - valueBegin, text.substr (text.find ('"')) });
                    }
                }

                auto* afterChild = after.getFirstChildElement();

                // Recursion stays within the depth the decoder allows.
                for (auto* beforeChild = before.getFirstChildElement(); beforeChild != nullptr; beforeChild = beforeChild->getNextElement())
                {
                    // Text children must stay where they are and keep exactly their text.
                    if (afterChild == nullptr || beforeChild->isTextElement() != afterChild->isTextElement())
                        return false;

                    if (beforeChild->isTextElement() ? beforeChild->getText() != afterChild->getText() : ! add (*beforeChild, *afterChild))
                        return false;

                    afterChild = afterChild->getNextElement();
                }

                std::string appended;

                for (; afterChild != nullptr; afterChild = afterChild->getNextElement())
                {
                    if (afterChild->isTextElement())
                        return false;

                    appended += textOf (*afterChild);
                }

                // Children beyond the old ones are appended after the last old child.
                if (! appended.empty())
                {
                    // A self-closing tag's "/>" (2 bytes) becomes ">", the new children and a
                    // closing tag.
                    if (place.closesItself)
                        splices.push_back ({ place.startTagEnd, 2, ">" + appended + "</" + after.getTagName().toStdString() + ">" });
                    else
                        splices.push_back ({ place.closingTagBegin, 0, appended });
                }

                return true;
            }

            std::vector<Splice> splices; // in the order of their offsets

        private:
            const state_codec::TextLayout& layout;
            size_t nextElement = 0;
        };
    } // namespace

    std::optional<juce::MemoryBlock> apply (const juce::MemoryBlock& bytes, const std::function<void (juce::XmlElement&)>& edit)
    {
        state_codec::TextLayout layout;
        const auto before = state_codec::decode (bytes.getData(), bytes.getSize(), layout);

        if (before == nullptr)
            return std::nullopt;

        // The edit works on a copy, so before stays as the decoded bytes for the comparison.
        juce::XmlElement after (*before);
        edit (after);

        Splicer splicer (layout);

        if (! splicer.add (*before, after))
            return std::nullopt;

        // With nothing changed, the original bytes are returned unchanged.
        if (splicer.splices.empty())
            return bytes;

        const auto* text = static_cast<const char*> (bytes.getData()) + headerSize;
        std::string edited;
        edited.reserve (layout.numTextBytes + 256);
        size_t from = 0;

        for (const auto& splice : splicer.splices)
        {
            // Splices that go back or overlap an earlier one cannot be applied, so the edit is
            // refused.
            if (splice.offset < from)
                return std::nullopt;

            edited.append (text + from, splice.offset - from);
            edited += splice.replacement;
            from = splice.offset + splice.numBytesReplaced;
        }

        edited.append (text + from, layout.numTextBytes - from);

        // The header with the new length, the text, then whatever followed the text (at least the
        // zero byte that ends it).
        juce::MemoryBlock result (bytes.getData(), 4);
        // The length field is little-endian, as the state format requires.
        const auto textLength = juce::ByteOrder::swapIfBigEndian ((juce::uint32) edited.size());
        result.append (&textLength, sizeof (textLength));
        result.append (edited.data(), edited.size());

        if (const auto textEnd = headerSize + layout.numTextBytes; textEnd < bytes.getSize())
            result.append (static_cast<const char*> (bytes.getData()) + textEnd, bytes.getSize() - textEnd);
        else
            result.append ("", 1);

        // What the edited bytes decode to is what the edit made, or they are not written.
        const auto check = state_codec::decode (result.getData(), result.getSize());

        // Decoding the result must give exactly the edited element, attribute order included, or
        // nothing is returned.
        if (check == nullptr || ! check->isEquivalentTo (&after, false))
            return std::nullopt;

        return result;
    }
} // namespace state_edit
