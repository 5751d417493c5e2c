/*
 * A 5 ms timer polls for the active modal window. This works during a blocking exec() call because
 * its nested event loop still fires timers. A window just answered is skipped on later ticks.
 */
#include "ripmonitor/tests/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

ModalAnswer::ModalAnswer(std::function<void(QWidget*)> answer) : m_answer(std::move(answer))
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        // The window is remembered and its texts are read before the answer runs, because the
        // answer may destroy it.
        m_last = modal;
        ++m_count;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            boxes << QStringLiteral("%1|%2|%3|%4")
                         .arg(static_cast<int>(box->icon()))
                         .arg(box->windowTitle(), box->text(), box->informativeText());
        m_answer(modal);
    });
    m_timer.start();
}

ModalAnswer::~ModalAnswer()
{
    m_timer.stop();
}

std::function<void(QWidget*)> ModalAnswer::Press(int standardButton)
{
    return [standardButton](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* button =
                    box->button(static_cast<QMessageBox::StandardButton>(standardButton))) {
                button->click();
                return;
            }
        }
        // Reached by windows that are not message boxes and by boxes without that button.
        modal->close();
    };
}
