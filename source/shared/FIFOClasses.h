#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>

/** Single-channel sample FIFO between the processor's analyser feed and the spectrum analyser:
    samples are gathered into fixed-length blocks, and complete blocks wait in a small ring. A full
    ring drops its oldest block, so a feed nobody reads (the editor closed) stays small and a
    reader that comes late finds only the most recent audio, never a backlog to work through.

    Note: writer and reader both run on the message thread, never at the same time, so the ring
    is plain single-thread state and the writer may discard the oldest block itself. prepare may
    come from any thread (a host prepares on its own): it only leaves the new size, which the
    message thread applies before it next pushes or takes a block. */
template <typename BlockType>
class SingleChannelSampleFifo : public juce::Timer
{
public:
    /** Complete blocks the ring holds. */
    static constexpr int numBlocks = 4;

    explicit SingleChannelSampleFifo (int channelIndexToUse) : channelIndex (channelIndexToUse) {}

    /** Sizes every block to one channel of blockSize samples, cleared, before the next push or
        take. Waiting blocks stay readable. Note: any thread. */
    void prepare (int blockSize) noexcept
    {
        blockSize = juce::jmax (0, blockSize);
        size.set (blockSize);
        pendingSize.store (blockSize, std::memory_order_release);
    }

    void pushNextSampleIntoFifo (float sample)
    {
        applyPendingSize();

        if (fillIndex == blockBeingFilled.getNumSamples())
        {
            if (numReady == numBlocks)
            {
                oldestIndex = (oldestIndex + 1) % numBlocks;
                --numReady;
            }

            blocks[(size_t) ((oldestIndex + numReady) % numBlocks)].makeCopyOf (blockBeingFilled, true);
            ++numReady;
            fillIndex = 0;
        }

        if (fillIndex < blockBeingFilled.getNumSamples())
        {
            blockBeingFilled.setSample (0, fillIndex, sample); // also marks the block as not clear
            ++fillIndex;
        }
    }

    int getNumCompleteBuffersAvailable() const noexcept { return numReady; }

    /** Copies the oldest complete block into dest and frees its slot; false when none waits. */
    bool getAudioBuffer (BlockType& dest)
    {
        applyPendingSize();

        if (numReady <= 0)
            return false;

        dest.makeCopyOf (blocks[(size_t) oldestIndex], true);
        oldestIndex = (oldestIndex + 1) % numBlocks;
        --numReady;
        return true;
    }

    int getSize() const noexcept { return size.get(); }
    int getChannelIndex() const noexcept { return channelIndex; }

    void timerCallback() override {}

private:
    static constexpr int noPendingSize = -1;

    void applyPendingSize()
    {
        if (pendingSize.load (std::memory_order_relaxed) == noPendingSize)
            return;

        const auto blockSize = pendingSize.exchange (noPendingSize, std::memory_order_acquire);
        blockBeingFilled.setSize (1, blockSize, false, true, true);
        blockBeingFilled.clear();

        for (auto& block : blocks)
        {
            block.setSize (1, blockSize, false, true, true);
            block.clear();
        }

        fillIndex = 0;
    }

    int channelIndex;
    int fillIndex = 0;
    std::array<BlockType, numBlocks> blocks;
    int oldestIndex = 0, numReady = 0;
    BlockType blockBeingFilled;
    juce::Atomic<int> size { 0 };               // the size asked for last
    std::atomic<int> pendingSize { noPendingSize }; // a size not yet applied
};
