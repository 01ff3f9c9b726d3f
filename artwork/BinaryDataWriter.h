#pragma once

#include <juce_core/juce_core.h>

/** Writes the images as C++ sources in the layout of JUCE's BinaryData (the same header interface:
    BinaryData::temp_binary_data_N, temp_binary_data_NSize, getNamedResource ...).

    juceaide cannot embed these names: it calls the array of the k-th file temp_binary_data_k
    internally, which collides with a resource of that name. The bytes are written as string
    literals, which compilers parse many times faster than lists of numbers. */
namespace BinaryDataWriter
{
    struct Resource
    {
        juce::String name;         // the C++ name, e.g. temp_binary_data_42
        juce::String originalFile; // the file it came from
        juce::MemoryBlock data;
    };

    /** Writes BinaryData.h, BinaryData.cpp and numShards files BinaryData1.cpp ... into folder,
        each starting with regenerateCommand. A file whose content would not change is left alone,
        so the build recompiles only what changed. Returns false if a file could not be written. */
    bool write (const std::vector<Resource>& resources, const juce::File& folder, int numShards, const juce::String& regenerateCommand);

    /** The file names write() produces for numShards shards. */
    juce::StringArray fileNames (int numShards);
} // namespace BinaryDataWriter
