/*
 * Builds the settings dialog in code: four check boxes, the language combo box, the update button
 * and the close button. The constructor lays out the widgets, connects them and calls FormCreate,
 * which loads the four flags from the settings and sets the widgets to match. Each click on a
 * check box goes to OnChecksChange, which updates the matching flag and writes the stored value. A
 * language choice is stored as its code. The destructor saves the window's position and size.
 */
#include "app/SettingsForm.h"

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "app/Translations.h"
#include "app/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSettingsForm *SettingsForm = nullptr;

namespace {

QString NoUpdaterTip() { return QCoreApplication::translate("SettingsForm", "Проверка обновлений вручную пока недоступна"); }

// Where each check box is stored and which flag mirrors it.
struct TCheckBinding
{
    const char *section;
    const char *key;
    // A pointer to one of the four bool members, so a single handler can update whichever flag the
    // box mirrors.
    bool TSettingsForm::*flag;
};

} // namespace

TSettingsForm::TSettingsForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QCoreApplication::translate("SettingsForm", "Настройки"));

    Visual = new QGroupBox(QCoreApplication::translate("SettingsForm", "Внешний вид"), this);
    cbShowLines = new QCheckBox(QCoreApplication::translate("SettingsForm", "Показывать линии от параметров к светодиоду"), Visual);
    cbShowParams = new QCheckBox(QCoreApplication::translate("SettingsForm", "Показывать значения параметров рядом со светодиодом"), Visual);
    auto *visualLayout = new QVBoxLayout(Visual);
    visualLayout->addWidget(cbShowLines);
    visualLayout->addWidget(cbShowParams);

    Update = new QGroupBox(QCoreApplication::translate("SettingsForm", "Обновление"), this);
    cbCheckUpdateOnStart = new QCheckBox(QCoreApplication::translate("SettingsForm", "Проверять обновления при запуске"), Update);
    btnCheckUpdate = new QPushButton(QCoreApplication::translate("SettingsForm", "Проверить сейчас"), Update);
    auto *updateLayout = new QVBoxLayout(Update);
    updateLayout->addWidget(cbCheckUpdateOnStart);
    updateLayout->addWidget(btnCheckUpdate, 0, Qt::AlignLeft);

    Misc = new QGroupBox(QCoreApplication::translate("SettingsForm", "Прочее"), this);
    cbWindowPositions = new QCheckBox(QCoreApplication::translate("SettingsForm", "Восстанавливать позиции окон после перезапуска"), Misc);
    auto *miscLayout = new QVBoxLayout(Misc);
    miscLayout->addWidget(cbWindowPositions);

    Language = new QGroupBox(QCoreApplication::translate("SettingsForm", "Язык интерфейса"), this);
    cbLanguage = new QComboBox(Language);
    // Item order follows TInterfaceLanguage.
    cbLanguage->addItems({QCoreApplication::translate("SettingsForm", "Русский"), QStringLiteral("English")});
    lblLanguageNote = new QLabel(QCoreApplication::translate("SettingsForm", "Применяется при следующем запуске программы"), Language);
    lblLanguageNote->setWordWrap(true);
    auto *languageLayout = new QHBoxLayout(Language);
    languageLayout->addWidget(cbLanguage);
    languageLayout->addWidget(lblLanguageNote, 1);

    CloseBtn = new QPushButton(QCoreApplication::translate("SettingsForm", "Закрыть"), this);
    CloseBtn->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Visual);
    layout->addWidget(Update);
    layout->addWidget(Misc);
    layout->addWidget(Language);
    layout->addStretch();
    layout->addLayout(buttons);
    // A fixed single border; larger than the design size only when the
    // interface font needs it.
    setFixedSize(layout->sizeHint().expandedTo(QSize(358, 258)));

    // Each lambda captures its box so one handler can find the binding. The clicked signal is
    // emitted only by the user, so setChecked in FormCreate writes nothing back.
    for (QCheckBox *box : {cbShowLines, cbShowParams, cbCheckUpdateOnStart, cbWindowPositions})
        connect(box, &QCheckBox::clicked, this, [this, box] { OnChecksChange(box); });
    // activated is emitted only on a user's choice, so setCurrentIndex in FormCreate stores
    // nothing.
    connect(cbLanguage, &QComboBox::activated, this, &TSettingsForm::cbLanguageChange);
    connect(btnCheckUpdate, &QPushButton::clicked, this, &TSettingsForm::btnCheckUpdateClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // This tooltip stays until SetManualUpdateCheck installs a check.
    btnCheckUpdate->setToolTip(NoUpdaterTip());

    FormCreate();
}

TSettingsForm::~TSettingsForm()
{
    FormDestroy();
}

void TSettingsForm::FormCreate()
{
    // Without the application object the flags keep their declared defaults.
    if (MyApp) {
        TSettings &settings = *MyApp->Settings;
        RestoreWindowPos = settings.ReadBool("Misc", "RestoreWindowPos", false);
        UpdateAutoCheck = settings.ReadBool("Misc", "UpdateAutoCheck", false);
        Lines = settings.ReadBool("Visual", "Lines", true);
        Params = settings.ReadBool("Visual", "Params", true);
    }
    cbWindowPositions->setChecked(RestoreWindowPos);
    cbCheckUpdateOnStart->setChecked(UpdateAutoCheck);
    cbShowLines->setChecked(Lines);
    cbShowParams->setChecked(Params);
    // With an empty argument list only the stored setting or Russian applies; the index relies on
    // the items following the enum's order.
    cbLanguage->setCurrentIndex(int(ChosenLanguage({}, MyApp ? MyApp->Settings.get() : nullptr)));
    // The saved position is restored only when the user's option asks for it.
    if (RestoreWindowPos)
        RestoreFormPosition(this);
}

void TSettingsForm::FormDestroy()
{
    // Placement is saved even when restoring is off, so turning the option on later has a position
    // to use.
    SaveFormPlacement(this, TPlacementPart::Position | TPlacementPart::Size);
}

void TSettingsForm::OnChecksChange(QCheckBox *box)
{
    // A box outside the four leaves the binding empty and returns before it is used.
    TCheckBinding binding{};
    if (box == cbShowLines)
        binding = {"Visual", "Lines", &TSettingsForm::Lines};
    else if (box == cbShowParams)
        binding = {"Visual", "Params", &TSettingsForm::Params};
    else if (box == cbCheckUpdateOnStart)
        binding = {"Misc", "UpdateAutoCheck", &TSettingsForm::UpdateAutoCheck};
    else if (box == cbWindowPositions)
        binding = {"Misc", "RestoreWindowPos", &TSettingsForm::RestoreWindowPos};
    else
        return;
    // Writes through the member pointer, so the public flag matches the box before the value is
    // stored.
    this->*binding.flag = box->isChecked();
    if (MyApp)
        MyApp->Settings->WriteBool(binding.section, binding.key, box->isChecked());
}

void TSettingsForm::cbLanguageChange(int index)
{
    if (MyApp)
        MyApp->Settings->WriteStrings(
            LanguageSection, {{LanguageKey, LanguageCode(TInterfaceLanguage(index)).toLatin1()}});
}

void TSettingsForm::SetManualUpdateCheck(std::function<void()> check)
{
    FManualUpdateCheck = std::move(check);
    // An empty tooltip once a check is installed; removing the check brings the notice back.
    btnCheckUpdate->setToolTip(FManualUpdateCheck ? QString() : NoUpdaterTip());
}

void TSettingsForm::btnCheckUpdateClick()
{
    // Without an installed check the click does nothing and the dialog stays shown.
    if (!FManualUpdateCheck)
        return;
    // Hiding ends the modal display before the updater window takes over.
    hide();
    FManualUpdateCheck();
}
