/*
 * A dialog that holds a digitizer control and a side panel. The user places two calibration
 * markers and types their values, then adds curve nodes by clicking. Node changes flow from the
 * digitizer's callbacks through PointsChanged to FModel.Record, then RebuildCurve, then a repaint;
 * undo and redo come back through FModel.OnRestore into SetCurveMarkers. FBuilding stops recording
 * while markers are created by code, and FGesture numbers presses and key runs so each edit is
 * recorded with the gesture it belongs to. The form also loads and saves spline files, loads
 * pictures from files, the clipboard or a drop, and takes values from a table.
 */
#include "digitizer/SplineEditor.h"

#include "app/UserMessages.h"
#include "digitizer/EditorValues.h"
#include "digitizer/ScaledChartDigitizer.h"
#include "digitizer/SplinePointPositionSelector.h"
#include "digitizer/TableXYInput.h"
#include "model/SplineFab.h"
#include "platform/AtomicFile.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The panel's minimum width; a wider font can make it grow.
constexpr int SidePanelWidth = 179;
// Passed to SnapToInk as the radius around the clicked picture pixel.
constexpr int SnapRadius = 20;
// The type that marks curve nodes; RemovePointsOfType and MarkerNodes pick markers by it.
constexpr uint8_t CurvePointType = 1;
// The index of the edit-nodes radio button in Actions.
constexpr int ActionEditNodes = 2;

// The colours of the colour box: the standard sixteen and the extended four.
struct TNamedColor
{
    const char *Name;
    QRgb Color;
};
// The names are only marked for translation here; they are translated where the colour box is
// filled.
constexpr TNamedColor NamedColors[] = {
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Чёрный"), 0x000000 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Тёмно-красный"), 0x800000 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Зелёный"), 0x008000 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Оливковый"), 0x808000 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Тёмно-синий"), 0x000080 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Фиолетовый"), 0x800080 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Сине-зелёный"), 0x008080 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Серый"), 0x808080 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Серебристый"), 0xC0C0C0 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Красный"), 0xFF0000 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Салатовый"), 0x00FF00 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Жёлтый"), 0xFFFF00 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Синий"), 0x0000FF },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Фуксия"), 0xFF00FF },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Голубой"), 0x00FFFF },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Белый"), 0xFFFFFF },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Мятный"), 0xC0DCC0 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Небесный"), 0xA6CAF0 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Кремовый"), 0xFFFBF0 },
    { QT_TRANSLATE_NOOP("TSplineEditorForm", "Средне-серый"), 0xA0A0A4 },
};

QLabel *UnderlinedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

} // namespace

TSplineEditorForm::TSplineEditorForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Редактор кривых (сплайнов)"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAcceptDrops(true);
    resize(739, 535);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateMenu();
    layout->setMenuBar(MainMenu);
    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    // The filter lets the form see the digitizer's presses, keys and moves before the control
    // handles them.
    Digitizer = new TScaledChartDigitizer(this);
    Digitizer->setMouseTracking(true);
    Digitizer->installEventFilter(this);
    body->addWidget(Digitizer, 1);
    body->addWidget(CreateSidePanel());
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        // Panels 0 and 1 hold the X and Y readouts and are 100 wide; the rest are 50 wide, panel 2
        // showing the point count.
        StatusPanels[i]->setFixedWidth(i < 2 ? 100 : 50);
        StatusBar1->addWidget(StatusPanels[i]);
    }
    layout->addWidget(StatusBar1);

    Digitizer->OnPaintLayer = [this](TScaledImage *, QPainter &canvas, int stage) {
        // Only stage 0 is used, to draw the curve.
        if (stage == 0)
            DrawCurve(canvas);
    };
    Digitizer->OnPointMoved = [this](TScaledImageDescartesPoints *) { PointsChanged(); };
    Digitizer->OnPointAdded = [this](TScaledImageDescartesPoints *) { PointsChanged(); };
    Digitizer->OnPointDeleted = [this](TScaledImageDescartesPoints *) { PointsChanged(); };
    // A left click in edit-nodes mode adds a node; AddCurvePoint checks the mode itself.
    Digitizer->OnMouseDown = [this](TScaledImage *, Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        AddCurvePoint(button, pos);
    };
    Digitizer->OnAnalysisDone = [this](TScaledChartDigitizer *) { AutoCalibrate(); };
    FModel.OnRestore = [this](const TCurveNodes &nodes) { SetCurveMarkers(nodes); };

    // The calibration points a tenth of the control in from its corners.
    layout->activate();
    // After activate() the control has its laid-out size. Example: 600 by 400 gives corners (60,
    // 360) and (540, 40).
    const int w = Digitizer->width();
    const int h = Digitizer->height();
    TCoordBox &box = Digitizer->CoordBox;
    box.P1X = w / 10;
    box.P1Y = h * 9 / 10;
    box.P2X = w * 9 / 10;
    box.P2Y = h / 10;
    ReadCalibrationValues();
    // FBuilding keeps the OnPointAdded calls from these constructors out of the undo record.
    FBuilding = true;
    for (TVisualPoint **point : { &FCalibration1, &FCalibration2 }) {
        *point = new TVisualPoint_CustomAxisAttached(Digitizer);
        (*point)->PointType = point == &FCalibration1 ? 5 : 6;
        (*point)->Flags |= TVisualPoint::pfMovable;
    }
    FBuilding = false;
    // Cleared so that AutoCalibrate, which skips a changed calibration, can still place the box.
    Digitizer->SetCalibrationChanged(false);
    // The first radio button is checked, so only the first calibration marker starts out
    // selectable.
    ApplyActions();
    // The previous dialog is kept and put back by the destructor.
    FPreviousPositionDialog = TScaledImagePointPositionSelector::Install(this);
}

TSplineEditorForm::~TSplineEditorForm()
{
    // Restored first, before any other teardown.
    SetPointPositionDialog(std::move(FPreviousPositionDialog));
    FModel.OnRestore = nullptr;
    // The digitizer's markers go with it; their notifications must not reach
    // a half-destroyed window.
    Digitizer->OnPointMoved = nullptr;
    Digitizer->OnPointAdded = nullptr;
    Digitizer->OnPointDeleted = nullptr;
    Digitizer->OnPaintLayer = nullptr;
    Digitizer->OnMouseDown = nullptr;
    Digitizer->OnAnalysisDone = nullptr;
}

void TSplineEditorForm::CreateMenu()
{
    MainMenu = new QMenuBar(this);
    QMenu *spline = MainMenu->addMenu(tr("Сплайн"));
    LoadSplineMnu = spline->addAction(tr("Загрузить"));
    SaveSplineMnu = spline->addAction(tr("Сохранить"));
    ResetSplineMnu = spline->addAction(tr("Сброс"));
    spline->addSeparator();
    UndoMnu = spline->addAction(tr("Отменить"));
    UndoMnu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoMnu = spline->addAction(tr("Повторить"));
    RedoMnu->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QMenu *picture = MainMenu->addMenu(tr("Изображение"));
    LoadPicMnu = picture->addAction(tr("Загрузить"));
    PastePicMnu = picture->addAction(tr("Вставить из буфера обмена"));
    MagnifierMnu = picture->addAction(tr("Лупа"));
    MagnifierMnu->setCheckable(true);
    // The menu bar is not in the window's widget tree until the layout takes
    // it; the shortcuts must work from every child of the window.
    for (QAction *action : { UndoMnu, RedoMnu })
        action->setShortcutContext(Qt::WindowShortcut);
    // Adding the actions to the window registers their shortcuts with it.
    addAction(UndoMnu);
    addAction(RedoMnu);
    // Spline loading and saving stay off until the window is shown; undo and redo follow the undo
    // stack's signals.
    LoadSplineMnu->setEnabled(false);
    SaveSplineMnu->setEnabled(false);
    UndoMnu->setEnabled(false);
    RedoMnu->setEnabled(false);

    connect(&FModel.UndoStack(), &QUndoStack::canUndoChanged, UndoMnu, &QAction::setEnabled);
    connect(&FModel.UndoStack(), &QUndoStack::canRedoChanged, RedoMnu, &QAction::setEnabled);
    for (QAction *action : { UndoMnu, RedoMnu })
        connect(action, &QAction::triggered, this, [this, action] {
            Guarded([this, action] {
                if (action == UndoMnu)
                    FModel.UndoStack().undo();
                else
                    FModel.UndoStack().redo();
                // The markers come back through FModel.OnRestore; the count and the picture are
                // refreshed here.
                ShowPointCount();
                Digitizer->Repaint();
            });
        });
    connect(LoadSplineMnu, &QAction::triggered, this, [this] {
        // ChooseFile is a replaceable member; when it is empty, or the user cancels, nothing
        // happens.
        const QString name = ChooseFile ? ChooseFile(TFileQuestion::OpenSpline, FSaveFileName) : QString();
        // Guarded runs the action at once, so the captured reference is still alive.
        if (!name.isEmpty())
            Guarded([this, &name] { LoadSpline(name); });
    });
    connect(SaveSplineMnu, &QAction::triggered, this, [this] {
        const QString name = ChooseFile ? ChooseFile(TFileQuestion::SaveSpline, FSaveFileName) : QString();
        if (!name.isEmpty())
            Guarded([this, &name] { SaveSpline(name); });
    });
    connect(ResetSplineMnu, &QAction::triggered, this, [this] {
        // Reset removes every curve marker, records the empty list as a step and rebuilds the
        // curve; the calibration stays.
        SetCurveMarkers({});
        FModel.Record({});
        RebuildCurve();
        Digitizer->Repaint();
    });
    connect(LoadPicMnu, &QAction::triggered, this, [this] {
        const QString name = ChooseFile ? ChooseFile(TFileQuestion::OpenPicture, QString()) : QString();
        if (!name.isEmpty())
            Guarded([this, &name] { LoadPicture(name); });
    });
    connect(PastePicMnu, &QAction::triggered, this, [this] { Guarded([this] { PastePicture(); }); });
    connect(MagnifierMnu, &QAction::toggled, this, [this](bool on) { Digitizer->SetMagnifier(on); });

    ChooseFile = [this](TFileQuestion question, const QString &suggested) {
        const QString splineFilter = tr("Сплайны (*.spl);;Все файлы (*)");
        switch (question) {
        case TFileQuestion::OpenSpline:
            return QFileDialog::getOpenFileName(this, QString(), suggested, splineFilter);
        case TFileQuestion::SaveSpline: {
            // A dialog object is used so that a name typed without a suffix gets .spl.
            QFileDialog dialog(this, QString(), suggested, splineFilter);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("spl"));
            dialog.selectFile(suggested);
            // value(0) gives an empty name when nothing was selected.
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        }
        case TFileQuestion::OpenPicture:
            // Opening a picture falls through to the image filter after the switch.
            break;
        }
        return QFileDialog::getOpenFileName(this, QString(), suggested,
            tr("Изображения (*.jpg *.jpeg *.bmp *.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;PNG (*.png)"));
    };
}

QWidget *TSplineEditorForm::CreateSidePanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel"));
    // At least the designed width; wider where the font needs it.
    panel->setMinimumWidth(SidePanelWidth);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(panel);

    auto *group = new QGroupBox(tr("Кликом мыши"), panel);
    auto *groupLayout = new QVBoxLayout(group);
    const QString actionTexts[] = { tr("Задать позицию 1"), tr("Задать позицию 2"), tr("Редактировать узлы") };
    for (size_t i = 0; i < Actions.size(); ++i) {
        Actions[i] = new QRadioButton(actionTexts[i], group);
        groupLayout->addWidget(Actions[i]);
        // Each click reapplies selectability, so only the markers of the chosen mode can be
        // picked.
        connect(Actions[i], &QRadioButton::clicked, this, [this] { ApplyActions(); });
    }
    Actions[0]->setChecked(true);
    column->addWidget(group);

    auto addEdit = [&](const QString &label, const QString &text) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label, panel));
        auto *edit = new QLineEdit(text, panel);
        row->addWidget(edit, 1);
        column->addLayout(row);
        // Each edit re-reads the box values and repaints, but does not rebuild the curve; the
        // Update button does both.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            ReadCalibrationValues();
            Digitizer->Repaint();
        });
        return edit;
    };
    column->addWidget(UnderlinedLabel(tr("Значение функции для позиций"), panel));
    Pos1Value = addEdit(QStringLiteral("Y1="), QStringLiteral("0"));
    Pos2Value = addEdit(QStringLiteral("Y2="), QStringLiteral("1"));
    LogScaleY = new QCheckBox(tr("значения - степени 10"), panel);
    column->addWidget(LogScaleY);
    column->addWidget(UnderlinedLabel(tr("Значения аргумента для позиций"), panel));
    Pos1Arg = addEdit(QStringLiteral("X1="), QStringLiteral("0"));
    Pos2Arg = addEdit(QStringLiteral("X2="), QStringLiteral("1"));
    LogScaleX = new QCheckBox(tr("значения - степени 10"), panel);
    column->addWidget(LogScaleX);
    for (QCheckBox *box : { LogScaleX, LogScaleY })
        connect(box, &QCheckBox::clicked, this, [this] {
            RebuildCurve();
            Digitizer->Repaint();
        });

    column->addWidget(new QLabel(tr("Цвет кривой"), panel));
    ColorBox1 = new QComboBox(panel);
    for (const TNamedColor &named : NamedColors) {
        QPixmap swatch(16, 12);
        swatch.fill(QColor::fromRgb(named.Color));
        ColorBox1->addItem(QIcon(swatch), tr(named.Name), QColor::fromRgb(named.Color));
    }
    // Selects the entry whose data equals Qt::red; without one, findData gives -1 and no entry is
    // current.
    ColorBox1->setCurrentIndex(ColorBox1->findData(QColor(Qt::red)));
    connect(ColorBox1, &QComboBox::currentIndexChanged, this, [this] { Digitizer->Repaint(); });
    column->addWidget(ColorBox1);

    TblInputBtn = new QPushButton(tr("Таблица"), panel);
    connect(TblInputBtn, &QPushButton::clicked, this, [this] { Guarded([this] { TableInput(); }); });
    column->addWidget(TblInputBtn);
    column->addStretch(1);

    SetPosValues = new QPushButton(tr("Обновить"), panel);
    connect(SetPosValues, &QPushButton::clicked, this, [this] {
        ReadCalibrationValues();
        RebuildCurve();
        Digitizer->Repaint();
    });
    OkBtn = new QPushButton(tr("Закрыть"), panel);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Turning autoDefault off keeps Enter in a line edit from pressing a button of the dialog.
    for (QPushButton *button : { TblInputBtn, SetPosValues, OkBtn })
        button->setAutoDefault(false);
    column->addWidget(SetPosValues);
    column->addWidget(OkBtn);
    return panel;
}

QColor TSplineEditorForm::CurveColor() const
{
    // With no current entry this is an invalid QColor.
    return ColorBox1->currentData().value<QColor>();
}

void TSplineEditorForm::Guarded(const std::function<void()> &action)
{
    // Exception and std::exception are reported to the user; anything else passes on.
    try {
        action();
    } catch (const Exception &error) {
        ShowUserMessage(error.Message());
    } catch (const std::exception &error) {
        ShowUserMessage(QString::fromLocal8Bit(error.what()));
    }
}

void TSplineEditorForm::ReadCalibrationValues()
{
    // In order; an invalid text stops the pass, the values read before it stay.
    TCoordBox &box = Digitizer->CoordBox;
    try {
        // Example: with an invalid Y1, V1X is updated while V1Y, V2X and V2Y keep their previous
        // values.
        box.V1X = ReadCalibrationValue(Pos1Arg->text());
        box.V1Y = ReadCalibrationValue(Pos1Value->text());
        box.V2X = ReadCalibrationValue(Pos2Arg->text());
        box.V2Y = ReadCalibrationValue(Pos2Value->text());
        StatusBar1->clearMessage();
    } catch (const Exception &error) {
        // Told without a message box: a half-typed number is no reason to
        // take the keyboard away from the user.
        StatusBar1->showMessage(error.Message());
    }
}

void TSplineEditorForm::ApplyActions()
{
    // A missing check counts as action 0.
    const int action = Actions[1]->isChecked() ? 1 : Actions[2]->isChecked() ? 2 : 0;
    for (TVisualPoint *point : Digitizer->Points()) {
        bool selectable = false;
        // Calibration marker 1 is selectable only in action 0, marker 2 only in action 1, and
        // every other marker only in edit-nodes mode.
        if (point == FCalibration1)
            selectable = action == 0;
        else if (point == FCalibration2)
            selectable = action == 1;
        else
            selectable = action == ActionEditNodes;
        // Only the selectable bit changes; movable and deletable stay as they are.
        point->Flags
            = selectable ? point->Flags | TVisualPoint::pfSelectable : point->Flags & ~TVisualPoint::pfSelectable;
    }
}

TVisualPoint *TSplineEditorForm::AddCurveMarker(double x, double y, const QColor &color)
{
    // The constructor registers the marker and fires OnPointAdded, so callers set FBuilding around
    // this call. Selectable comes from the constructor, movable and deletable are added here.
    auto *point = new TVisualPoint_CustomAxisAttached(Digitizer);
    point->ValueX = x;
    point->ValueY = y;
    point->PointType = CurvePointType;
    point->Size = 4;
    point->PenWidth = 2;
    point->Color = color;
    point->XorMode = false;
    point->Flags |= TVisualPoint::pfMovable | TVisualPoint::pfDeletable;
    return point;
}

void TSplineEditorForm::SetCurveMarkers(const TCurveNodes &nodes)
{
    FBuilding = true;
    // Only curve markers go; the calibration markers stay.
    Digitizer->RemovePointsOfType(CurvePointType);
    for (const TCurveNode &node : nodes)
        AddCurveMarker(node.X, node.Y, QColor::fromRgba(node.Color));
    FBuilding = false;
    // Both indices are reset because the list was rebuilt.
    Digitizer->SelectedIndex = -1;
    Digitizer->DraggedIndex = -1;
    ApplyActions();
}

TCurveNodes TSplineEditorForm::MarkerNodes() const
{
    TCurveNodes nodes;
    // Nodes follow the list order, and each keeps its marker's colour.
    for (const TVisualPoint *point : Digitizer->Points())
        if (point->PointType == CurvePointType)
            if (auto *attached = dynamic_cast<const TVisualPoint_CustomAxisAttached *>(point))
                nodes.push_back({ attached->ValueX, attached->ValueY, attached->Color.rgba() });
    return nodes;
}

void TSplineEditorForm::PointsChanged()
{
    // Nothing is recorded while markers are built by code or restored from the undo record.
    if (FBuilding || FModel.Restoring())
        return;
    TNodeEdit kind = TNodeEdit::Other;
    // A change during a left-button drag counts as a drag, one after an arrow key as a nudge, and
    // anything else as other.
    if (Digitizer->LeftButtonDown() && Digitizer->DraggedIndex >= 0)
        kind = TNodeEdit::Drag;
    else if (FLastKeyArrow)
        kind = TNodeEdit::Nudge;
    FModel.Record(MarkerNodes(), kind, FGesture);
    RebuildCurve();
    Digitizer->Repaint();
}

void TSplineEditorForm::RebuildCurve()
{
    FModel.RebuildCurve(LogScaleX->isChecked(), LogScaleY->isChecked());
    ShowPointCount();
}

void TSplineEditorForm::ShowPointCount()
{
    // Panel 2 shows the number of points in the model's curve.
    StatusPanels[2]->setText(QString::number(FModel.Curve().Count()));
}

void TSplineEditorForm::AddCurvePoint(Qt::MouseButton button, QPoint pos)
{
    // Only a left click in edit-nodes mode adds a node.
    if (button != Qt::LeftButton || !Actions[ActionEditNodes]->isChecked())
        return;
    QPoint pixel = Digitizer->ScreenToImage(pos);
    if (const TChartImageScaner *analysis = Digitizer->Analysis())
        analysis->SnapToInk(pixel, SnapRadius, pixel);
    TChartValue value;
    try {
        // An invalid box stops here with a message, before any marker exists.
        value = Digitizer->PixelToValue(pixel);
    } catch (const ECustomAxisUndefined &error) {
        ShowUserMessage(error.Message());
        return;
    }
    // FBuilding keeps PointsChanged from recording the addition; it is recorded below as a drag of
    // this gesture.
    FBuilding = true;
    TVisualPoint *point = AddCurveMarker(value.X, value.Y, CurveColor());
    FBuilding = false;
    // Selected, so that the same press drags it; the drag joins this step.
    Digitizer->SelectPoint(point);
    FModel.Record(MarkerNodes(), TNodeEdit::Drag, FGesture);
    RebuildCurve();
    ApplyActions();
    Digitizer->Repaint();
}

void TSplineEditorForm::DrawCurve(QPainter &canvas)
{
    const TSplineApprox &curve = FModel.Curve();
    // Without a curve or a valid box nothing is drawn; ValueToPixel needs a valid box.
    if (curve.IsEmpty() || !Digitizer->CoordBox.IsValid())
        return;
    const TCurveExtremes extremes = CurveExtremes(curve);
    const std::vector<double> xs = CurveSampleXs(extremes.MinX, extremes.MaxX, curve.Count());
    if (xs.empty())
        return;
    QPolygon line;
    line.reserve(qsizetype(xs.size()));
    for (const double x : xs)
        line.append(Digitizer->ImageToScreen(Digitizer->ValueToPixel(x, curve.InnerValue(x))));
    // The painter's state is restored for the layers drawn after the curve.
    canvas.save();
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setPen(QPen(CurveColor(), 2));
    canvas.drawPolyline(line);
    canvas.restore();
}

void TSplineEditorForm::ShowCurve(const TSplineApprox &curve)
{
    // Assign is skipped when the curve is the model's own.
    if (&curve != &FModel.Curve())
        FModel.Curve().Assign(curve);
    const TSplineApprox &own = FModel.Curve();
    // Only in mode 0 with at least two points do the panel values take the curve's extremes and
    // log settings; setting the texts also re-reads the box through textChanged.
    if (FModel.Mode == 0 && own.Count() >= 2) {
        const TCurveExtremes extremes = CurveExtremes(own);
        Pos1Value->setText(FloatToText(extremes.MinY));
        Pos2Value->setText(FloatToText(extremes.MaxY));
        Pos1Arg->setText(FloatToText(extremes.MinX));
        Pos2Arg->setText(FloatToText(extremes.MaxX));
        LogScaleX->setChecked(own.XLog());
        LogScaleY->setChecked(own.YLog());
    }
    // In mode 2, the one TableInput uses, the box keeps its place.
    if (FModel.Mode != 2)
        FitBoxToCurve(own, Digitizer->CoordBox);
    TCurveNodes nodes;
    const QRgb color = CurveColor().rgba();
    for (int i = 0; i < own.Count(); ++i)
        nodes.push_back({ own.PointX(i), own.InnerValue(own.PointX(i)), color });
    SetCurveMarkers(nodes);
    // The new node list is recorded as a step.
    FModel.Record(nodes);
}

void TSplineEditorForm::AutoCalibrate()
{
    const TChartImageScaner *analysis = Digitizer->Analysis();
    // Nothing happens without an analysis, or once the user has moved the calibration.
    if (!analysis || Digitizer->CalibrationChanged())
        return;
    if (::AutoCalibrate(analysis->VertLines, analysis->HorzLines, Digitizer->CoordBox))
        Digitizer->Repaint();
}

void TSplineEditorForm::LoadSpline(const QString &fileName)
{
    const std::unique_ptr<TSplineApprox> loaded = SplineFabric::LoadFromFile(fileName);
    FModel.Curve().Assign(*loaded);
    FSaveFileName = fileName;
    // The window title becomes the file's name without its directory.
    setWindowTitle(QFileInfo(fileName).fileName());
    ShowCurve(FModel.Curve());
    RebuildCurve();
    Digitizer->Repaint();
}

void TSplineEditorForm::SaveSpline(const QString &fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The curve is first written to memory, so the file is only touched once the data is complete.
    FModel.Curve().SaveToStream(buffer);
    // Replaced by rename: a failed write leaves the old file whole.
    if (const int error = Platform::WriteFileAtomically(fileName, buffer.data()))
        throw Exception(tr("Не удалось сохранить файл \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName), QString::fromLocal8Bit(std::strerror(error))));
    // The name is only stored after the write succeeded.
    FModel.Curve().SetFileName(fileName);
    FSaveFileName = fileName;
}

void TSplineEditorForm::LoadPicture(const QString &fileName)
{
    Digitizer->LoadFromFile(fileName);
    const QFileInfo info(fileName);
    // The suggested spline name keeps the picture's directory and base name: chart.v2.png gives
    // chart.v2.spl, since completeBaseName drops only the last suffix.
    FSaveFileName = info.dir().filePath(info.completeBaseName() + QStringLiteral(".spl"));
    Digitizer->Repaint();
}

void TSplineEditorForm::PastePicture()
{
    const QImage image = QApplication::clipboard()->image();
    // The exception reaches the user through Guarded in the callers.
    if (image.isNull())
        throw Exception(tr("В буфере обмена нет изображения."));
    Digitizer->LoadPicture(image);
    Digitizer->Repaint();
}

void TSplineEditorForm::OpenFile(const QString &fileName)
{
    // The suffix is compared without regard to case; any other file is treated as a picture.
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("spl"), Qt::CaseInsensitive) == 0)
        LoadSpline(fileName);
    else
        LoadPicture(fileName);
}

void TSplineEditorForm::TableInput()
{
    TTableInputForm table(this);
    // The table starts with the model's current curve points.
    table.Clear();
    const TSplineApprox &curve = FModel.Curve();
    for (int i = 0; i < curve.Count(); ++i) {
        table.SetX(i, curve.PointX(i));
        table.SetY(i, curve.PointY(i));
    }
    // A cancelled table changes nothing.
    if (!table.Execute())
        return;
    // The table has checked every used row: nothing below can fail halfway.
    TSplineApprox &own = FModel.Curve();
    own.Clear();
    const int rows = table.RowCount();
    for (int row = 0; row < rows; ++row)
        own.AddPoint(table.X(row).value_or(0), table.Y(row).value_or(0));
    // Mode 2 keeps ShowCurve from rewriting the panel values and from fitting the box; it is set
    // back to 0 afterwards.
    FModel.Mode = 2;
    ShowCurve(own);
    FModel.Mode = 0;
    Digitizer->Repaint();
}

void TSplineEditorForm::ShowPointer(QPoint screen)
{
    // With an invalid box both readouts are cleared, since PixelToValue would throw.
    if (!Digitizer->CoordBox.IsValid()) {
        StatusPanels[0]->clear();
        StatusPanels[1]->clear();
        return;
    }
    const TChartValue value = Digitizer->PixelToValue(Digitizer->ScreenToImage(screen));
    // 'g' with 5 gives five significant digits.
    StatusPanels[0]->setText(QStringLiteral("X=") + QString::number(value.X, 'g', 5));
    StatusPanels[1]->setText(QStringLiteral("Y=") + QString::number(value.Y, 'g', 5));
}

bool TSplineEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Digitizer) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Each press starts a new gesture and ends any run of arrow keys.
            ++FGesture;
            FLastKeyArrow = false;
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
                || key->key() == Qt::Key_Down;
            // A run of nudges is one step; anything else between starts a new one.
            if (!arrow || !FLastKeyArrow)
                ++FGesture;
            FLastKeyArrow = arrow;
            if (key->matches(QKeySequence::Paste)) {
                Guarded([this] { PastePicture(); });
                // Returning true consumes the paste, so the digitizer never sees it.
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            ShowPointer(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        default:
            break;
        }
    }
    // Every other event goes on to the digitizer.
    return QDialog::eventFilter(watched, event);
}

void TSplineEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The spline menu items are enabled from the first time the window is shown.
    LoadSplineMnu->setEnabled(true);
    SaveSplineMnu->setEnabled(true);
    Digitizer->Repaint();
}

void TSplineEditorForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag that carries URLs is accepted; the drop checks that the first one is a local file.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TSplineEditorForm::dropEvent(QDropEvent *event)
{
    // Only the first file counts; its name may be of any length.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString fileName = urls.first().toLocalFile();
    Guarded([this, &fileName] { OpenFile(fileName); });
    // Both the window and the digitizer are repainted after the file is opened.
    update();
    Digitizer->Repaint();
}
