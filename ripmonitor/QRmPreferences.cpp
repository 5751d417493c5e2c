/*
 * Keeps the monitor's settings in fields and moves them to and from a small XML file. Reading
 * takes two steps: Load parses the file into the document, then ReadValues copies its elements
 * into the fields. Save goes straight from the fields through a new document, so it needs no Load
 * before it.
 */
#include "ripmonitor/QRmPreferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

QRmPreferences::QRmPreferences(QObject* parent) : QObject(parent) {}

QFileInfo QRmPreferences::PreferencesFile()
{
    const QString app = QCoreApplication::applicationName();
    return QFileInfo(QDir::homePath() + QLatin1Char('/') + app + QStringLiteral("/Preferences/") + app +
                     QStringLiteral(".xml"));
}

int QRmPreferences::Load(const QFileInfo& file)
{
    QFile f(file.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Parsed into a local, so a failed load keeps the document of the last good one.
    QDomDocument document;
    if (!document.setContent(&f) || document.isNull() || document.documentElement().isNull())
        return -1;
    m_document = document;
    return 0;
}

int QRmPreferences::ReadValues()
{
    if (m_document.isNull())
        return -1;
    QDomNode child = m_document.documentElement().firstChild();
    if (child.isNull())
        return -1;
    for (; !child.isNull(); child = child.nextSibling()) {
        // A child that is not an element, such as a comment, ends the read; values taken from
        // elements before it stay set.
        if (!child.isElement())
            return -1;
        const QDomElement element = child.toElement();
        const QString name = element.tagName();
        const QString text = element.text();
        // Names match in any case and unknown ones are skipped. A missing element keeps the
        // field's present value, a repeated one counts with its last text, and a number that
        // cannot be parsed becomes 0.
        if (name.compare(QLatin1String("Cpu"), Qt::CaseInsensitive) == 0)
            m_cpu = text.toInt();
        else if (name.compare(QLatin1String("MaxMemory"), Qt::CaseInsensitive) == 0)
            m_maxMemory = text.toInt();
        else if (name.compare(QLatin1String("HotFolder"), Qt::CaseInsensitive) == 0)
            m_hotFolder = QDir(text);
        else if (name.compare(QLatin1String("HotFolderActive"), Qt::CaseInsensitive) == 0)
            m_hotFolderActive = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return 0;
}

int QRmPreferences::Save(const QFileInfo& file)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Preferences"));
    document.appendChild(root);
    const auto add = [&](const QString& name, const QString& value) {
        QDomElement element = document.createElement(name);
        // As a text node, a folder name with & or < is escaped when the document is written.
        element.appendChild(document.createTextNode(value));
        root.appendChild(element);
    };
    add(QStringLiteral("Cpu"), QString::number(m_cpu));
    add(QStringLiteral("MaxMemory"), QString::number(m_maxMemory));
    // Absolute, so the folder does not depend on the working directory of the next start.
    add(QStringLiteral("HotFolder"), m_hotFolder.absolutePath());
    add(QStringLiteral("HotFolderActive"),
        m_hotFolderActive ? QStringLiteral("true") : QStringLiteral("false"));

    // Written to a temporary beside the file and renamed over it, so a failed
    // write never leaves a truncated preferences file behind.
    QSaveFile f(file.absoluteFilePath());
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Encoded as the declaration above says.
    f.write(document.toString(1).toUtf8());
    // commit() also fails after an earlier write error, so the two writes need no check of their
    // own.
    return f.commit() ? 0 : -1;
}
