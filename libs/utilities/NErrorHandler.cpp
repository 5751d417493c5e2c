#include "libs/utilities/NErrorHandler.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"

#include <Poco/Bugcheck.h>
#include <Poco/Mutex.h>

#include <iostream>
#include <memory>

namespace {
// Function-local statics: handlers may be reached during other files' static
// initialisation or destruction, whose order across files is unspecified.
Poco::FastMutex& DefaultMutex()
{
    static Poco::FastMutex mutex;
    return mutex;
}

struct HandlerState
{
    Poco::FastMutex mutex;
    NErrorHandler* pInstalled;
    HandlerState() : pInstalled(NErrorHandler::GetDefault()) {}
};

HandlerState& State()
{
    static HandlerState state;
    return state;
}
} // namespace

NErrorHandler::~NErrorHandler() = default;

// The default handler writes each failure to the boundary log as well as to
// std::cerr, so that a failure handed here and one caught at a boundary end in
// the same log.
void NErrorHandler::OnException()
{
    tvrk::LogBoundaryReason("unknown exception");
    std::cerr << "unknown exception" << std::endl;
}

void NErrorHandler::OnException(const NException& e)
{
    const std::string text = std::string(e.what()) + ": " + e.GetMessage();
    tvrk::LogBoundaryReason(text);
    std::cerr << text << std::endl;
}

void NErrorHandler::OnException(const std::exception& e)
{
    tvrk::LogBoundaryReason(e.what());
    std::cerr << e.what() << std::endl;
}

void NErrorHandler::Handle(const NException& e)
{
    HandlerState& state = State();
    Poco::FastMutex::ScopedLock lock(state.mutex);
    try {
        state.pInstalled->OnException(e);
    } catch (...) { // a failing handler must not fail its caller, and telling it would come back here
    }
}

void NErrorHandler::Handle(const std::exception& e)
{
    HandlerState& state = State();
    Poco::FastMutex::ScopedLock lock(state.mutex);
    try {
        state.pInstalled->OnException(e);
    } catch (...) { // a failing handler must not fail its caller, and telling it would come back here
    }
}

void NErrorHandler::Handle()
{
    HandlerState& state = State();
    Poco::FastMutex::ScopedLock lock(state.mutex);
    try {
        state.pInstalled->OnException();
    } catch (...) { // a failing handler must not fail its caller, and telling it would come back here
    }
}

NErrorHandler* NErrorHandler::Set(NErrorHandler* pHandler)
{
    poco_check_ptr(pHandler);
    HandlerState& state = State();
    Poco::FastMutex::ScopedLock lock(state.mutex);
    NErrorHandler* pPrevious = state.pInstalled;
    state.pInstalled = pHandler;
    return pPrevious;
}

NErrorHandler* NErrorHandler::Get()
{
    return State().pInstalled;
}

NErrorHandler* NErrorHandler::GetDefault()
{
    static std::unique_ptr<NErrorHandler> pDefault;
    Poco::FastMutex::ScopedLock lock(DefaultMutex());
    if (!pDefault)
        pDefault = std::make_unique<NErrorHandler>();
    return pDefault.get();
}
