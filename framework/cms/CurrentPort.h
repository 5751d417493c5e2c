#pragma once
// The module's current port: the cairo context a painter is drawing into right
// now. The global drawer paints into it when a call names no context and the
// drawer has none of its own. Whoever sets it must put the previous value back
// before the context dies (CurrentPortScope does that).

typedef struct _cairo cairo_t;

cairo_t* GetCurrentPort();
void SetCurrentPort(cairo_t* port);

// Sets the port for the life of the scope and then puts the previous one back.
class CurrentPortScope
{
public:
    CurrentPortScope() : m_previous(GetCurrentPort()) {}
    CurrentPortScope(const CurrentPortScope&) = delete;
    CurrentPortScope& operator=(const CurrentPortScope&) = delete;
    ~CurrentPortScope() { SetCurrentPort(m_previous); }

private:
    cairo_t* m_previous;
};
