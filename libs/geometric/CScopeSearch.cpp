/*
 * Scans a text forward from a stored position and reports the first and last index of the next
 * delimited span. The position persists between calls, so repeated FindNext calls walk through
 * successive spans. Setting a new text leaves the position alone, and Reset clears text and
 * delimiters as well, so it has to come before the setters.
 */
#include "libs/geometric/CScopeSearch.h"

CScopeSearch::CScopeSearch()
{
    Reset();
}

CScopeSearch::~CScopeSearch() = default;

void CScopeSearch::SetText(const char* text, int length)
{
    m_text = text;
    m_length = length;
}

void CScopeSearch::SetDelimiters(char open, char close)
{
    m_open = open;
    m_close = close;
}

void CScopeSearch::SetPosition(int position)
{
    m_position = position;
}

bool CScopeSearch::FindNext(int* start, int* end)
{
    return m_open == m_close ? FindQuoted(start, end) : FindNested(start, end);
}

void CScopeSearch::Reset()
{
    m_text = nullptr;
    m_length = 0;
    m_position = 0;
    m_open = 0;
    m_close = 0;
}

bool CScopeSearch::FindQuoted(int* start, int* end)
{
    bool opened = false;
    if (m_position < 0)
        m_position = 0;
    while (m_position < m_length) {
        const int i = m_position++;
        if (m_text[i] != m_open)
            continue;
        if (!opened) {
            *start = i;
            opened = true;
        } else {
            *end = i;
            // The closing delimiter is already consumed, so the next search cannot take it for an
            // opening one.
            return true;
        }
    }
    return false;
}

bool CScopeSearch::FindNested(int* start, int* end)
{
    int opens = 0;
    int closes = 0;
    if (m_position < 0)
        m_position = 0;
    while (m_position < m_length) {
        const int i = m_position++;
        if (m_text[i] == m_open) {
            if (opens == 0)
                *start = i;
            ++opens;
        }
        if (m_text[i] == m_close) {
            ++closes;
            // In "a(b(c))d" the close at 5 makes one against two opens and the close at 6 makes
            // two, so the span is 1 to 6.
            if (closes == opens) {
                *end = i;
                return true;
            }
        }
    }
    return false;
}
