#include "app/SettingsForm.h"

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "app/WindowPlacement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSettingsForm *SettingsForm = nullptr;

namespace {

const QString kNoUpdaterTip = QStringLiteral("Проверка обновлений вручную пока недоступна");

// Where each check box is stored and which flag mirrors it.
struct TCheckBinding
{
    const char *section;
    const char *key;
    bool TSettingsForm::*flag;
};

} // namespace

TSettingsForm::TSettingsForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Настройки"));

    Visual = new QGroupBox(QStringLiteral("Внешний вид"), this);
    cbShowLines = new QCheckBox(QStringLiteral("Показывать линии от параметров к светодиоду"), Visual);
    cbShowParams = new QCheckBox(QStringLiteral("Показывать значения параметров рядом со светодиодом"), Visual);
    auto *visualLayout = new QVBoxLayout(Visual);
    visualLayout->addWidget(cbShowLines);
    visualLayout->addWidget(cbShowParams);

    Update = new QGroupBox(QStringLiteral("Обновление"), this);
    cbCheckUpdateOnStart = new QCheckBox(QStringLiteral("Проверять обновления при запуске"), Update);
    btnCheckUpdate = new QPushButton(QStringLiteral("Проверить сейчас"), Update);
    auto *updateLayout = new QVBoxLayout(Update);
    updateLayout->addWidget(cbCheckUpdateOnStart);
    updateLayout->addWidget(btnCheckUpdate, 0, Qt::AlignLeft);

    Misc = new QGroupBox(QStringLiteral("Прочее"), this);
    cbWindowPositions = new QCheckBox(QStringLiteral("Восстанавливать позиции окон после перезапуска"), Misc);
    auto *miscLayout = new QVBoxLayout(Misc);
    miscLayout->addWidget(cbWindowPositions);

    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Visual);
    layout->addWidget(Update);
    layout->addWidget(Misc);
    layout->addStretch();
    layout->addLayout(buttons);
    // A fixed single border; larger than the design size only when the
    // interface font needs it.
    setFixedSize(layout->sizeHint().expandedTo(QSize(358, 258)));

    for (QCheckBox *box : {cbShowLines, cbShowParams, cbCheckUpdateOnStart, cbWindowPositions})
        connect(box, &QCheckBox::clicked, this, [this, box] { OnChecksChange(box); });
    connect(btnCheckUpdate, &QPushButton::clicked, this, &TSettingsForm::btnCheckUpdateClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    btnCheckUpdate->setToolTip(kNoUpdaterTip);

    FormCreate();
}

TSettingsForm::~TSettingsForm()
{
    FormDestroy();
}

void TSettingsForm::FormCreate()
{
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
    if (RestoreWindowPos)
        RestoreFormPosition(this);
}

void TSettingsForm::FormDestroy()
{
    SaveFormPlacement(this, TPlacementPart::Position | TPlacementPart::Size);
}

void TSettingsForm::OnChecksChange(QCheckBox *box)
{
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
    this->*binding.flag = box->isChecked();
    if (MyApp)
        MyApp->Settings->WriteBool(binding.section, binding.key, box->isChecked());
}

void TSettingsForm::SetManualUpdateCheck(std::function<void()> check)
{
    FManualUpdateCheck = std::move(check);
    btnCheckUpdate->setToolTip(FManualUpdateCheck ? QString() : kNoUpdaterTip);
}

void TSettingsForm::btnCheckUpdateClick()
{
    if (!FManualUpdateCheck)
        return;
    // Hiding ends the modal display before the updater window takes over.
    hide();
    FManualUpdateCheck();
}
