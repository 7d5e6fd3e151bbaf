/*
 * Provides the chart data menu and the CSV it copies or saves. ChartViewCsv gathers the view's XY
 * series and axis titles and passes them to ChartDataCsv. AttachDataMenu hooks a context menu to
 * the widget whose two actions call the given CSV function when chosen, so they export the data as
 * it is at that moment. SaveCsv asks for a name and writes UTF-8 bytes atomically, reporting
 * failure through ShowUserMessage.
 */
#include "charts/ChartDataMenu.h"

#include "app/UserMessages.h"
#include "charts/ChartData.h"
#include "charts/SaveFileDialog.h"
#include "platform/AtomicFile.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCoreApplication>
#include <QMenu>
#include <QXYSeries>

#include <cstring>

namespace {

QString AxisTitle(const QChart &chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis *> axes = chart.axes(orientation);
    // Only the first axis of each orientation gives the title, and a chart without one gives an
    // empty title.
    return axes.isEmpty() ? QString() : axes.constFirst()->titleText();
}

} // namespace

QString ChartViewCsv(const QChartView &view)
{
    const QChart &chart = *view.chart();
    QList<TChartDataSeries> series;
    for (QAbstractSeries *s : chart.series())
        if (const auto *xy = qobject_cast<const QXYSeries *>(s))
            series.append({ xy->name(), xy->points() });
    return ChartDataCsv(series, AxisTitle(chart, Qt::Horizontal), AxisTitle(chart, Qt::Vertical));
}

namespace {

void SaveCsv(QWidget *owner, const QString &csv, const QString &defaultName)
{
    const QString fileName = AskSaveFileName(owner,
        { defaultName, { QStringLiteral("CSV (*.csv)"), QCoreApplication::translate("ChartDataMenu", "Все файлы (*.*)") }, QStringLiteral("csv") });
    // An empty name means the dialog was cancelled, so nothing is written.
    if (fileName.isEmpty())
        return;
    const QByteArray bytes = csv.toUtf8();
    // A nonzero result is taken as an errno value and shown as its system text.
    if (const int error = Platform::WriteFileAtomically(fileName, bytes))
        ShowUserMessage(QCoreApplication::translate("ChartDataMenu", "Не удалось записать файл \"%1\": %2")
                            .arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

void SaveChartData(QWidget *owner, const QChartView &view, const QString &defaultName)
{
    SaveCsv(owner, ChartViewCsv(view), defaultName);
}

void AttachDataMenu(QChartView &view, const QString &defaultName)
{
    // The function holds a reference to the view, so it must not be called after the view is gone.
    AttachDataMenu(view, defaultName, [&view] { return ChartViewCsv(view); });
}

void AttachDataMenu(QWidget &view, const QString &defaultName, std::function<QString()> csv)
{
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is the connection's context, so the connection ends when the view is destroyed. The
    // captured CSV function is copied into each action.
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view, [&view, defaultName, csv](const QPoint &pos) {
        QMenu menu(&view);
        menu.addAction(QCoreApplication::translate("ChartDataMenu", "Копировать данные"), &view, [csv] { QApplication::clipboard()->setText(csv()); });
        menu.addAction(QCoreApplication::translate("ChartDataMenu", "Сохранить данные в CSV..."), &view,
            [&view, defaultName, csv] { SaveCsv(view.window(), csv(), defaultName); });
        menu.exec(view.mapToGlobal(pos));
    });
}
