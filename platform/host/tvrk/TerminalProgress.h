#pragma once
// A plug-in's progress as one line on a terminal: "tvrk: 42% text", rewritten in place
// as the run goes on and wiped when it ends, so that the lines after it start clean.

#include "platform/host/Host.h"

#include <cstddef>
#include <ostream>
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

    // The line as it stands (empty when nothing shows).
    const std::string& Line() const { return m_line; }

    // The width of the terminal on a descriptor, 80 when it tells none.
    static size_t Columns(int fd);

private:
    void Draw();

    std::ostream& m_out;
    size_t m_columns;
    std::string m_step;
    int m_percent = -1;
    std::string m_line;
};

} // namespace tvrk::host::cli
