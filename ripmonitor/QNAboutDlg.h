#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class QNAboutDlg;
}

// The monitor's name and version, the engine's name and the version the engine
// reports, the maker's notice and address, two pictures and a Close button.
class QNAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit QNAboutDlg(QWidget* parent = nullptr);
    ~QNAboutDlg() override;

    // "v01.02.03": the program's numbers, two hexadecimal digits each.
    static QString ProgramVersion();
    // "v" and the text the engine reports (none when the engine answers null).
    static QString EngineVersion();

private slots:
    void on_close_button_ctrl_clicked();

private:
    std::unique_ptr<Ui::QNAboutDlg> m_ui;
};
