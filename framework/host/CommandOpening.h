#pragma once
// How the run of a command on the target document opens, the same for every plug-in
// whose run holds what it makes until it ends: what an earlier run left is let go, the
// clean-up is armed for however the run ends (a return or a throw), the alerts carry the
// plug-in's title, the host's busy cursor stays suspended while the run works, the ruler
// units are read, and the document is read and checked.

#include <cstdint>
#include <functional>

struct CommandOpeningSteps
{
    // The alerts' title. The dialog manager keeps its address, not a copy: it must live
    // as long as the module does.
    const char* alertTitle = nullptr;
    // What an earlier run left, let go before anything else.
    std::function<void()> release;
    // Runs when the opening goes, however the run ends; must not throw.
    std::function<void()> cleanUp;
    // Where the host's ruler units go.
    int32_t* rulerUnits = nullptr;
    // Reads the target document and checks it: false stops the run, the check having
    // told the user why.
    std::function<bool()> readDocument;
};

class CommandOpening
{
public:
    // The steps in the order above; a missing host suite is thrown as its code (the
    // clean-up has run by then).
    explicit CommandOpening(CommandOpeningSteps steps);
    ~CommandOpening();
    CommandOpening(const CommandOpening&) = delete;
    CommandOpening& operator=(const CommandOpening&) = delete;

    // The document passed its check: the run goes on.
    bool DocumentUsable() const { return m_usable; }

private:
    // Armed once the earlier run is let go; a member, so that it also runs when the
    // constructor throws after arming it.
    struct Armed
    {
        std::function<void()> call;
        ~Armed()
        {
            if (call)
                call();
        }
    };
    Armed m_cleanUp;
    bool m_usable = false;
};
