#include "windows/QVMainFormV2.h"

#include "app/AboutBox.h"
#include "app/AppUtils.h"
#include "app/DebugMessages.h"
#include "app/Exceptions.h"
#include "app/Settings.h"
#include "app/SettingsForm.h"
#include "app/UserMessages.h"
#include "app/WindowPlacement.h"
#include "charts/AddToGraphsForm.h"
#include "charts/EffRatingChart.h"
#include "charts/FluxRatingChart.h"
#include "charts/FluxVsPowerChart.h"
#include "charts/Graphs2Form.h"
#include "charts/GraphsForm.h"
#include "digitizer/SplineEditor.h"
#include "library/QVContainer.h"
#include "library/QuarvelLibrary.h"
#include "model/LedClassApp.h"
#include "platform/Debugger.h"
#include "toolkit/ClickLabel.h"
#include "toolkit/DropDownList.h"
#include "toolkit/ImageList.h"
#include "toolkit/SpeedButton.h"
#include "windows/BinItemDelegate.h"
#include "windows/IAmDatasheet.h"
#include "windows/LedCheckForm.h"
#include "windows/LedIconControl.h"
#include "windows/LedList.h"
#include "windows/LedSelectFormV2.h"
#include "windows/LuminaireForm.h"
#include "windows/MainFormImages.h"
#include "windows/MyLedsContainer.h"
#include "windows/QuarvelCtrls.h"
#include "windows/RawCurveCheck.h"
#include "windows/ResumeForm.h"
#include "windows/SideWindows.h"
#include "windows/SummatorForm.h"
#include "windows/UpdaterHookup.h"
#include "windows/ValueFrame.h"
#include "windows/VoltToCurr.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

TQuarvelForm *QuarvelForm = nullptr;

namespace {

// The window's drawing area; every control on it sits at a fixed place, as the
// window has a fixed border.
constexpr int CanvasWidth = 360;
constexpr int CanvasHeight = 252;
constexpr int TagsPanelHeight = 20;
// The tags row holds the prompt and a stretch; the LED's tags follow them.
constexpr int FirstTagItem = 2;

constexpr QRect MainResultRect(0, 4, CanvasWidth, 28);
constexpr QRect SecondResultRect(0, 32, CanvasWidth, 18);
constexpr QRect AutoUpdateRect(CanvasWidth - 28, 2, 24, 24);
constexpr QRect PrevButtonRect(2, 54, 14, 69);
constexpr QRect NextButtonRect(CanvasWidth - 16, 54, 14, 69);
constexpr int PictureTop = 64;
constexpr int FamilyLabelTop = 120;
constexpr int BinLabelTop = 140;
constexpr int LabelHeight = 18;
// Long LED names are cut to this width so that the icon before them stays clear
// of the guide lines.
constexpr int LabelMaxWidth = 250;
constexpr QRect BinComboRect(120, 138, 120, 22);
constexpr QPoint CurrentFramePos(92, 166);
constexpr QRect CalcIbyURect(272, 166, 44, 22);
constexpr QPoint TempFramePos(92, 210);
constexpr QPoint UseTempPos(54, 219);

// The warning pictograms' distance from their input, and the lift of the "too hot" one.
constexpr int WarningGap = 40;
constexpr int TooHotLift = 10;

const QColor GuideColor(0xC0, 0xC0, 0xC0);
const QColor AppliedColor(0xE0, 0xFF, 0xE0);
const QColor NotAppliedColor(0xFF, 0xE0, 0xE0);

// A data file that is there but refused is damaged, not missing.
bool DataFileDamaged(const QString &openError)
{
    return !openError.isEmpty() && !openError.startsWith(QString::fromUtf16(NoDataContainerMessage));
}

// The question says which, since the user has just read why it was refused.
QString DataFileQuestion(bool damaged)
{
    return (damaged ? QCoreApplication::translate("QVMainFormV2", "Файл данных повреждён.") : QCoreApplication::translate("QVMainFormV2", "Файл данных не обнаружен."))
        + QCoreApplication::translate("QVMainFormV2", " Рекомендуется выполнить обновление или переустановить программу.\n"
                         "Большинство функций программы при отсутствии файла данных будет заблокировано.");
}

// Keeps a question centred on its window while it is open. A window manager
// places a new window only after it is shown, and the first questions come as
// soon as it is: centred once, they would stay where the window was before it
// was placed (the screen's top left corner).
class TCentredOnOwner : public QObject
{
public:
    TCentredOnOwner(QWidget *box, QWidget *owner)
        : QObject(box)
        , FBox(box)
        , FOwner(owner)
    {
        owner->installEventFilter(this);
    }
    ~TCentredOnOwner() override { FOwner->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FOwner && FBox->isVisible()
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            QRect frame = FBox->frameGeometry();
            frame.moveCenter(FOwner->frameGeometry().center());
            FBox->move(frame.topLeft());
        }
        return false;
    }

private:
    QWidget *FBox;
    QWidget *FOwner;
};

bool DefaultAskYesNo(QWidget *owner, const QString &title, const QString &text)
{
    // The answers in the interface's language, whatever translations Qt has.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, owner);
    new TCentredOnOwner(&box, owner);
    QPushButton *yes = box.addButton(QCoreApplication::translate("QVMainFormV2", "Да"), QMessageBox::YesRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(box.addButton(QCoreApplication::translate("QVMainFormV2", "Нет"), QMessageBox::NoRole));
    box.exec();
    return box.clickedButton() == yes;
}

// Whether the text a switched-off frame keeps for later is a usable value.
bool SavedTextUsable(const TfrmValue &frame)
{
    const std::optional<double> value = ReadValueText(frame.SavedText(), frame.DecimalSeparator());
    return value && *value >= frame.Min() - frame.Tolerance() && *value <= frame.Max() + frame.Tolerance();
}

TInputWarningState WarningState(const TfrmValue &frame, const QWidget *canvas)
{
    return { frame.isVisibleTo(canvas), frame.HasValue(), frame.BelowRange(), frame.AboveRange() };
}

// Makes a window that the rest of the program also reaches through its
// process-wide pointer, which is cleared when the window goes.
template<class T> QWidget *MakeSharedWindow(T *&shared, QWidget *owner)
{
    auto *window = new T(owner);
    shared = window;
    QObject::connect(window, &QObject::destroyed, [&shared, window] {
        if (shared == window)
            shared = nullptr;
    });
    return window;
}

} // namespace

TQuarvelForm::TQuarvelForm(QWidget *parent)
    : TResourceManagerMainForm(parent)
    , AskYesNo([this](const QString &title, const QString &text) { return DefaultAskYesNo(this, title, text); })
    , FImages(std::make_unique<TImageList>(MainFormImageList()))
    , FWarnings(std::make_unique<TImageList>(WarningImageList()))
    , FSideWindows(std::make_unique<TSideWindows>(this, [this] { return RestoreWindowPos(); }))
{
    if (!QuarvelForm)
        QuarvelForm = this;
    setObjectName(QStringLiteral("QuarvelForm"));
    setWindowTitle(QStringLiteral("Quarvel"));
    setWindowIcon(ProgramIcon());
    CreateComponents();
    CreateMenu();
    HookUpdater(*this);
    FormCreate();
}

TQuarvelForm::~TQuarvelForm()
{
    RememberWorkingPoint();
    // The side windows follow the main LED: they go before it.
    FSideWindows->CloseAll();
    qDeleteAll(findChildren<TUniChartForm *>(Qt::FindDirectChildrenOnly));
    SaveFormPlacement(this, TPlacementPart::Position | TPlacementPart::Size);
    // The controls go first: they follow the main LED and call back into the
    // window while they are torn down.
    frmCurrent->OnChange = nullptr;
    frmTemp->OnChange = nullptr;
    LedIcon->SetLED(nullptr);
    delete takeCentralWidget();
    FMainLED.reset();
    if (QuarvelForm == this)
        QuarvelForm = nullptr;
}

// ---- Construction ---------------------------------------------------------------

void TQuarvelForm::CreateComponents()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    // A fixed border: the window is as big as its content, and grows by the
    // fast-search box while that is shown.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    FCanvas = new QWidget(central);
    FCanvas->setFixedSize(CanvasWidth, CanvasHeight);
    FCanvas->installEventFilter(this);
    column->addWidget(FCanvas);

    lblMainResult = new QLabel(FCanvas);
    lblMainResult->setGeometry(MainResultRect);
    lblMainResult->setAlignment(Qt::AlignCenter);
    QFont resultFont = lblMainResult->font();
    resultFont.setBold(true);
    resultFont.setPointSizeF(resultFont.pointSizeF() * 1.6);
    lblMainResult->setFont(resultFont);
    lblMainResult->setToolTip(QCoreApplication::translate("QVMainFormV2", "Световой поток"));

    lblSecondResult = new QLabel(FCanvas);
    lblSecondResult->setGeometry(SecondResultRect);
    lblSecondResult->setAlignment(Qt::AlignCenter);
    lblSecondResult->setToolTip(QCoreApplication::translate("QVMainFormV2", "Потребляемая мощность и эффективность (если применимо)"));

    AutoUpdateBtn = new TSpeedButton(FCanvas);
    AutoUpdateBtn->setGeometry(AutoUpdateRect);
    AutoUpdateBtn->setIcon(ProgramIcon());
    AutoUpdateBtn->setToolTip(QCoreApplication::translate("QVMainFormV2", "Обновить..."));
    AutoUpdateBtn->hide();

    LedFamilyLabel = new TClickLabel(QCoreApplication::translate("QVMainFormV2", "Выбор светодиода"), FCanvas);
    LedFamilyLabel->SetLinkStyle();
    LedFamilyLabel->setToolTip(QCoreApplication::translate("QVMainFormV2", "Выбрать тип светодиода"));
    connect(LedFamilyLabel, &TClickLabel::clicked, this, &TQuarvelForm::ChooseLEDClick);

    LedBinLabel = new TClickLabel(QCoreApplication::translate("QVMainFormV2", "Выбор яркостного бина"), FCanvas);
    LedBinLabel->SetLinkStyle();
    LedBinLabel->setToolTip(QCoreApplication::translate("QVMainFormV2", "Выбрать яркостный бин"));
    connect(LedBinLabel, &TClickLabel::clicked, this, &TQuarvelForm::LedBinLabelClick);

    LedBinCombo = new TDropDownList(FCanvas);
    LedBinCombo->setGeometry(BinComboRect);
    LedBinCombo->setToolTip(QCoreApplication::translate("QVMainFormV2", "Выбор яркостного бина"));
    LedBinCombo->hide();
    connect(LedBinCombo, &TDropDownList::dropDown, this, &TQuarvelForm::LedBinComboDropDown);
    connect(LedBinCombo, &TDropDownList::closeUp, this, &TQuarvelForm::LedBinComboCloseUp);

    frmCurrent = new TfrmValue(FCanvas);
    frmCurrent->move(CurrentFramePos);
    frmCurrent->setToolTip(QCoreApplication::translate("QVMainFormV2", "Ток"));
    frmCurrent->SetIcon(TValueIcon::Current);

    btnCalcIbyU = new TSpeedButton(FCanvas);
    btnCalcIbyU->setGeometry(CalcIbyURect);
    btnCalcIbyU->setText(QStringLiteral("=f(U)"));
    btnCalcIbyU->setToolTip(QCoreApplication::translate("QVMainFormV2", "Задать ток как функцию от падения напряжения"));
    btnCalcIbyU->OnClickList.AddHandler(this, 0, { this, &TQuarvelForm::btnCalcIbyUClick });

    cbUseTemp = new QCheckBox(FCanvas);
    cbUseTemp->move(UseTempPos);
    cbUseTemp->adjustSize();
    cbUseTemp->setToolTip(QCoreApplication::translate("QVMainFormV2", "Использовать температурные поправки при расчете"));
    connect(cbUseTemp, &QCheckBox::clicked, this, &TQuarvelForm::cbUseTempClick);

    frmTemp = new TfrmValue(FCanvas);
    frmTemp->move(TempFramePos);
    frmTemp->setToolTip(QCoreApplication::translate("QVMainFormV2", "Температура"));
    frmTemp->SetIcon(TValueIcon::Temperature);

    TagsPanel = new QFrame(central);
    TagsPanel->setFixedSize(CanvasWidth, TagsPanelHeight);
    TagsPanel->setFrameShape(QFrame::NoFrame);
    TagsPanel->installEventFilter(this);
    auto *tagsRow = new QHBoxLayout(TagsPanel);
    tagsRow->setContentsMargins(3, 0, 0, 0);
    tagsRow->setSpacing(0);
    FastSearchPrompt = new TClickLabel(QStringLiteral(">"), TagsPanel);
    FastSearchPrompt->setToolTip(QCoreApplication::translate("QVMainFormV2", "Показать быстрый поиск"));
    FastSearchPrompt->setCursor(Qt::PointingHandCursor);
    connect(FastSearchPrompt, &TClickLabel::clicked, this, &TQuarvelForm::ToggleFastSearch);
    tagsRow->addWidget(FastSearchPrompt);
    tagsRow->addStretch(1);
    column->addWidget(TagsPanel);

    editFastSearch = new QLineEdit(central);
    editFastSearch->setFixedWidth(CanvasWidth);
    editFastSearch->setToolTip(QCoreApplication::translate("QVMainFormV2", "Быстрый поиск"));
    editFastSearch->setAutoFillBackground(true);
    editFastSearch->installEventFilter(this);
    editFastSearch->hide();
    connect(editFastSearch, &QLineEdit::textEdited, this, &TQuarvelForm::FastSearchTextChanged);
    column->addWidget(editFastSearch);

    // The previous and next buttons, narrow, at the window's sides beside the picture.
    PrevLEDBtn = new TSpeedButton(FCanvas);
    PrevLEDBtn->setGeometry(PrevButtonRect);
    PrevLEDBtn->setIcon(FImages->Icon(miPrevious));
    PrevLEDBtn->setIconSize(FImages->Size());
    PrevLEDBtn->setEnabled(false);
    PrevLEDBtn->OnClickList.AddHandler(this, 0, { this, &TQuarvelForm::PrevLEDBtnClick });
    NextLEDBtn = new TSpeedButton(FCanvas);
    NextLEDBtn->setGeometry(NextButtonRect);
    NextLEDBtn->setIcon(FImages->Icon(miNext));
    NextLEDBtn->setIconSize(FImages->Size());
    NextLEDBtn->setEnabled(false);
    NextLEDBtn->OnClickList.AddHandler(this, 0, { this, &TQuarvelForm::NextLEDBtnClick });
}

void TQuarvelForm::CreateMenu()
{
    QMenuBar *bar = menuBar();
    mnuGraphs = bar->addMenu(QCoreApplication::translate("QVMainFormV2", "Графики"));
    mnuSelectedLedGraphs = mnuGraphs->addAction(QCoreApplication::translate("QVMainFormV2", "Для выбранного диода"));
    mnuComparisonGraphs = mnuGraphs->addAction(QCoreApplication::translate("QVMainFormV2", "Сравнительный"));
    miRatings = mnuGraphs->addMenu(QCoreApplication::translate("QVMainFormV2", "Рейтинги"));

    // The rating items are kept in a menu of their own and moved under "Рейтинги".
    PopupRatings = new QMenu(this);
    miByFlux = PopupRatings->addAction(QCoreApplication::translate("QVMainFormV2", "Рейтинг по световому потоку"));
    miFluxVSPower = PopupRatings->addAction(QCoreApplication::translate("QVMainFormV2", "Световой поток и мощность"));
    miByEff = PopupRatings->addAction(QCoreApplication::translate("QVMainFormV2", "Эффективность на максимуме"));

    mnuExtra = bar->addMenu(QCoreApplication::translate("QVMainFormV2", "Функции"));
    mnuSummator = mnuExtra->addAction(QCoreApplication::translate("QVMainFormV2", "Сумматор"));
    mnuLedSummary = mnuExtra->addAction(QCoreApplication::translate("QVMainFormV2", "Сводка по диоду"));
    mnuLEDCheck = mnuExtra->addAction(QCoreApplication::translate("QVMainFormV2", "Контроль характеристик СИД"));
    mnuLedList = mnuExtra->addAction(QCoreApplication::translate("QVMainFormV2", "Список светодиодов"));
    mnuIAmDatasheet = mnuExtra->addAction(QCoreApplication::translate("QVMainFormV2", "\"Сам себе даташит\""));
    mnuSplineEditor = mnuExtra->addAction(QCoreApplication::translate("QVMainFormV2", "Редактор кривых"));
    mnuLuminaire = mnuExtra->addAction(QCoreApplication::translate("QVMainFormV2", "Расчёт светильника"));

    mnuSoftware = bar->addMenu(QCoreApplication::translate("QVMainFormV2", "Программа"));
    mnuSettings = mnuSoftware->addAction(QCoreApplication::translate("QVMainFormV2", "Настройки"));
    mnuUpdate = mnuSoftware->addAction(QCoreApplication::translate("QVMainFormV2", "Обновить..."));
    mnuAbout = mnuSoftware->addAction(QCoreApplication::translate("QVMainFormV2", "О программе..."));

    // The items of windows that do not exist in this build stay inert.
    connect(mnuSettings, &QAction::triggered, this, [this] {
        if (auto *form = FSideWindows->Window<QDialog>(QStringLiteral("SettingsForm")))
            form->exec();
        FCanvas->update();
    });
    connect(mnuAbout, &QAction::triggered, this, [this] {
        if (auto *box = FSideWindows->Window<QDialog>(QStringLiteral("AboutBox")))
            box->exec();
    });
    // A new datasheet window each time, freed when it closes.
    connect(mnuIAmDatasheet, &QAction::triggered, this, [this] {
        auto *form = new TIKnowBetterThanDatasheet(this);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->ShowDatasheet(*FMainLED);
    });
    connect(mnuSummator, &QAction::triggered, this, [this] { ShowSummator(*this, *FMainLED); });
    connect(mnuLedSummary, &QAction::triggered, this, [this] { ShowSummary(*this, *FMainLED); });
    connect(mnuLEDCheck, &QAction::triggered, this, [this] { ShowLEDCheck(*this, *FMainLED); });
    connect(
        mnuSelectedLedGraphs, &QAction::triggered, this, [this] { FSideWindows->Show(QStringLiteral("FormGraphs")); });
    connect(mnuComparisonGraphs, &QAction::triggered, this, [this] { FSideWindows->Show(QStringLiteral("Graphs")); });
    connect(miByFlux, &QAction::triggered, this, [this] { OpenRating(new TFluxRatingChartForm(this)); });
    connect(miFluxVSPower, &QAction::triggered, this, [this] { OpenRating(new TFluxVsPowerChartForm(this)); });
    connect(miByEff, &QAction::triggered, this, [this] { OpenRating(new TEffRatingChartForm(this)); });
    connect(mnuLedList, &QAction::triggered, this, [this] { FSideWindows->Show(QStringLiteral("LedChartForm")); });
    // A new curve editor each time; closed with "Закрыть", the LED takes up
    // the curve files the editor may have written.
    connect(mnuSplineEditor, &QAction::triggered, this, [this] {
        TSplineEditorForm editor(this);
        if (editor.exec() != QDialog::Accepted)
            return;
        try {
            FMainLED->Reload();
        } catch (const Exception &error) {
            ShowUserMessage(error.Message());
        }
    });
    connect(mnuLuminaire, &QAction::triggered, this, [this] { FSideWindows->Show(QStringLiteral("LuminaireForm")); });
}

void TQuarvelForm::OpenRating(TUniChartForm *form)
{
    // Every request opens a window of its own, owned here and freed when closed.
    form->Watermark = &TQuarvelForm::DrawWatermark;
    form->PickLED = [this](const TLEDState &state) { SelectLED(state.Name, state.BinName); };
    form->Bind(*FMainLED, [this]() -> std::optional<double> {
        return InputsReady() ? std::optional<double>(CurrentValue()) : std::nullopt;
    });
    form->show();
    form->raise();
    form->activateWindow();
}

void TQuarvelForm::FormCreate()
{
    // The main LED exists even without a data file: the window then asks for
    // one and blocks what needs it. A data file that exists but cannot be read
    // is worth telling about.
    FMainLED = std::make_unique<TAppLED>(QString(), TLED::TDataFile::Optional);
    if (DataFileDamaged(FMainLED->OpenError()))
        ShowUserMessage(QCoreApplication::translate("QVMainFormV2", "Ошибка чтения файла данных: ") + FMainLED->OpenError());
    // The personal LED list; an older list file is imported once.
    if (MyApp && MyApp->Files) {
        const QString note = OpenMyLedsList(MyApp->Files->ExeOrDocumentsFile(QStringLiteral("Quarvel_MyLedsV2.dat")),
            MyApp->Files->ExeOrDocumentsFile(QStringLiteral("Quarvel_MyLeds.ini")));
        if (!note.isEmpty())
            ShowUserMessage(note);
    }

    frmCurrent->SetUnits(QStringLiteral("mA"));
    frmTemp->SetUnits(QStringLiteral("°C"));
    for (TfrmValue *frame : { frmCurrent, frmTemp }) {
        frame->OnChange = [this](TfrmValue &) { Recalculate(); };
        frame->OnKey = [this](TfrmValue &, const QString &key) { ShowFastSearch(key); };
    }
    frmTemp->SetStep(5);
    RefreshAfterLEDChange();
    Recalculate();

    frmTemp->SetInputOn(cbUseTemp->isChecked());
    for (QAction *item : PopupRatings->actions()) {
        PopupRatings->removeAction(item);
        miRatings->addAction(item);
    }

    if (Platform::IsDebuggerPresent())
        CheckRawCurveFiles();

    LedIcon = new TLedIconControl(FCanvas);
    LedIcon->move((CanvasWidth - TLedIconControl::DefaultSize) / 2, PictureTop);
    LedIcon->SetLED(FMainLED.get());
    LedIcon->setCursor(Qt::PointingHandCursor);
    LedIcon->installEventFilter(this);

    RegisterSideWindows();
    // The settings window is made when first opened; until then the window
    // reads the options it paints by itself.
    if (MyApp && MyApp->Settings) {
        FLines = MyApp->Settings->ReadBool("Visual", "Lines", true);
        FParams = MyApp->Settings->ReadBool("Visual", "Params", true);
    }
    RestoreWorkingPoint();
}

// ---- Operations -----------------------------------------------------------------

void TQuarvelForm::SelectLED(const QString &name, const QString &binName)
{
    Guarded([&] {
        FMainLED->SetFamily(name);
        RefreshAfterLEDChange();
        FMainLED->SetBin(binName.isEmpty() ? FMainLED->HighestKnownBin() : binName);
        // The bin just chosen is the one to keep, not the one shown before.
        SetBinLabel(FMainLED->BinName());
        RefreshAfterLEDChange();
    });
}

double TQuarvelForm::CurrentValue() const
{
    return frmCurrent->Value();
}

double TQuarvelForm::TempValue() const
{
    return frmTemp->Value();
}

TMainInputs TQuarvelForm::Inputs() const
{
    TMainInputs inputs;
    inputs.CurrentShown = frmCurrent->isVisibleTo(FCanvas);
    inputs.CurrentValid = frmCurrent->HasValue();
    inputs.Current = inputs.CurrentValid ? frmCurrent->Value() : 0;
    inputs.UseTempChecked = cbUseTemp->isChecked();
    inputs.TempShown = frmTemp->isVisibleTo(FCanvas);
    inputs.TempValid = frmTemp->HasValue();
    inputs.Temp = inputs.TempValid ? frmTemp->Value() : 0;
    return inputs;
}

bool TQuarvelForm::InputsReady() const
{
    return ::InputsReady(Inputs());
}

bool TQuarvelForm::TempInUse() const
{
    return ::TempInUse(Inputs());
}

double TQuarvelForm::FluxNow()
{
    return ::FluxNow(*FMainLED, Inputs());
}

double TQuarvelForm::PowerNow()
{
    return ::PowerNow(*FMainLED, Inputs());
}

void TQuarvelForm::ShowUpdateButton(bool show)
{
    AutoUpdateBtn->setVisible(show);
}

void TQuarvelForm::DrawWatermark(QPainter &canvas, const QRect &area)
{
    ::DrawWatermark(canvas, area);
}

bool TQuarvelForm::FastSearchShown() const
{
    return editFastSearch->isVisibleTo(centralWidget());
}

TWarningChoice TQuarvelForm::CurrentWarning() const
{
    return ChooseWarning(WarningState(*frmCurrent, FCanvas), WarningState(*frmTemp, FCanvas), cbUseTemp->isChecked());
}

// ---- Refreshing -----------------------------------------------------------------

void TQuarvelForm::RefreshAfterLEDChange()
{
    TAppLED &led = *FMainLED;
    const bool found = led.Data() != nullptr;
    if (found) {
        const QString fullName = led.FullName();
        LedFamilyLabel->setText(LedFamilyLabel->fontMetrics().elidedText(fullName, Qt::ElideRight, LabelMaxWidth));
        LedFamilyLabel->setToolTip(fullName == LedFamilyLabel->text()
                ? QCoreApplication::translate("QVMainFormV2", "Выбрать тип светодиода")
                : fullName + QCoreApplication::translate("QVMainFormV2", "\nВыбрать тип светодиода"));
        QStringList bins;
        led.GetBins(bins);
        if (!FShownBin.isEmpty() && bins.contains(FShownBin, Qt::CaseInsensitive))
            led.SetBin(FShownBin);
        else
            FShownBin.clear();
    } else {
        LedFamilyLabel->setText(QCoreApplication::translate("QVMainFormV2", "Выбор светодиода"));
        LedFamilyLabel->setToolTip(QCoreApplication::translate("QVMainFormV2", "Выбрать тип светодиода"));
    }
    LedFamilyLabel->adjustSize();
    LedFamilyLabel->move((CanvasWidth - LedFamilyLabel->width()) / 2, FamilyLabelTop);
    LedBinLabel->setVisible(found);
    RefreshAfterBinChange(); // the menu state too

    frmTemp->SetDisabledText(led.BinningTemp());
    const QString name = led.Name();
    PrevLEDBtn->setEnabled(GlobalLibrary && found && !GlobalLibrary->PrevLEDName(name).isEmpty());
    NextLEDBtn->setEnabled(GlobalLibrary && found && !GlobalLibrary->NextLEDName(name).isEmpty());
    RefreshTags();
}

void TQuarvelForm::SetBinLabel(const QString &binName)
{
    FShownBin = binName;
    // A found LED without a bin keeps a caption to click on.
    LedBinLabel->setText(binName.isEmpty() ? QCoreApplication::translate("QVMainFormV2", "Выбор яркостного бина") : binName);
    LedBinLabel->adjustSize();
    LedBinLabel->move((CanvasWidth - LedBinLabel->width()) / 2, BinLabelTop);
    LedBinLabel->resize(LedBinLabel->width(), LabelHeight);
}

void TQuarvelForm::RefreshAfterBinChange()
{
    TAppLED &led = *FMainLED;
    SetBinLabel(led.BinName());
    {
        // Every change of a frame's range or text would recalculate and notify the
        // LED's followers; one recalculation at the end is enough.
        const QScopedValueRollback<bool> adjusting(FAdjustingInputs, true);
        const bool calculable = led.IsCalculable();
        const bool tempShown = calculable && led.HasTempCurve();
        frmCurrent->setVisible(calculable);
        frmTemp->setVisible(tempShown);
        cbUseTemp->setVisible(tempShown);
        // A check box the user cannot see must not keep every result blank. An
        // LED with a temperature curve keeps the user's choice even while it has
        // no bin yet: the refresh on the way to its bin would lose it.
        if (!led.HasTempCurve() && cbUseTemp->isChecked()) {
            cbUseTemp->setChecked(false);
            frmTemp->SetInputOn(false);
        }
        btnCalcIbyU->setVisible(calculable && led.HasIUCurve());

        frmCurrent->SetMin(led.MinCurrent());
        frmCurrent->SetMax(led.MaxCurrent());
        frmCurrent->SetStep(CurrentSliderStep(led.MaxCurrent()));
        frmTemp->SetMin(led.MinTemp());
        frmTemp->SetMax(led.MaxTemp());
        // Only an LED that computes has a nominal current: the "0" of the empty
        // range before the first LED would stay valid and show no result.
        if (calculable && !frmCurrent->HasValue())
            frmCurrent->SetValue(led.NominalCurrent());
        // A switched-off temperature shows the binning temperature; what counts is
        // the value the user gets back on switching it on.
        if (!(frmTemp->InputOn() ? frmTemp->HasValue() : SavedTextUsable(*frmTemp)))
            frmTemp->SetValue(led.NominalTemp());
    }
    Recalculate();
    UpdateMenuState();
}

void TQuarvelForm::UpdateMenuState()
{
    const TMainMenuState state = MainMenuState(GlobalLibrary != nullptr, FMainLED && FMainLED->Data());
    for (QAction *item : { mnuSelectedLedGraphs, mnuComparisonGraphs, mnuLedSummary, mnuLEDCheck, mnuSummator,
             mnuIAmDatasheet, mnuLuminaire })
        item->setEnabled(state.LedItems);
    miRatings->menuAction()->setEnabled(state.LibraryItems);
    mnuLedList->setEnabled(state.LibraryItems);
    LedFamilyLabel->setVisible(state.FamilyLabelVisible);
}

void TQuarvelForm::RefreshTags()
{
    // The previous LED's tags go with the gaps between them, or the gaps pile up
    // and push the row off the panel.
    auto *row = static_cast<QHBoxLayout *>(TagsPanel->layout());
    while (row->count() > FirstTagItem) {
        QLayoutItem *item = row->takeAt(FirstTagItem);
        delete item->widget();
        delete item;
    }
    const TLedData *data = FMainLED->Data();
    if (!data)
        return;
    for (const TLedTag &tag : data->Tags) {
        if (tag.Implied)
            continue;
        auto *control = new TQVTagControl(TagsPanel, tag.TagIndex);
        connect(control, &TQVTagControl::clicked, this, &TQuarvelForm::TagClick);
        row->addWidget(control, 0, Qt::AlignVCenter);
        row->addSpacing(1);
    }
}

void TQuarvelForm::Recalculate()
{
    if (!FMainLED || FAdjustingInputs)
        return;
    const TMainInputs inputs = Inputs();
    ApplyTemperature(*FMainLED, inputs);
    FMainLED->Changed();
    const TMainResults results = CalculateResults(*FMainLED, inputs);
    const QChar separator = frmCurrent->DecimalSeparator();
    lblMainResult->setText(FluxResultText(results.Flux, FMainLED->Units(), separator));
    lblSecondResult->setText(PowerResultText(results.Power, results.Flux, FMainLED->Units(), separator));
    FCanvas->update();
    if (FPointTimer)
        FPointTimer->start();
}

// ---- User actions ---------------------------------------------------------------

void TQuarvelForm::ChooseLEDClick()
{
    HideFastSearch();
    auto *selector = FSideWindows->Window<TLEDSelectorFormV2>(QStringLiteral("LEDSelectorFormV2"));
    if (selector && selector->PickLED(*FMainLED))
        SelectLED(selector->ChosenFamily, selector->ChosenBin);
}

void TQuarvelForm::PrevLEDBtnClick(TSpeedButton *)
{
    if (GlobalLibrary)
        SelectLED(GlobalLibrary->PrevLEDName(FMainLED->Name()), QString());
}

void TQuarvelForm::NextLEDBtnClick(TSpeedButton *)
{
    if (GlobalLibrary)
        SelectLED(GlobalLibrary->NextLEDName(FMainLED->Name()), QString());
}

void TQuarvelForm::LedBinLabelClick()
{
    const TLedData *data = FMainLED->Data();
    if (!data)
        return;
    // Given on first use: it makes the list build its popup, which start-up can do without.
    if (!qobject_cast<TBinItemDelegate *>(LedBinCombo->itemDelegate()))
        LedBinCombo->setItemDelegate(new TBinItemDelegate(LedBinCombo));
    LedBinCombo->clear();
    TBinInfo info;
    for (int i = 0; i < data->BinCount(); ++i) {
        const bool known = data->BinInfoAt(i, info);
        LedBinCombo->addItem(info.Name);
        LedBinCombo->setItemData(i, known, TBinItemDelegate::KnownRole);
    }
    LedBinCombo->show();
    LedBinCombo->showPopup();
}

void TQuarvelForm::LedBinComboDropDown()
{
    HideFastSearch();
    const int index = LedBinCombo->findText(FMainLED->BinName(), Qt::MatchFixedString);
    LedBinCombo->setCurrentIndex(index);
}

void TQuarvelForm::LedBinComboCloseUp()
{
    LedBinCombo->hide();
    const QString chosen = LedBinCombo->currentText();
    if (chosen.isEmpty())
        return;
    Guarded([&] {
        FMainLED->SetBin(chosen);
        RefreshAfterBinChange();
    });
}

void TQuarvelForm::cbUseTempClick()
{
    frmTemp->SetInputOn(cbUseTemp->isChecked());
    Recalculate();
}

void TQuarvelForm::btnCalcIbyUClick(TSpeedButton *)
{
    auto *form = FSideWindows->Window<TUToIForm>(QStringLiteral("UToIForm"));
    double current = frmCurrent->HasValue() ? frmCurrent->Value() : 0.0;
    if (form && form->Execute(*FMainLED, current))
        frmCurrent->SetValue(current);
}

void TQuarvelForm::TagClick(int tagIndex)
{
    if (auto *form = FSideWindows->Window<TLedChartForm>(QStringLiteral("LedChartForm")))
        form->TagClick(tagIndex);
}

// ---- Fast search ----------------------------------------------------------------

bool TQuarvelForm::ApplyFastSearch(const QString &text)
{
    TLedRecord record;
    try {
        TLED work(QString(), TLED::TDataFile::Optional);
        ParseLedLine(text, work, record);
    } catch (const Exception &e) {
        // The line names an LED whose data cannot be read. The user hears of it
        // as the arrows would tell, once per LED and error, not at every keystroke.
        DebugMessage(QStringLiteral("Fast search: ") + e.Message());
        const QString key = record.Ident + QLatin1Char('\n') + e.Message();
        if (!FReportedDataErrors.contains(key)) {
            FReportedDataErrors.insert(key);
            ShowUserMessage(e.Message());
        }
        return false;
    }
    if (!RecordFound(record))
        return false;

    const TLedData *before = FMainLED->Data();
    const bool bound = Guarded([&] {
        FMainLED->SetFamily(record.Ident);
        RefreshAfterLEDChange();
        if (record.BinGiven && !record.BinName.isEmpty()) {
            FMainLED->SetBin(record.BinName);
            RefreshAfterBinChange();
            if (record.CurrentGiven) {
                frmCurrent->SetValue(record.Current);
                if (record.TempGiven) {
                    frmTemp->SetValue(record.Temp);
                    cbUseTemp->setChecked(true);
                    frmTemp->SetInputOn(true);
                } else {
                    frmTemp->SetInputOn(true);
                    frmTemp->Clear();
                    cbUseTemp->setChecked(false);
                    frmTemp->SetInputOn(false);
                }
            }
        } else if (const TLedData *data = FMainLED->Data(); data && (data != before || FShownBin.isEmpty())) {
            // No usable bin in the line: the default bin, unless the LED already
            // shows a bin of its own. A name passes through others as it is typed
            // ("...-W" on the way to "...-WW"); none of them may leave it binless.
            FMainLED->SetBin(data->HighestKnownBinName());
            RefreshAfterBinChange();
        }
    });
    return !record.Error && bound;
}

void TQuarvelForm::FastSearchTextChanged(const QString &text)
{
    const bool complete = ApplyFastSearch(text) && InputsReady();
    QPalette palette = editFastSearch->palette();
    palette.setColor(QPalette::Base, complete ? AppliedColor : NotAppliedColor);
    editFastSearch->setPalette(palette);
}

void TQuarvelForm::ShowFastSearch(const QString &text)
{
    FastSearchPrompt->hide();
    editFastSearch->setPalette(QPalette());
    editFastSearch->show();
    editFastSearch->setFocus(Qt::OtherFocusReason);
    editFastSearch->setText(text);
    editFastSearch->end(false);
    if (!text.isEmpty())
        FastSearchTextChanged(text);
}

void TQuarvelForm::HideFastSearch()
{
    if (!FastSearchShown())
        return;
    const bool hadFocus = editFastSearch->hasFocus();
    editFastSearch->hide();
    FastSearchPrompt->show();
    if (hadFocus)
        FCanvas->setFocus(Qt::OtherFocusReason);
}

void TQuarvelForm::ToggleFastSearch()
{
    if (FastSearchShown())
        HideFastSearch();
    else
        ShowFastSearch(QString());
}

// ---- Events ---------------------------------------------------------------------

void TQuarvelForm::showEvent(QShowEvent *event)
{
    TResourceManagerMainForm::showEvent(event);
    if (FFirstShowDone)
        return;
    FFirstShowDone = true;
    // Asked once the window is on screen, so that the question has a window behind it.
    QTimer::singleShot(0, this, &TQuarvelForm::FormShow);
}

void TQuarvelForm::FormShow()
{
    if (!MyApp || !MyApp->Settings)
        return;
    TSettings &settings = *MyApp->Settings;
    if (settings.ReadBool("Misc", "FirstRun", true)) {
        const bool check
            = AskYesNo(QCoreApplication::translate("QVMainFormV2", "Проверка обновлений"), QCoreApplication::translate("QVMainFormV2", "Проверять обновления автоматически?"));
        settings.WriteBool("Misc", "UpdateAutoCheck", check);
        if (SettingsForm)
            SettingsForm->UpdateAutoCheck = check;
    }
    settings.WriteBool("Misc", "FirstRun", false);
    StartAutoUpdateCheck();
}

void TQuarvelForm::changeEvent(QEvent *event)
{
    TResourceManagerMainForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TQuarvelForm::FormActivate()
{
    // The question's own box takes the activation away and gives it back: that
    // is no new activation, or the question would never end.
    if (FAskingForData)
        return;
    if (FSkipActivation)
        FSkipActivation = false;
    else if (!GlobalLibrary)
        AskForDataFile();

    if (!FFirstActivationDone) {
        FFirstActivationDone = true;
        if (RestoreWindowPos())
            RestoreFormPosition(this);
    }
    if (FReopenSideWindows) {
        FReopenSideWindows = false;
        if (RestoreWindowPos())
            ReopenSideWindows();
    }
}

void TQuarvelForm::AskForDataFile()
{
    FAskingForData = true;
    const bool update
        = AskYesNo(QCoreApplication::translate("QVMainFormV2", "Запрос"), DataFileQuestion(DataFileDamaged(FMainLED->OpenError())));
    FAskingForData = false;
    FSkipActivation = !isActiveWindow();
    if (update)
        OpenUpdater();
}

bool TQuarvelForm::Guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const Exception &e) {
        ShowUserMessage(e.Message());
    }
    return false;
}

bool TQuarvelForm::RestoreWindowPos() const
{
    if (SettingsForm)
        return SettingsForm->RestoreWindowPos;
    return MyApp && MyApp->Settings && MyApp->Settings->ReadBool("Misc", "RestoreWindowPos", false);
}

void TQuarvelForm::ReopenSideWindows()
{
    FSideWindows->ReopenAtStart();
}

void TQuarvelForm::SaveSideWindowsState()
{
    FSideWindows->SaveVisible();
}

void TQuarvelForm::RegisterSideWindows()
{
    // One entry per window: the name its placement is kept under, how it is
    // made, what is restored, and whether it reopens at start. The settings
    // window keeps its own placement; the about box keeps none.
    FSideWindows->Register({ QStringLiteral("SettingsForm"),
        [](QWidget *owner) {
            QWidget *form = MakeSharedWindow(SettingsForm, owner);
            SettingsForm->SetManualUpdateCheck(&OpenUpdater);
            return form;
        },
        TSidePlacement::Own });
    FSideWindows->Register({ QStringLiteral("AboutBox"), [](QWidget *owner) { return MakeSharedWindow(AboutBox, owner); },
        TSidePlacement::Own });
    FSideWindows->Register({ QStringLiteral("UToIForm"), [](QWidget *owner) { return new TUToIForm(owner); },
        TSidePlacement::PositionAndSize });
    // Registered in the order the windows reopen at start: summator, graphs, summary.
    FSideWindows->Register(
        { QStringLiteral("FormSummator"), [this](QWidget *owner) { return new TFormSummator(*this, *FMainLED, owner); },
            TSidePlacement::PositionAndSize, true });
    // The chart windows follow the main LED from the moment they are made.
    FSideWindows->Register({ QStringLiteral("FormGraphs"),
        [this](QWidget *owner) {
            auto *form = new TFormGraphs(owner);
            form->Watermark = &TQuarvelForm::DrawWatermark;
            form->Bind(FMainLED.get(), [this] {
                return TGraphInputs { InputsReady(), TempInUse(), TempValue(), CurrentValue() };
            });
            return form;
        },
        TSidePlacement::PositionAndSize, true });
    FSideWindows->Register({ QStringLiteral("LEDSummary"),
        [this](QWidget *owner) { return new TLEDSummary(*FMainLED, owner); }, TSidePlacement::Position, true });
    FSideWindows->Register({ QStringLiteral("LEDCheck"),
        [this](QWidget *owner) { return new TLEDCheck(*FMainLED, owner); }, TSidePlacement::Position });
    FSideWindows->Register({ QStringLiteral("LEDSelectorFormV2"),
        [](QWidget *owner) { return MakeSharedWindow(LEDSelectorFormV2, owner); }, TSidePlacement::PositionAndSize });
    FSideWindows->Register({ QStringLiteral("Graphs"),
        [this](QWidget *owner) {
            auto *form = new TGraphs(owner);
            form->Watermark = &TQuarvelForm::DrawWatermark;
            form->AddDialog = [this] { return FSideWindows->Window<TAddToGraphs>(QStringLiteral("AddToGraphs")); };
            form->Bind(FMainLED.get());
            return form;
        },
        TSidePlacement::PositionAndSize });
    FSideWindows->Register({ QStringLiteral("AddToGraphs"), [](QWidget *owner) { return new TAddToGraphs(owner); },
        TSidePlacement::Position });
    FSideWindows->Register({ QStringLiteral("LedChartForm"),
        [this](QWidget *owner) {
            auto *form = new TLedChartForm(owner);
            form->SelectLED = [this](const QString &ident) { SelectLED(ident, QString()); };
            return form;
        },
        TSidePlacement::PositionAndSize });
    FSideWindows->Register({ QStringLiteral("LuminaireForm"),
        [this](QWidget *owner) { return new TLuminaireForm(*this, *FMainLED, owner); },
        TSidePlacement::PositionAndSize });
}

TWorkingPoint TQuarvelForm::ShownWorkingPoint() const
{
    TWorkingPoint point;
    if (!FMainLED->Data())
        return point;
    point.LED = FMainLED->Name();
    point.Bin = FMainLED->BinName();
    if (frmCurrent->HasValue())
        point.Current = frmCurrent->Value();
    // A switched-off temperature keeps the user's value for switching on again.
    if (frmTemp->InputOn())
        point.Temp = frmTemp->HasValue() ? std::optional<double>(frmTemp->Value()) : std::nullopt;
    else
        point.Temp = ReadValueText(frmTemp->SavedText(), frmTemp->DecimalSeparator());
    point.UseTemp = cbUseTemp->isChecked();
    return point;
}

void TQuarvelForm::RestoreWorkingPoint()
{
    const std::optional<TWorkingPoint> point = TLastWorkingPoint::Read(MyApp ? MyApp->Settings.get() : nullptr);
    const TLedData *data = point && GlobalLibrary ? GlobalLibrary->FindLED(point->LED) : nullptr;
    // An LED gone from the data file leaves the start as it would be without one.
    if (data) {
        // The selector's way: the LED and its bin, then the inputs as typed and
        // the check box as clicked, so that every follower sees each step.
        SelectLED(point->LED, RestoredBin(*point, *data));
        if (frmCurrent->isVisibleTo(FCanvas)) {
            if (const auto current
                = RestoredValue(point->Current, frmCurrent->Min(), frmCurrent->Max(), frmCurrent->Tolerance()))
                frmCurrent->SetValue(*current);
        }
        if (cbUseTemp->isVisibleTo(FCanvas)) {
            if (const auto temp = RestoredValue(point->Temp, frmTemp->Min(), frmTemp->Max(), frmTemp->Tolerance()))
                frmTemp->SetValue(*temp);
            if (point->UseTemp != cbUseTemp->isChecked())
                cbUseTemp->click();
        }
    }
    FLastPoint.SetBaseline(ShownWorkingPoint());
    FPointTimer = new QTimer(this);
    FPointTimer->setSingleShot(true);
    FPointTimer->setInterval(0);
    connect(FPointTimer, &QTimer::timeout, this, &TQuarvelForm::RememberWorkingPoint);
}

void TQuarvelForm::RememberWorkingPoint()
{
    if (!FPointTimer)
        return;
    FPointTimer->stop();
    FLastPoint.Remember(MyApp ? MyApp->Settings.get() : nullptr, ShownWorkingPoint());
}

void TQuarvelForm::closeEvent(QCloseEvent *event)
{
    TResourceManagerMainForm::closeEvent(event);
    if (event->isAccepted())
        SaveSideWindowsState();
}

void TQuarvelForm::keyPressEvent(QKeyEvent *event)
{
    if (OpensFastSearch(event->text())
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        ShowFastSearch(event->text());
        return;
    }
    TResourceManagerMainForm::keyPressEvent(event);
}

bool TQuarvelForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FCanvas) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(FCanvas);
            FormPaint(painter);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            HideFastSearch();
    } else if (watched == LedIcon) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            ChooseLEDClick();
    } else if (watched == TagsPanel) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            ToggleFastSearch();
    } else if (watched == editFastSearch) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FastSearchTextChanged(editFastSearch->text());
                HideFastSearch();
                return true;
            }
            if (key == Qt::Key_Escape) {
                HideFastSearch();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the box hides it; the window losing the focus as a whole does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, this, &TQuarvelForm::HideFastSearch);
        }
    }
    return TResourceManagerMainForm::eventFilter(watched, event);
}

// ---- Painting -------------------------------------------------------------------

void TQuarvelForm::FormPaint(QPainter &painter)
{
    PaintLabelIcon(painter, LedFamilyLabel, miLED);
    PaintLabelIcon(painter, LedBinLabel, miBin);

    const bool lines = SettingsForm ? SettingsForm->Lines : FLines;
    const bool params = SettingsForm ? SettingsForm->Params : FParams;
    if (lines || params) {
        PaintGuide(painter, frmCurrent, true, lines, params);
        if (cbUseTemp->isChecked() && cbUseTemp->isVisibleTo(FCanvas))
            PaintGuide(painter, frmTemp, false, lines, params);
    }

    frmCurrent->DrawIcon(painter);
    frmTemp->DrawIcon(painter);

    const TWarningChoice warning = CurrentWarning();
    if (warning.Image >= 0) {
        const TfrmValue *input = warning.TempSide ? frmTemp : frmCurrent;
        const QRect frame = input->geometry();
        const int x
            = warning.TempSide ? frame.right() + 1 + WarningGap : frame.left() - WarningGap - FWarnings->Width();
        // Centred on the edit, as the input's own icon is.
        int y = input->IconRect().center().y() - FWarnings->Height() / 2;
        if (warning.Image == wiTempAbove)
            y -= TooHotLift;
        FWarnings->Draw(painter, x, y, warning.Image);
    }
}

void TQuarvelForm::PaintLabelIcon(QPainter &painter, const QLabel *label, int icon) const
{
    if (!label->isVisibleTo(FCanvas) || label->text().isEmpty())
        return;
    const int x = label->x() - 2 - FImages->Width();
    const int y = label->y() + (label->height() - FImages->Height()) / 2;
    FImages->Draw(painter, x, y, icon);
}

void TQuarvelForm::PaintGuide(QPainter &painter, const TfrmValue *input, bool leftSide, bool lines, bool params) const
{
    if (!input->isVisibleTo(FCanvas) || !input->HasValue())
        return;
    // The current's line starts at its icon, the outer edge of what the input shows.
    const QRect icon = input->IconRect();
    const QRect frame = input->geometry();
    const QRect from(icon.left(), icon.top(), frame.right() - icon.left() + 1, icon.height());
    const TGuideLine line = GuideLine(from, LedIcon->geometry(), FCanvas->width(), leftSide);
    painter.save();
    if (lines) {
        painter.setPen(QPen(GuideColor, 1));
        painter.drawPolyline(line.Path.constData(), int(line.Path.size()));
    }
    if (params) {
        const QString text = input->editValue->text() + input->Units();
        const int width = painter.fontMetrics().horizontalAdvance(text);
        const int x = line.TextRightAligned ? line.TextAnchor.x() - width : line.TextAnchor.x();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPoint(x, line.TextAnchor.y() - painter.fontMetrics().descent()), text);
    }
    painter.restore();
}
