#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal windows that open while it lives: every few milliseconds it
// looks for the application's active modal widget and hands it to `answer`,
// which must close it. Records the texts of the message boxes it answered.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // An answer that presses the message box's button of this kind.
    static std::function<void(QWidget*)> Press(int standardButton);

    int Count() const { return m_count; }
    // "<icon>|<title>|<text>|<informative text>" per message box answered.
    QStringList boxes;

private:
    QTimer m_timer;
    std::function<void(QWidget*)> m_answer;
    QPointer<QWidget> m_last; // a later box may be made at the same address
    int m_count = 0;
};
