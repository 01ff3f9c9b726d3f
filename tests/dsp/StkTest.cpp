/*
 * Checks the stk::Stk context: storing a new sample rate, notifying registered clients in the
 * order they were added, ignoring an unchanged, zero, negative or NaN rate, deriving the working
 * rate from the rate divisor, and keeping one DC blocker corner per instance. RecordingClient
 * appends each notification it gets to a journal shared with the other clients. That one journal
 * shows both what each client received and the order across clients.
 */
#include "dsp/Stk.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
    // One journal entry per sampleRateChanged call, tagged with the receiving client's name.
    struct Notification
    {
        std::string client;
        double newRate, oldRate;
    };

    class RecordingClient final : public stk::DSPClient
    {
    public:
        // Keeps a reference to the journal, so the journal must outlive the client.
        RecordingClient (std::string clientName, std::vector<Notification>& journal)
            : name (std::move (clientName)), log (journal) {}

        // Appending to a shared vector puts the call order of all clients into one sequence.
        void sampleRateChanged (double newRate, double oldRate) override { log.push_back ({ name, newRate, oldRate }); }

    private:
        std::string name;
        std::vector<Notification>& log;
    };
} // namespace

// The clients are locals declared before the context, so they are destroyed after it.
TEST (Stk, ANewPositiveRateIsStoredAndReachesEveryClientInRegistrationOrder)
{
    std::vector<Notification> journal;
    RecordingClient first ("first", journal), second ("second", journal);
    stk::Stk context;
    context.addClient (&first);
    context.addClient (&second);

    context.setSampleRate (48000.0);
    EXPECT_EQ (context.getSampleRate(), 48000.0);
    ASSERT_EQ (journal.size(), 2u);
    EXPECT_EQ (journal[0].client, "first");
    EXPECT_EQ (journal[1].client, "second");

    for (const auto& entry : journal)
    {
        EXPECT_EQ (entry.newRate, 48000.0);
        // 44100 is the rate a fresh context starts with, as the working-rate test confirms.
        EXPECT_EQ (entry.oldRate, 44100.0);
    }

    // After removal, the next change reaches only the second client, and its old rate is the 48000
    // stored just before.
    context.removeClient (&first);
    context.setSampleRate (96000.0);
    ASSERT_EQ (journal.size(), 3u);
    EXPECT_EQ (journal[2].client, "second");
    EXPECT_EQ (journal[2].oldRate, 48000.0);
}

TEST (Stk, TheStoredRateZeroOrANegativeRateChangesNothingAndNotifiesNobody)
{
    std::vector<Notification> journal;
    RecordingClient client ("client", journal);
    stk::Stk context;
    context.addClient (&client);

    // 44100 equals the stored default, so it counts as no change; NaN is expected to be rejected
    // as well. The loop keeps one context, so each rate is tried against the unchanged 44100.
    for (auto rate : { 44100.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (rate);
        context.setSampleRate (rate);
        EXPECT_EQ (context.getSampleRate(), 44100.0);
        EXPECT_TRUE (journal.empty());
    }
}

TEST (Stk, TheWorkingRateIsTheRateOverTheDivisor)
{
    stk::Stk context; // 44100 Hz over 1 until told otherwise
    EXPECT_EQ (context.getSampleRate(), 44100.0);
    EXPECT_EQ (context.getRateDivisor(), 1);
    EXPECT_EQ (context.getWorkingRate(), 44100.0);

    context.setSampleRate (96000.0);
    context.setRateDivisor (2);
    EXPECT_EQ (context.getWorkingRate(), 48000.0);

    context.setRateDivisor (1);
    EXPECT_EQ (context.getWorkingRate(), 96000.0);
}

TEST (Stk, EachContextHasItsOwnDcBlockerCornerStartingAtThreeHertz)
{
    stk::Stk one, two;
    EXPECT_EQ (one.getDCBlockerCornerHz(), 3.0f);
    one.setDCBlockerCornerHz (15.0f);
    EXPECT_EQ (one.getDCBlockerCornerHz(), 15.0f);
    EXPECT_EQ (two.getDCBlockerCornerHz(), 3.0f);
}
