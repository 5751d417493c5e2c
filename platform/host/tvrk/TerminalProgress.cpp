#include "platform/host/tvrk/TerminalProgress.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>

namespace tvrk::host::cli {

namespace {

// The step text as the terminal may show it: control characters (an escape sequence
// from a plug-in's text would act on the terminal) become blanks, and the text is cut
// to at most room characters at a character boundary.
std::string Printable(const std::string& text, size_t room)
{
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > text.size())
            length = 1;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                length = 1;
        if (characters == room)
            break;
        const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (c1 || (length == 1 && (lead < 0x20 || lead == 0x7F || lead >= 0x80)))
            out += lead >= 0x80 ? '?' : ' ';
        else
            out.append(text, i, length);
        ++characters;
        i += length;
    }
    return out;
}

} // namespace

TerminalProgress::TerminalProgress(std::ostream& out, size_t columns) : m_out(out), m_columns(columns) {}

TerminalProgress::~TerminalProgress()
{
    End();
}

size_t TerminalProgress::Columns(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void TerminalProgress::Step(const std::string& text)
{
    // A step named from parts may start with the blank before a part.
    const size_t first = text.find_first_not_of(' ');
    m_step = first == std::string::npos ? std::string() : text.substr(first);
    m_percent = -1;
    Draw();
}

void TerminalProgress::Amount(double done, double total)
{
    int percent = -1;
    if (total > 0 && std::isfinite(done) && std::isfinite(total))
        percent = static_cast<int>(std::floor(std::clamp(done / total, 0.0, 1.0) * 100));
    if (percent == m_percent)
        return;
    m_percent = percent;
    Draw();
}

void TerminalProgress::End()
{
    Wipe();
    m_step.clear();
    m_percent = -1;
}

void TerminalProgress::Wipe()
{
    if (m_line.empty())
        return;
    m_out << "\r\x1b[K" << std::flush;
    m_line.clear();
}

int TerminalProgress::LineBuffer::overflow(int c)
{
    if (c == traits_type::eof())
        return traits_type::not_eof(c);
    m_progress.Wipe();
    m_progress.m_out.put(static_cast<char>(c));
    return c;
}

std::streamsize TerminalProgress::LineBuffer::xsputn(const char* text, std::streamsize count)
{
    m_progress.Wipe();
    m_progress.m_out.write(text, count);
    return count;
}

int TerminalProgress::LineBuffer::sync()
{
    m_progress.m_out.flush();
    return 0;
}

void TerminalProgress::Draw()
{
    // Nothing to tell (a step without text, no amount yet): no line.
    if (m_step.empty() && m_percent < 0) {
        Wipe();
        return;
    }
    std::string line = "tvrk: ";
    if (m_percent >= 0) {
        const std::string number = std::to_string(m_percent);
        line += std::string(3 - std::min<size_t>(3, number.size()), ' ') + number + "% ";
    }
    const size_t room = m_columns > line.size() + 1 ? m_columns - 1 - line.size() : 0;
    line += Printable(m_step, room);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    if (line == m_line)
        return;
    m_line = line;
    m_out << '\r' << line << "\x1b[K" << std::flush;
}

} // namespace tvrk::host::cli
