#pragma once

#include <algorithm>
#include <atomic>
#include <vector>

namespace stk
{
    /** Something that wants to hear of a new sample rate. */
    class DSPClient
    {
    public:
        virtual ~DSPClient() = default;

        /** Called by the context after it stored a new rate. The base version does nothing. */
        virtual void sampleRateChanged (double /*newRate*/, double /*oldRate*/) {}
    };

    /** The sample-rate context of one processor: the host's rate, a rate divisor, and the
        DC-blocker corner its saturation stages share. Each processor owns one, so nothing here
        is shared between plug-in instances.

        Note: rate, divisor and corner may be read from any thread. The client list is changed and
        notified only on the thread that prepares the processor; clients must outlive the context
        or remove themselves. */
    class Stk
    {
    public:
        Stk() = default;

        //==============================================================================
        /** Stores a positive new rate and notifies the clients in registration order; a rate of 0
            or below, or the rate already stored, changes nothing. */
        void setSampleRate (double newRate)
        {
            const auto oldRate = sampleRate.load (std::memory_order_relaxed);

            if (! (newRate > 0.0) || newRate == oldRate)
                return;

            sampleRate.store (newRate, std::memory_order_relaxed);

            for (auto* client : clients)
                client->sampleRateChanged (newRate, oldRate);
        }

        double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

        void setRateDivisor (int newDivisor) noexcept { rateDivisor.store (newDivisor, std::memory_order_relaxed); }
        int getRateDivisor() const noexcept { return rateDivisor.load (std::memory_order_relaxed); }

        /** The rate the stages work at: the sample rate over the divisor (single precision). */
        double getWorkingRate() const noexcept { return getSampleRate() / (double) (float) getRateDivisor(); }

        //==============================================================================
        /** The DC-blocker corner of this processor's saturation stages, read when they prepare. */
        void setDCBlockerCornerHz (float newCornerHz) noexcept { dcBlockerCornerHz.store (newCornerHz, std::memory_order_relaxed); }
        float getDCBlockerCornerHz() const noexcept { return dcBlockerCornerHz.load (std::memory_order_relaxed); }

        //==============================================================================
        void addClient (DSPClient* client) { clients.push_back (client); }
        void removeClient (DSPClient* client) { clients.erase (std::remove (clients.begin(), clients.end(), client), clients.end()); }

    private:
        std::atomic<double> sampleRate { 44100.0 };
        std::atomic<int> rateDivisor { 1 };
        std::atomic<float> dcBlockerCornerHz { 3.0f };
        std::vector<DSPClient*> clients; // not owned

        Stk (const Stk&) = delete;
        Stk& operator= (const Stk&) = delete;
    };
} // namespace stk
