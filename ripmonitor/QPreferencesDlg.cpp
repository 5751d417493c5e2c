/*
 * Edits a QRmPreferences object through the dialog's controls. The constructor loads the file and
 * fills the controls, the slots write changes straight into the object, and accepting saves it to
 * the same file. On cancel the changed object simply goes with the dialog.
 */
#include "ripmonitor/QPreferencesDlg.h"

#include "ripmonitor/QRmPreferences.h"
#include "ui_QPreferencesDlg.h"

#include <QFileDialog>

QPreferencesDlg::QPreferencesDlg(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::QPreferencesDlg>()),
      m_file(QRmPreferences::PreferencesFile()), m_preferences(new QRmPreferences(this))
{
    // setupUi connects the on_<widget>_<signal> slots by name, so renaming a widget or slot cuts
    // the link without a build error, and setting values below can already run them.
    m_ui->setupUi(this);

    // These defaults are shown when Load returns anything but 0.
    int memory = 256;
    int cpu = 2;
    if (m_preferences->Load(m_file) == 0) {
        m_preferences->ReadValues();
        memory = m_preferences->GetMaxMemory();
        cpu = m_preferences->GetCpu();
    }
    m_ui->spin_memory_ctrl->setValue(memory);
    m_ui->spin_cpu_ctrl->setValue(cpu);
    // A value the spin box clamped, or one equal to its start value, emits no
    // change; what is saved must be what is shown.
    on_spin_memory_ctrl_valueChanged(m_ui->spin_memory_ctrl->value());
    on_spin_cpu_ctrl_valueChanged(m_ui->spin_cpu_ctrl->value());

    const bool active = m_preferences->IsHotFolderActive();
    // setChecked emits nothing when the box already has that state, so the folder field is enabled
    // or disabled explicitly.
    m_ui->hotfolderCheckBox->setChecked(active);
    m_ui->hotFolderlineEdit->setEnabled(active);
    m_ui->hotFolderlineEdit->setText(m_preferences->GetHotFolder().absolutePath());
}

QPreferencesDlg::~QPreferencesDlg() = default;

QString QPreferencesDlg::ChooseFolder()
{
    return QFileDialog::getExistingDirectory(this, tr("Open"), QString(), QFileDialog::ShowDirsOnly);
}

void QPreferencesDlg::on_buttonBox_accepted()
{
    // A failed save is not shown; the dialog closes as accepted all the same.
    m_preferences->Save(m_file);
}

void QPreferencesDlg::on_spin_memory_ctrl_valueChanged(int value)
{
    m_preferences->m_maxMemory = value;
}

void QPreferencesDlg::on_spin_cpu_ctrl_valueChanged(int value)
{
    m_preferences->m_cpu = value;
}

void QPreferencesDlg::on_hotFolderPushButton_clicked()
{
    const QString folder = ChooseFolder();
    // Without this return a dismissed chooser would set the folder to QDir of an empty path, which
    // is the current directory.
    if (folder.isEmpty())
        return;
    m_ui->hotFolderlineEdit->setText(folder);
    m_preferences->SetHotFolder(QDir(folder));
}

void QPreferencesDlg::on_hotfolderCheckBox_stateChanged(int)
{
    const bool checked = m_ui->hotfolderCheckBox->isChecked();
    m_preferences->SetHotFolderActive(checked);
    m_ui->hotFolderlineEdit->setEnabled(checked);
}
