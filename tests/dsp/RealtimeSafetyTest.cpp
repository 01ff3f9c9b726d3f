// The processing calls of the DSP blocks neither allocate nor lock (see helpers/AllocationCounter.h).

#include "dsp/K382.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MSIIR.h"

#include "helpers/AllocationCounter.h"
#include "helpers/Signals.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using test_helpers::ScopedCounter;

//==============================================================================
TEST (RealtimeSafety, TheCounterSeesAllocationsAndLocks)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    // The counter's own check: a heap vector and its storage, an AudioBuffer and a mutex lock must
    // all register, or the zero counts in the tests below would prove nothing. The bounds are
    // lower bounds, so extra allocations made inside the library still pass.
    ScopedCounter counter;
    auto* numbers = new std::vector<int> (100);
    delete numbers;
    juce::AudioBuffer<double> buffer (2, 64);
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    counter.stop();

    EXPECT_GE (counter.allocations(), 4);
    EXPECT_GE (counter.locks(), 1);
}

TEST (RealtimeSafety, MSIIRProcessingNeitherAllocatesNorLocks)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    // The nine filter types, cast from 0 to 8. prepare and the sine buffer come before the counter
    // starts, so their allocations are not counted.
    for (int type = 0; type < 9; ++type)
    {
        SCOPED_TRACE (type);
        MSIIR section ((MSIIR::FilterType) type);
        section.prepare ({ 48000.0, 256, 2 }, 1);
        auto buffer = test_helpers::makeSine<double> (2, 256, 440.0, 48000.0);

        ScopedCounter counter;

        for (int block = 0; block < 50; ++block)
        {
            // Every block changes frequency, Q and gain, so any parameter-change work inside
            // process runs under the counter. The reset after the loop is counted too.
            section.setFilterFreq (block % 2 == 0 ? 1000.0f : 3000.0f, -1.0f);
            section.setQValue (0.5f + 0.1f * (float) block, -1.0f);
            section.setQGain (0.5f + 0.05f * (float) block, 2.0f);
            section.setFilterFreqRand (0.01f, 0.02f);
            section.setOffsetSmoothing (block % 3 != 0);
            section.process (buffer);
        }

        section.reset();
        counter.stop();

        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.locks(), 0);
    }
}

TEST (RealtimeSafety, K382RenderingNeitherAllocatesNorLocks)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    stk::Stk context;
    K382 stage (context);
    stage.prepare (48000.0);

    ScopedCounter counter;

    for (int i = 0; i < 10000; ++i)
    {
        if (i % 1000 == 0)
        {
            // The parameters change every 1000 samples. i = 0 gives volume 0 with stageCascade,
            // 1000 gives 1/3 with clipCascade, 2000 gives 2/3 with stageCascade, and 3000 wraps
            // the volume back to 0.
            stage.setVolume ((float) (i % 3000) / 3000.0f);
            stage.setSaturationMode (i % 2000 == 0 ? K382::stageCascade : K382::clipCascade);
            stage.setDCBlockerHpfFreq (5.0f);
        }

        auto sample = std::sin (0.01 * i);
        stage.render (sample, i % 2);
    }

    counter.stop();
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}

TEST (RealtimeSafety, MDelayLine2PushAndPopNeitherAllocateNorLock)
{
    K715_SKIP_WHEN_NOT_COUNTING;

    MDelayLine2 line;
    line.prepare ({ 48000.0, 256, 2 });

    ScopedCounter counter;

    for (int i = 0; i < 10000; ++i)
    {
        if (i % 1000 == 0)
            line.setDelay ((double) (i / 50));

        for (int channel = 0; channel < 3; ++channel)
        {
            line.pushSample (channel, (double) i);
            line.popSample (channel);
        }
    }

    counter.stop();
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}
