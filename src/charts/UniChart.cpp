/*
 * Implements the window shared by the rating charts. It holds a bottom panel with the
 * show-selected box, Save and Close, and a vertical column where a subclass inserts its chart area
 * above that panel. It also links the main LED to the value list. Bind registers for the LED's
 * change notifications. The first show collects the library and selected values and redraws. After
 * that, LED changes and clicks on the box recollect only the selected entry.
 */
#include "charts/UniChart.h"

#include "model/LEDClass.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QString ChartTitle(const QString &title)
{
    // Escapes first so that markup characters show literally, then turns each \r into a line
    // break. For example, A<B\rC becomes A&lt;B<br>C.
    return title.toHtmlEscaped().replace(QLatin1Char('\r'), QStringLiteral("<br>"));
}

TUniChartForm::TUniChartForm(TRatingChart chart, const QString &caption, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , FValues(chart)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    resize(831, 412);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(44);
    cbShowMark = new QCheckBox(QCoreApplication::translate("UniChart", "Показать выбранный"), Panel1);
    cbShowMark->setChecked(true);
    BtnSave = new QPushButton(QCoreApplication::translate("UniChart", "Сохранить"), Panel1);
    BtnClose = new QPushButton(QCoreApplication::translate("UniChart", "Закрыть"), Panel1);

    PanelRow = new QHBoxLayout(Panel1);
    PanelRow->setContentsMargins(8, 4, 8, 4);
    PanelRow->addWidget(cbShowMark, 0, Qt::AlignTop);
    PanelRow->addStretch(1);
    PanelRow->addWidget(BtnSave, 0, Qt::AlignBottom);
    PanelRow->addWidget(BtnClose, 0, Qt::AlignBottom);

    FColumn = new QVBoxLayout(this);
    FColumn->setContentsMargins(0, 0, 0, 0);
    FColumn->setSpacing(0);
    FColumn->addWidget(Panel1);

    connect(cbShowMark, &QCheckBox::clicked, this, &TUniChartForm::ShowMarkClicked);
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnSave, &QPushButton::clicked, this,
        [this] { SaveChartAs(this, PictureWidget(), QStringLiteral("Chart"), Watermark); });
}

TUniChartForm::~TUniChartForm()
{
    if (FLED)
        FLED->RemoveChangeHandlers(this);
}

void TUniChartForm::SetChartArea(QWidget *area)
{
    // Index 0 places the area above the panel, and stretch 1 gives it all the spare height because
    // the panel is fixed at 44 px.
    FColumn->insertWidget(0, area, 1);
}

void TUniChartForm::Bind(TLED &led, TSelectedCurrent current)
{
    // Rebinding first drops the handler on the previous LED, so a window follows only one LED at a
    // time.
    if (FLED)
        FLED->RemoveChangeHandlers(this);
    FLED = &led;
    FCurrent = std::move(current);
    FLED->AddChangeHandler(this, &TUniChartForm::LEDChanged);
}

void TUniChartForm::CollectValues(bool onlySelected)
{
    if (!onlySelected) {
        const int groups = GlobalLibrary ? int(GlobalLibrary->GroupLibrary.Groups.size()) : 0;
        FValues.CollectLibrary(LibraryStates(), groups);
    }
    std::optional<double> current;
    // The current is requested only when there is an LED and a current source, the LED is
    // calculable and the mark is shown. Otherwise the selected slot is hidden instead of keeping a
    // stale entry.
    if (FLED && FCurrent && FLED->IsCalculable() && cbShowMark->isChecked())
        current = FCurrent();
    if (current) {
        TLEDState state;
        FLED->GetState(state, *current);
        FValues.SetSelected(state);
    } else {
        FValues.HideSelected();
    }
}

void TUniChartForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Collection waits for the first show, so a window that is built but never shown does no
    // library work. Later shows keep the values already collected.
    if (!FCollected) {
        FCollected = true;
        CollectValues(false);
        Redraw();
    }
}

void TUniChartForm::LEDChanged(TLED *)
{
    // Before the first show there is nothing to update, and the full collection at that point
    // reads the LED anyway.
    if (!cbShowMark->isChecked() || !FCollected)
        return;
    CollectValues(true);
    Redraw();
}

void TUniChartForm::ShowMarkClicked()
{
    // Unchecked, the selected entry goes at once; checked, it is taken anew.
    if (cbShowMark->isChecked())
        CollectValues(true);
    else
        FValues.HideSelected();
    Redraw();
}
