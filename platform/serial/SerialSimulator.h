#pragma once
// An instrument on a pseudo-terminal, for tests and for trying the serial driver without
// hardware. The port under test opens SlavePath() (map a port name to it through
// TVRK_SERIAL_PORTS); the simulator plays what it was given, in order, on a thread of its
// own: replies after chosen silences, and a hangup (the line dropping, which the port
// sees as a line error). Pseudo-terminals carry no parity or framing errors of their own.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace tvrk::serial {

class SerialSimulator
{
public:
    // Opens the pseudo-terminal; IsOpen() tells whether that worked.
    SerialSimulator();
    // Ends the play (steps not yet played are dropped) and closes the line.
    ~SerialSimulator();
    SerialSimulator(const SerialSimulator&) = delete;
    SerialSimulator& operator=(const SerialSimulator&) = delete;

    bool IsOpen() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }

    // After delayMs of silence, sends the bytes.
    void Send(const std::string& bytes, int32_t delayMs = 0);
    // After delayMs, drops the line.
    void Hangup(int32_t delayMs = 0);
    // Returns once every step given so far was played.
    void WaitIdle();
    // What the port wrote to the instrument so far.
    std::string Received();

private:
    struct Step
    {
        int32_t delayMs = 0;
        bool hangup = false;
        std::string bytes;
    };
    void Play();
    void Drain();

    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    bool m_busy = false;
    bool m_ending = false;
    std::string m_received;
    std::thread m_player;
};

} // namespace tvrk::serial
