#pragma once
// A plug-in's progress as one line on a terminal: "tvrk: 42% text", rewritten in place
// as the run goes on and wiped when it ends, so that the lines after it start clean.

#include "platform/host/Host.h"

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

namespace tvrk::host::cli {

class TerminalProgress : public HostProgress
{
public:
    // out is the terminal; a line never takes more than columns - 1 characters.
    TerminalProgress(std::ostream& out, size_t columns);
    ~TerminalProgress() override;
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void Step(const std::string& text) override;
    void Amount(double done, double total) override;
    void End() override;

    // For lines others write to the terminal while the run goes on: the progress line is
    // wiped before them and drawn again at its next change.
    std::ostream& Lines() { return m_lines; }

    // The line as it stands (empty when nothing shows).
    const std::string& Line() const { return m_line; }

    // The width of the terminal on a descriptor, 80 when it tells none.
    static size_t Columns(int fd);

private:
    class LineBuffer : public std::streambuf
    {
    public:
        explicit LineBuffer(TerminalProgress& progress) : m_progress(progress) {}

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        TerminalProgress& m_progress;
    };

    void Draw();
    void Wipe();

    std::ostream& m_out;
    LineBuffer m_buffer{*this};
    std::ostream m_lines{&m_buffer};
    size_t m_columns;
    std::string m_step;
    int m_percent = -1;
    std::string m_line;
};

} // namespace tvrk::host::cli
