#pragma once
// One budget for the bytes that request bodies hold in memory once read and
// inflated, across all requests at once: a small gzip body may inflate to
// hundreds of megabytes, and a sync request carries its credentials inside
// it, so the server cannot refuse it before inflating.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

namespace devserver {

class BodyBudget
{
public:
    BodyBudget(size_t total, std::chrono::milliseconds wait);

    // Takes `bytes` more for one request that holds `held` already. When
    // others hold too much, a request that holds nothing waits up to the
    // wait time for them to give theirs back; false when they do not, at once
    // for a request that holds some, and when `held` plus `bytes` exceeds the
    // whole budget.
    bool take(size_t bytes, size_t held);
    void give(size_t bytes);

    size_t total() const { return m_total; }
    struct Figures
    {
        size_t inUse = 0;
        size_t peak = 0;
        int waiting = 0;
    };
    Figures figures() const;

private:
    const size_t m_total;
    const std::chrono::milliseconds m_wait;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    Figures m_figures;
};

// A request body read (and inflated) under the budget and a size cap; gives
// its bytes back when destroyed.
class BudgetedBody
{
public:
    enum State { Ok, TooLarge, OverBudget };

    BudgetedBody(BodyBudget &budget, size_t limit);
    ~BudgetedBody();
    BudgetedBody(const BudgetedBody &) = delete;
    BudgetedBody &operator=(const BudgetedBody &) = delete;

    // False (and the state says why) when the data would pass the cap or the
    // budget; nothing more is taken then.
    bool append(const char *data, size_t length);
    // Takes room for a body of known length at once, so that it is never
    // copied as it grows; false as for append.
    bool expect(size_t length);
    State state() const { return m_state; }
    size_t limit() const { return m_limit; }
    // Bytes taken from the budget.
    size_t held() const { return m_held; }
    std::string &data() { return m_data; }
    // Frees the data and gives its bytes back.
    void release();

private:
    BodyBudget &m_budget;
    const size_t m_limit;
    size_t m_held = 0;
    State m_state = Ok;
    std::string m_data;
};

// Bytes taken for what a request builds from its body (its parsed form),
// given back when destroyed.
class BudgetShare
{
public:
    // held: what the request holds already (see BodyBudget::take).
    BudgetShare(BodyBudget &budget, size_t bytes, size_t held);
    ~BudgetShare();
    BudgetShare(const BudgetShare &) = delete;
    BudgetShare &operator=(const BudgetShare &) = delete;
    bool taken() const { return m_taken; }

private:
    BodyBudget &m_budget;
    const size_t m_bytes;
    const bool m_taken;
};

} // namespace devserver
