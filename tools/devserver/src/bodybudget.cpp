/*
 * Counts the memory of request bodies against one shared total, guarded by a mutex. A BudgetedBody
 * takes bytes before its string grows, and a BudgetShare takes a fixed amount when constructed;
 * both give back on destruction what they still hold. Each give wakes the requests waiting in
 * take, which then test again whether they fit.
 */
#include "bodybudget.h"

#include <algorithm>

namespace devserver {

BodyBudget::BodyBudget(size_t total, std::chrono::milliseconds wait) : m_total(total), m_wait(wait) {}

bool BodyBudget::take(size_t bytes, size_t held)
{
    if (held + bytes > m_total)
        return false; // never fits, however long it waits
    std::unique_lock<std::mutex> lock(m_mutex);
    auto fits = [&] { return m_figures.inUse + bytes <= m_total; };
    if (!fits()) {
        // Only a request that holds nothing yet waits: requests that wait
        // while holding bytes could wait for each other.
        if (held > 0)
            return false;
        ++m_figures.waiting;
        // The wait lets go of the mutex, so that others can give meanwhile, and holds it again
        // when the fit is tested.
        const bool freed = m_freed.wait_for(lock, m_wait, fits);
        --m_figures.waiting;
        if (!freed)
            return false;
    }
    m_figures.inUse += bytes;
    m_figures.peak = std::max(m_figures.peak, m_figures.inUse);
    return true;
}

void BodyBudget::give(size_t bytes)
{
    if (bytes == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_figures.inUse -= std::min(bytes, m_figures.inUse);
    }
    // Wakes all, since waiters want different amounts and a single one woken might still not fit.
    m_freed.notify_all();
}

BodyBudget::Figures BodyBudget::figures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_figures;
}

BudgetedBody::BudgetedBody(BodyBudget &budget, size_t limit) : m_budget(budget), m_limit(limit) {}

BudgetedBody::~BudgetedBody()
{
    m_budget.give(m_held);
}

void BudgetedBody::release()
{
    // The swap frees the capacity, which clear() would keep.
    std::string().swap(m_data);
    m_budget.give(m_held);
    // Zeroed so that the destructor does not give these bytes again.
    m_held = 0;
}

bool BudgetedBody::append(const char *data, size_t length)
{
    if (m_state != Ok)
        return false;
    const size_t needed = m_data.size() + length;
    if (needed > m_limit) {
        m_state = TooLarge;
        return false;
    }
    if (needed > m_held) {
        // Grown in steps, as a string would, and every byte of capacity counted.
        const size_t capacity = std::min(m_limit, std::max(needed, std::max<size_t>(m_held * 2, 64 * 1024)));
        if (!m_budget.take(capacity - m_held, m_held)) {
            m_state = OverBudget;
            return false;
        }
        m_held = capacity;
        m_data.reserve(capacity);
    }
    m_data.append(data, length);
    return true;
}

bool BudgetedBody::expect(size_t length)
{
    if (m_state != Ok)
        return false;
    if (length > m_limit) {
        m_state = TooLarge;
        return false;
    }
    if (length > m_held) {
        if (!m_budget.take(length - m_held, m_held)) {
            m_state = OverBudget;
            return false;
        }
        m_held = length;
        m_data.reserve(length);
    }
    return true;
}

BudgetShare::BudgetShare(BodyBudget &budget, size_t bytes, size_t held)
    : m_budget(budget), m_bytes(bytes), m_taken(budget.take(bytes, held))
{
}

BudgetShare::~BudgetShare()
{
    // A refused share counted nothing, so it gives nothing back.
    if (m_taken)
        m_budget.give(m_bytes);
}

} // namespace devserver
