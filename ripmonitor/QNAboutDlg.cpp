/*
 * Fills both version labels once, at construction; the texts come from static functions that need
 * no dialog.
 */
#include "ripmonitor/QNAboutDlg.h"

#include "ripmonitor/RipLibraries.h"
#include "ui_QNAboutDlg.h"

namespace {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 2;
constexpr int kVersionPatch = 3;

} // namespace

QNAboutDlg::QNAboutDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::QNAboutDlg>())
{
    // Creates the labels, so it must run before their texts are set.
    m_ui->setupUi(this);
    m_ui->label_jovRipMonitor_Version->setText(ProgramVersion());
    m_ui->label_jovRipEngine_Version->setText(EngineVersion());
}

// Defined here, where the Ui type is complete, as unique_ptr needs to delete it.
QNAboutDlg::~QNAboutDlg() = default;

QString QNAboutDlg::ProgramVersion()
{
    // Width 2, base 16, padded with '0': 10 would show as "0a".
    return QStringLiteral("v") + QStringLiteral("%1.%2.%3")
                                     .arg(kVersionMajor, 2, 16, QLatin1Char('0'))
                                     .arg(kVersionMinor, 2, 16, QLatin1Char('0'))
                                     .arg(kVersionPatch, 2, 16, QLatin1Char('0'));
}

QString QNAboutDlg::EngineVersion()
{
    // A null function pointer is not called and also gives just "v".
    const char* version = RipEngine().jovRE_VersionLibrary ? RipEngine().jovRE_VersionLibrary() : nullptr;
    // A null answer reads as an empty text.
    return QStringLiteral("v") + (version ? QString::fromUtf8(version) : QString());
}

void QNAboutDlg::on_close_button_ctrl_clicked()
{
    done(0);
}
