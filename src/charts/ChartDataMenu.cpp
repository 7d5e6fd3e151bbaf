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
#include <QMenu>
#include <QXYSeries>

#include <cstring>

namespace {

QString AxisTitle(const QChart &chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis *> axes = chart.axes(orientation);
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

void SaveChartData(QWidget *owner, const QChartView &view, const QString &defaultName)
{
    const QString fileName = AskSaveFileName(owner,
        { defaultName, { QStringLiteral("CSV (*.csv)"), QStringLiteral("Все файлы (*.*)") }, QStringLiteral("csv") });
    if (fileName.isEmpty())
        return;
    const QByteArray bytes = ChartViewCsv(view).toUtf8();
    if (const int error = Platform::WriteFileAtomically(fileName, bytes))
        ShowUserMessage(QStringLiteral("Не удалось записать файл \"%1\": %2")
                            .arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
}

void AttachDataMenu(QChartView &view, const QString &defaultName)
{
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view, [&view, defaultName](const QPoint &pos) {
        QMenu menu(&view);
        menu.addAction(QStringLiteral("Копировать данные"), &view,
            [&view] { QApplication::clipboard()->setText(ChartViewCsv(view)); });
        menu.addAction(QStringLiteral("Сохранить данные в CSV..."), &view,
            [&view, defaultName] { SaveChartData(view.window(), view, defaultName); });
        menu.exec(view.mapToGlobal(pos));
    });
}
