#pragma once
// Holds a stand-in server's answer until the test opens the gate, so a test
// decides when a slow peer answers instead of guessing a time. Handlers run
// on the server's threads and wait in pass(); the test waits for arrivals,
// acts, then opens. Destroying the gate opens it and lets the waiting
// handlers leave first, so a gate may die before its server.

#include <chrono>
#include <condition_variable>
#include <mutex>

class Gate
{
public:
    Gate() = default;
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;
    ~Gate()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_inside == 0; });
    }

    // In a handler: waits until the gate is open (at most `limit`, so a
    // failed test still ends). True when it was opened.
    bool pass(std::chrono::milliseconds limit = std::chrono::minutes(2))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        ++m_inside;
        m_changed.notify_all();
        const bool opened = m_changed.wait_for(lock, limit, [this] { return m_open; });
        --m_inside;
        m_changed.notify_all();
        return opened;
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    // Shuts the gate and forgets the arrivals so far.
    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        m_arrived = 0;
    }

    // How many requests have reached the gate since it was made or closed.
    int arrived() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrived;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_arrived = 0;
    int m_inside = 0;
};
