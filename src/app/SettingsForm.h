#pragma once

// The settings window: the user's options as four check boxes, each stored the
// moment it changes, and the manual update check. Created hidden at start-up
// right after the main window and kept until the process ends, so that other
// windows can read RestoreWindowPos while they are created and the main window
// can read Lines and Params while it paints.

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;

class TSettingsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSettingsForm(QWidget *owner = nullptr);
    ~TSettingsForm() override;

    // The updater installs the manual update check here. Until one is
    // installed, "Проверить сейчас" does nothing and its tooltip says so.
    void SetManualUpdateCheck(std::function<void()> check);

    // The current options, as stored.
    bool RestoreWindowPos = false;
    bool Lines = true;
    bool Params = true;
    bool UpdateAutoCheck = false;

    QGroupBox *Visual = nullptr;
    QCheckBox *cbShowLines = nullptr;
    QCheckBox *cbShowParams = nullptr;
    QGroupBox *Update = nullptr;
    QCheckBox *cbCheckUpdateOnStart = nullptr;
    QPushButton *btnCheckUpdate = nullptr;
    QGroupBox *Misc = nullptr;
    QCheckBox *cbWindowPositions = nullptr;
    QPushButton *CloseBtn = nullptr;

private:
    void FormCreate();
    void FormDestroy();
    void OnChecksChange(QCheckBox *box);
    void btnCheckUpdateClick();

    std::function<void()> FManualUpdateCheck;
};

// The one settings window, created by the main block.
extern TSettingsForm *SettingsForm;
