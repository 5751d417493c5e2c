#pragma once
// Finds delimited spans in a text that need not be terminated: tag spans
// between an open and a close character, nested (open != close), or quoted
// strings between two equal characters (open == close; no escape character).
// Each search starts at the position and leaves it past every character it
// examined: one past the span's end on success, the length on failure.

class CScopeSearch
{
public:
    CScopeSearch();
    virtual ~CScopeSearch();

    // The text is not copied and must outlive the searches.
    virtual void SetText(const char* text, int length);
    virtual void SetDelimiters(char open, char close);
    virtual void SetPosition(int position);
    // FindQuoted when open equals close, else FindNested.
    virtual bool FindNext(int* start, int* end);
    // No text, position 0, no delimiters.
    virtual void Reset();
    // The next open character and the one after it: *start and *end (*start may
    // be written when the second is missing).
    virtual bool FindQuoted(int* start, int* end);
    // From the first open character to the close that balances every open seen
    // since the position; a close before any open counts too, so it keeps the
    // balance from ever being reached on that span.
    virtual bool FindNested(int* start, int* end);

    int GetPosition() const { return m_position; }

private:
    const char* m_text = nullptr;
    int m_length = 0;
    int m_position = 0;
    char m_open = 0;
    char m_close = 0;
};
