#pragma once
// The turns of a filter that takes its tiles in turn (CImageFilter::FiltersTilesInTurn):
// what each turn gathers, kept by its ticket until it is committed or dropped, and the
// turn open on the calling thread, which the filter's tile calls gather into.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

template <class Gathered> class FilterTurns
{
public:
    // A fresh turn for ticket, open on this thread until Close.
    void Open(int64_t ticket)
    {
        auto turn = std::make_unique<Gathered>();
        Gathered* open = turn.get();
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_turns[ticket] = std::move(turn);
        }
        t_owner = this;
        t_open = open;
    }
    void Close()
    {
        if (t_owner == this) {
            t_owner = nullptr;
            t_open = nullptr;
        }
    }
    // What the turn open on this thread gathers, or null outside a turn of these turns.
    Gathered* Current() const { return t_owner == this ? t_open : nullptr; }
    // The ticket's turn, taken out; null when it has none (committed or dropped).
    std::unique_ptr<Gathered> Take(int64_t ticket)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        const auto at = m_turns.find(ticket);
        if (at == m_turns.end())
            return nullptr;
        std::unique_ptr<Gathered> turn = std::move(at->second);
        m_turns.erase(at);
        return turn;
    }
    // Forgets every turn not taken.
    void Drop()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_turns.clear();
    }

private:
    static inline thread_local const FilterTurns* t_owner = nullptr;
    static inline thread_local Gathered* t_open = nullptr;
    std::mutex m_lock;
    std::map<int64_t, std::unique_ptr<Gathered>> m_turns;
};
