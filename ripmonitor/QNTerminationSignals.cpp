/*
 * Carries a signal out of its asynchronous handler into the Qt event loop through a non-blocking
 * pipe. The constructor opens the pipe before it installs the handlers, the handler writes the
 * signal number as one byte, and the notifier wakes OnSignal, which drains the pipe and acts on
 * the stop.
 */
#include "ripmonitor/QNTerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

struct HandledSignal
{
    int number;
    bool keepIgnored; // left alone when inherited as ignored
    bool installed;
    struct sigaction previous;
};

HandledSignal g_signals[] = {
    {SIGTERM, false, false, {}},
    {SIGINT, true, false, {}},
    {SIGHUP, true, false, {}},
};

extern "C" void OnTerminationSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    (void)!::write(g_pipe[1], &byte, 1); // a full pipe already holds a pending stop
    errno = savedErrno;
}

} // namespace

QNTerminationSignals::QNTerminationSignals(QObject* parent) : QObject(parent)
{
    // An open pipe belongs to another live object. This one then gets no notifier, and its
    // destructor leaves pipe and handlers alone.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QNTerminationSignals::OnSignal);

    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (HandledSignal& s : g_signals) {
        struct sigaction current = {};
        // A skipped signal keeps installed false, so the destructor does not restore a `previous`
        // that was never filled in.
        if (::sigaction(s.number, nullptr, &current) != 0 || (s.keepIgnored && current.sa_handler == SIG_IGN))
            continue;
        s.installed = ::sigaction(s.number, &action, &s.previous) == 0;
    }
}

QNTerminationSignals::~QNTerminationSignals()
{
    if (!m_notifier)
        return;
    // The handlers go back before the pipe closes; otherwise a late signal would write to a closed
    // or reused descriptor.
    for (HandledSignal& s : g_signals) {
        if (s.installed)
            ::sigaction(s.number, &s.previous, nullptr);
        s.installed = false;
    }
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

QString QNTerminationSignals::SignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

void QNTerminationSignals::OnSignal()
{
    // The first signal names the stop; later ones add nothing to it.
    char bytes[64];
    int first = 0;
    // Reads until the empty pipe makes read() return -1. SIGTERM (15) followed by SIGINT (2)
    // leaves first at 15.
    for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0;)
        if (first == 0)
            first = static_cast<unsigned char>(bytes[0]);
    if (first == 0)
        return;
    if (m_handler)
        m_handler(first);
    else
        QCoreApplication::exit(0); // no window yet: leave whatever loop runs (an error box)
}
