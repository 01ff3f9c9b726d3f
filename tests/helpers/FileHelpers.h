#pragma once

#include "presets/StateCodec.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>

#include <sys/stat.h>

/** Files, preset files and state blocks, read and made the way the tests check them. */
namespace test_helpers
{
    /** The file's bytes; none when it cannot be read. */
    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** Whether two blocks hold the same bytes; also for empty ones (JUCE's comparison hands a null
        pointer to memcmp then). */
    inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }

    /** The permission bits of the file (links followed), or -1 when it cannot be examined. */
    inline int permissionsOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    }

    /** Bytes framed as a state without being parsed: "VC2!", lengthField (little-endian) and the
        bytes as they are. */
    inline juce::MemoryBlock frameBytes (const void* data, size_t numBytes, juce::uint32 lengthField)
    {
        juce::MemoryBlock block ("VC2!", 4);
        const auto length = juce::ByteOrder::swapIfBigEndian (lengthField);
        block.append (&length, sizeof (length));
        block.append (data, numBytes);
        return block;
    }

    /** Text framed as a state without being parsed: its length, the text and, unless told
        otherwise, the terminating zero byte. */
    inline juce::MemoryBlock frameText (const std::string& text, bool withZeroByte = true)
    {
        auto block = frameBytes (text.data(), text.size(), (juce::uint32) text.size());

        if (withZeroByte)
            block.append ("", 1);

        return block;
    }

    /** XML text as a binary state, the form of the plug-in state and the preset files. */
    inline juce::MemoryBlock encodeXmlText (const juce::String& xmlText)
    {
        return state_codec::encode (*juce::parseXML (xmlText));
    }

    /** The XML of a preset file; null when it does not decode. */
    inline std::unique_ptr<juce::XmlElement> decodeFile (const juce::File& file)
    {
        const auto bytes = bytesOf (file);
        return state_codec::decode (bytes.getData(), bytes.getSize());
    }

    /** The entries of folder by name, hidden ones and links too, in order. */
    inline juce::StringArray entriesOf (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    /** What stands at a path, to compare before and after: a link and where it leads, a folder
        and its entries, a file and its text, or nothing. */
    inline juce::String describe (const juce::File& file)
    {
        if (file.isSymbolicLink())
            return "link to " + file.getLinkedTarget().getFullPathName();

        if (file.isDirectory())
            return "folder of " + entriesOf (file).joinIntoString (", ");

        return file.existsAsFile() ? "file of " + file.loadFileAsString() : "nothing";
    }
} // namespace test_helpers
