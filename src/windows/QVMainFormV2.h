#pragma once

// The main calculator window: the user picks an LED and a bin, enters a current
// and optionally a temperature, and reads the flux, the power and the
// efficacy. It owns the process's main LED, which the other windows follow,
// and is the hub from which every other window is opened.

#include "app/ResMgrMainForm.h"
#include "windows/LastWorkingPoint.h"
#include "windows/MainFormModel.h"

#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QTimer;
class TAppLED;
class TClickLabel;
class TDropDownList;
class TImageList;
class TLedIconControl;
class TSideWindows;
class TSpeedButton;
class TUniChartForm;
class TfrmValue;

class TQuarvelForm : public TResourceManagerMainForm
{
    Q_OBJECT
public:
    explicit TQuarvelForm(QWidget *parent = nullptr);
    ~TQuarvelForm() override;

    // ---- Operations the other windows call ----
    TAppLED &MainLED() const { return *FMainLED; }
    // Binds the main LED to the named LED and the bin (its highest known bin
    // when empty), refreshing the window after each step.
    void SelectLED(const QString &name, const QString &binName);
    double CurrentValue() const;
    double TempValue() const;
    bool InputsReady() const;
    bool TempInUse() const;
    double FluxNow();
    double PowerNow();
    void ShowUpdateButton(bool show);
    // The watermark in the bottom-left corner of another window's area.
    static void DrawWatermark(QPainter &canvas, const QRect &area);

    // Asks a yes/no question; the default shows a message box. Tests answer it.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;

    // The windows this one opens, each made when first asked for.
    TSideWindows &SideWindows() const { return *FSideWindows; }

    // The area the window draws on (guide lines, icons, pictograms).
    QWidget *Canvas() const { return FCanvas; }
    bool FastSearchShown() const;
    // The warning pictogram drawn now (-1: none) and where.
    TWarningChoice CurrentWarning() const;

    // ---- Components ----
    QLabel *lblMainResult = nullptr;
    QLabel *lblSecondResult = nullptr;
    TClickLabel *LedFamilyLabel = nullptr;
    TClickLabel *LedBinLabel = nullptr;
    TDropDownList *LedBinCombo = nullptr;
    TfrmValue *frmCurrent = nullptr;
    TSpeedButton *btnCalcIbyU = nullptr;
    QCheckBox *cbUseTemp = nullptr;
    TfrmValue *frmTemp = nullptr;
    QFrame *TagsPanel = nullptr;
    TClickLabel *FastSearchPrompt = nullptr;
    QLineEdit *editFastSearch = nullptr;
    TSpeedButton *AutoUpdateBtn = nullptr;
    TSpeedButton *PrevLEDBtn = nullptr;
    TSpeedButton *NextLEDBtn = nullptr;
    TLedIconControl *LedIcon = nullptr;

    QMenu *mnuGraphs = nullptr;
    QAction *mnuSelectedLedGraphs = nullptr;
    QAction *mnuComparisonGraphs = nullptr;
    QMenu *miRatings = nullptr;
    QMenu *PopupRatings = nullptr;
    QAction *miByFlux = nullptr;
    QAction *miFluxVSPower = nullptr;
    QAction *miByEff = nullptr;
    QMenu *mnuExtra = nullptr;
    QAction *mnuSummator = nullptr;
    QAction *mnuLedSummary = nullptr;
    QAction *mnuLEDCheck = nullptr;
    QAction *mnuLedList = nullptr;
    QAction *mnuIAmDatasheet = nullptr;
    QAction *mnuSplineEditor = nullptr;
    QAction *mnuLuminaire = nullptr;
    QMenu *mnuSoftware = nullptr;
    QAction *mnuSettings = nullptr;
    QAction *mnuUpdate = nullptr;
    QAction *mnuAbout = nullptr;

    // ---- Event handlers, public so that tests drive them as a user would ----
    void ChooseLEDClick();
    void PrevLEDBtnClick(TSpeedButton *sender);
    void NextLEDBtnClick(TSpeedButton *sender);
    void LedBinLabelClick();
    void cbUseTempClick();
    void btnCalcIbyUClick(TSpeedButton *sender);
    // Applies a quick-entry line; true when it was used completely.
    bool ApplyFastSearch(const QString &text);
    void ShowFastSearch(const QString &text);
    void HideFastSearch();
    void ToggleFastSearch();
    void TagClick(int tagIndex);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateComponents();
    void CreateMenu();
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormPaint(QPainter &painter);
    void PaintLabelIcon(QPainter &painter, const QLabel *label, int icon) const;
    void PaintGuide(QPainter &painter, const TfrmValue *input, bool leftSide, bool lines, bool params) const;

    void RefreshAfterLEDChange();
    void RefreshAfterBinChange();
    void UpdateMenuState();
    void RefreshTags();
    void Recalculate();
    TMainInputs Inputs() const;
    void SetBinLabel(const QString &binName);

    void LedBinComboDropDown();
    void LedBinComboCloseUp();
    void FastSearchTextChanged(const QString &text);
    void SaveSideWindowsState();
    void ReopenSideWindows();
    void RegisterSideWindows();
    void OpenRating(TUniChartForm *form);
    // The last run's working point, applied as the user's own choices would be.
    void RestoreWorkingPoint();
    TWorkingPoint ShownWorkingPoint() const;
    void RememberWorkingPoint();
    bool RestoreWindowPos() const;
    // Runs an action that may raise, showing the error to the user; false when it raised.
    bool Guarded(const std::function<void()> &action);
    void AskForDataFile();

    std::unique_ptr<TAppLED> FMainLED;
    std::unique_ptr<TImageList> FImages;
    std::unique_ptr<TImageList> FWarnings;
    std::unique_ptr<TSideWindows> FSideWindows;
    TLastWorkingPoint FLastPoint;
    // Stores the working point once the change that set it is over; made once
    // the start has restored the last one.
    QTimer *FPointTimer = nullptr;
    // "Visual"/"Lines" and "Params" as read at start, while no settings window exists.
    bool FLines = true;
    bool FParams = true;
    QWidget *FCanvas = nullptr;
    QString FShownBin; // the bin LedBinLabel shows; empty for none
    QSet<QString> FReportedDataErrors; // the LED and error pairs the fast search has shown
    bool FFirstActivationDone = false;
    bool FReopenSideWindows = true;
    bool FFirstShowDone = false;
    bool FAskingForData = false;
    bool FSkipActivation = false;
    bool FAdjustingInputs = false; // the refresh sets the inputs; it recalculates once
};

// The main window, created first by the main block; null before and after.
extern TQuarvelForm *QuarvelForm;
