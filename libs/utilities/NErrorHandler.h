#pragma once

#include "libs/utilities/NBaseObject.h"

#include <exception>

class NException;

// Process-wide receiver of failures that the catch site does not resolve.
// The library installs a default handler that writes one line to std::cerr;
// a caller may install its own (and keeps owning it).
class NErrorHandler : public NBaseObject
{
public:
    NErrorHandler() = default;
    ~NErrorHandler() override;

    virtual void OnException();
    virtual void OnException(const NException& e);
    virtual void OnException(const std::exception& e);

    // Pass a failure to the installed handler; whatever it throws is dropped.
    static void Handle(const NException& e);
    static void Handle(const std::exception& e);
    static void Handle();

    // Installs pHandler and returns the previous handler; null throws
    // Poco::NullPointerException and changes nothing.
    static NErrorHandler* Set(NErrorHandler* pHandler);
    static NErrorHandler* Get();
    static NErrorHandler* GetDefault();
};
