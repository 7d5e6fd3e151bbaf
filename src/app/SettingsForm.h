#pragma once

// The settings window: the user's options as four check boxes and the
// interface language, each stored the moment it changes, and the manual update
// check. Made by the main window when
// first opened and kept until the process ends; while it does not exist, the
// windows read the options from the settings themselves.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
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
    // The interface language, stored at once and applied at the next start.
    QGroupBox *Language = nullptr;
    QComboBox *cbLanguage = nullptr;
    QLabel *lblLanguageNote = nullptr;
    QPushButton *CloseBtn = nullptr;

private:
    void FormCreate();
    void FormDestroy();
    void OnChecksChange(QCheckBox *box);
    void cbLanguageChange(int index);
    void btnCheckUpdateClick();

    std::function<void()> FManualUpdateCheck;
};

// The one settings window, made by the main window when first opened; null until then.
extern TSettingsForm *SettingsForm;
