#pragma once

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QObject>

// The monitor's four settings (engine threads, engine cache, hot folder and its
// switch) and their XML file ~/<application>/Preferences/<application>.xml.
// Readers build the path, Load, and only on 0 call ReadValues.
class QRmPreferences : public QObject
{
    Q_OBJECT

public:
    explicit QRmPreferences(QObject* parent = nullptr);

    // The preferences file of the running application (QCoreApplication::applicationName()).
    static QFileInfo PreferencesFile();

    // Parses the file into the document; 0, or -1 when it cannot be opened or
    // parsed or is empty. Changes no value.
    int Load(const QFileInfo& file);
    // Takes the values from the loaded document; 0 or -1.
    int ReadValues();
    // Writes the four values (the loaded document is left as it is); 0 or -1.
    int Save(const QFileInfo& file);

    int GetMaxMemory() const { return m_maxMemory; }
    int GetCpu() const { return m_cpu; }
    bool IsHotFolderActive() const { return m_hotFolderActive; }
    QDir GetHotFolder() const { return m_hotFolder; }
    void SetHotFolderActive(bool active) { m_hotFolderActive = active; }
    void SetHotFolder(const QDir& folder) { m_hotFolder = folder; }

private:
    friend class QPreferencesDlg; // the dialog sets the memory and the thread count directly

    qint32 m_maxMemory = 0;
    qint32 m_cpu = 0;
    bool m_hotFolderActive = false;
    QDir m_hotFolder{QString()};
    QDomDocument m_document;
};
