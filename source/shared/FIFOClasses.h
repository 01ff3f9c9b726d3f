#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>

/** Single-channel sample FIFO between the processor's analyser feed and the spectrum analyser:
    samples are gathered into fixed-length blocks, and complete blocks wait in a ring of 2048
    (one slot always free). A full ring drops the newest block.

    Note: writer and reader both run on the message thread; the ring positions are atomic. */
template <typename BlockType>
class SingleChannelSampleFifo : public juce::Timer
{
public:
    static constexpr int numBlocks = 2048;

    explicit SingleChannelSampleFifo (int channelIndexToUse) : channelIndex (channelIndexToUse) {}

    /** Sizes every block to one channel of blockSize samples, cleared. Waiting blocks stay readable. */
    void prepare (int blockSize)
    {
        size.set (blockSize);
        blockBeingFilled.setSize (1, blockSize, false, true, true);
        blockBeingFilled.clear();

        for (auto& block : blocks)
        {
            block.setSize (1, blockSize, false, true, true);
            block.clear();
        }

        fillIndex = 0;
    }

    void pushNextSampleIntoFifo (float sample)
    {
        if (fillIndex == blockBeingFilled.getNumSamples())
        {
            if (ring.getFreeSpace() > 0)
            {
                const auto scope = ring.write (1);
                blocks[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)].makeCopyOf (blockBeingFilled, true);
            }

            fillIndex = 0;
        }

        if (fillIndex < blockBeingFilled.getNumSamples())
        {
            blockBeingFilled.setSample (0, fillIndex, sample); // also marks the block as not clear
            ++fillIndex;
        }
    }

    int getNumCompleteBuffersAvailable() const { return ring.getNumReady(); }

    /** Copies the oldest complete block into dest and frees its slot; false when none waits. */
    bool getAudioBuffer (BlockType& dest)
    {
        if (ring.getNumReady() <= 0)
            return false;

        const auto scope = ring.read (1);
        dest.makeCopyOf (blocks[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)], true);
        return true;
    }

    int getSize() const noexcept { return size.get(); }
    int getChannelIndex() const noexcept { return channelIndex; }

    void timerCallback() override {}

private:
    int channelIndex;
    int fillIndex = 0;
    std::array<BlockType, numBlocks> blocks;
    juce::AbstractFifo ring { numBlocks };
    BlockType blockBeingFilled;
    juce::Atomic<int> size { 0 };
};
