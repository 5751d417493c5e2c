#pragma once

#include <QDialog>
#include <QFileInfo>
#include <memory>

namespace Ui {
class QPreferencesDlg;
}
class QRmPreferences;

// Edits the monitor's preferences file. The caller runs it modally and, when it
// was accepted, reads the file again. OK saves; Cancel saves nothing.
class QPreferencesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit QPreferencesDlg(QWidget* parent = nullptr);
    ~QPreferencesDlg() override;

    const QRmPreferences& Preferences() const { return *m_preferences; }

protected:
    // The folder chooser; an empty result means the user chose nothing.
    virtual QString ChooseFolder();

private slots:
    void on_buttonBox_accepted();
    void on_spin_memory_ctrl_valueChanged(int value);
    void on_spin_cpu_ctrl_valueChanged(int value);
    void on_hotFolderPushButton_clicked();
    void on_hotfolderCheckBox_stateChanged(int state);

private:
    std::unique_ptr<Ui::QPreferencesDlg> m_ui;
    QFileInfo m_file;
    QRmPreferences* m_preferences = nullptr; // child of the dialog
};
