#pragma once

#include <vector>

namespace stk
{
    /** Something that wants to hear of a new sample rate. */
    class DSPClient
    {
    public:
        virtual ~DSPClient() = default;
        virtual void sampleRateChanged (double /*newRate*/, double /*oldRate*/) {}
    };

    /** The sample-rate context that the processor owns and the chain's stages read.
        Note: set on the thread that prepares the processor, never while a block runs. */
    class Stk
    {
    public:
        /** Stores a positive new rate and notifies the clients, in registration order. */
        void setSampleRate (double newRate)
        {
            if (newRate <= 0.0 || newRate == sampleRate)
                return;

            const auto oldRate = sampleRate;
            sampleRate = newRate;

            for (auto* client : clients)
                client->sampleRateChanged (newRate, oldRate);
        }

        double getSampleRate() const noexcept { return sampleRate; }

        void setRateDivisor (int newDivisor) noexcept { rateDivisor = newDivisor; }
        int getRateDivisor() const noexcept { return rateDivisor; }

        /** The rate the stages work at: the sample rate over the divisor (single precision). */
        double getWorkingRate() const noexcept { return sampleRate / (float) rateDivisor; }

        void addClient (DSPClient* client) { clients.push_back (client); }
        void removeClient (DSPClient* client) { std::erase (clients, client); }

    private:
        double sampleRate = 44100.0;
        int rateDivisor = 1;
        std::vector<DSPClient*> clients; // not owned
    };
} // namespace stk
