/*
 * Hands mono blocks across threads using three slots: the writer owns one, the reader owns
 * another, and the third index sits in middle. Bit freshFlag in middle marks a block written but
 * not yet taken. write fills its own slot, then swaps it into middle with the flag set. read swaps
 * its slot for middle's only when the flag is set. prepare must run before either.
 */
#include "LatestBlock.h"

void LatestBlock::prepare (int maxSamples, int initialSamples)
{
    // A negative size counts as 0, after which write does nothing and read yields an empty buffer.
    maxSamples = juce::jmax (0, maxSamples);

    if (maxSamples != capacity)
    {
        // At least one sample is allocated, so the slot pointers are valid even at capacity 0.
        for (auto& slot : slots)
            slot.samples.allocate ((size_t) juce::jmax (1, maxSamples), true);

        capacity = maxSamples;
    }

    for (auto& slot : slots)
    {
        juce::FloatVectorOperations::clear (slot.samples.get(), juce::jmax (1, capacity));
        slot.numSamples.store (juce::jlimit (0, capacity, initialSamples));
    }

    // The reader starts on slot 1, the silent block prepared above, and middle holds slot 2 with
    // no fresh flag.
    writeIndex = 0;
    readIndex = 1;
    middle.store (2);
}

void LatestBlock::write (const float* samples, int numSamples) noexcept
{
    if (capacity == 0)
        return;

    auto& slot = slots[(size_t) writeIndex];
    const auto n = juce::jlimit (0, capacity, numSamples);
    juce::FloatVectorOperations::copy (slot.samples.get(), samples, n);
    slot.numSamples.store (n, std::memory_order_relaxed);

    // For example, with writeIndex 0 and middle 2, middle becomes 0|4 and the writer takes slot 2;
    // the mask drops the flag.
    writeIndex = middle.exchange (writeIndex | freshFlag, std::memory_order_acq_rel) & 3;
}

void LatestBlock::read (juce::AudioBuffer<float>& dest)
{
    if (middle.load (std::memory_order_relaxed) & freshFlag)
        readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & 3;

    const auto& slot = slots[(size_t) readIndex];
    const auto n = capacity > 0 ? slot.numSamples.load (std::memory_order_relaxed) : 0;
    dest.setSize (1, n, false, false, true);

    if (n > 0)
        dest.copyFrom (0, 0, slot.samples.get(), n);
}

int LatestBlock::getNumSamples() const noexcept
{
    if (capacity == 0)
        return 0;

    const auto m = middle.load (std::memory_order_acquire);
    // This reads readIndex, so it belongs on the reader's thread.
    const auto index = (m & freshFlag) ? (m & 3) : readIndex;
    return slots[(size_t) index].numSamples.load (std::memory_order_relaxed);
}
