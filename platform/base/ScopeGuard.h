#pragma once
// Runs a call when the scope it guards is left, however it is left (a return, an
// exception): the clean-up written once beside what it undoes.

#include <utility>

namespace tvrk::base {

template <class F> class ScopeGuard
{
public:
    explicit ScopeGuard(F call) : m_call(std::move(call)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() { m_call(); }

private:
    F m_call;
};

} // namespace tvrk::base
