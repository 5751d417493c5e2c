#pragma once
// A progress window seen from a long command: at the same time the progress
// receiver and the abort tester that engine code reaches through the current ones
// (framework/cms CStProgress and CStTestAbort).

#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"

#include <cstdint>
#include <cstring>

class ProgressUI : public CStProgress, public CStTestAbort
{
public:
    ProgressUI() : CStProgress(false) {}
    ~ProgressUI() override = default;

    // The receiver's texts and values as the window's own: a length-prefixed text is
    // shown as a zero-terminated one of at most 255 characters (null as the empty one).
    void SetProgressText(const uint8_t* text) override
    {
        char buffer[256];
        SetMessageText(ZeroEnded(text, buffer));
    }
    void SetProgressSubText(const uint8_t* text) override
    {
        char buffer[256];
        SetDetailText(ZeroEnded(text, buffer));
    }
    void SetProgress(double done, double total) override { UpdateProgress(done, total); }

    virtual void Reset() = 0;
    virtual void Stop() = 0;
    virtual void SetMessageText(const char* text) = 0;
    virtual void SetDetailText(const char* text) = 0;
    virtual void UpdateProgress(double done, double total) = 0;
    virtual void Refresh() = 0;

private:
    static const char* ZeroEnded(const uint8_t* text, char (&buffer)[256])
    {
        const size_t length = text ? text[0] : 0;
        if (length)
            std::memcpy(buffer, text + 1, length);
        buffer[length] = 0;
        return buffer;
    }
};
