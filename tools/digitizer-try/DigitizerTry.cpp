// quarvel-digitizer-try: the calibrated picture control alone in a bare
// window, for trying it by hand. Shows a picture (a synthetic datasheet chart
// unless a file is named), both calibration points with labels, and one
// marker of every type over light paper and over a dark area. Clicking empty
// paper adds a curve point, as the spline editor does; point events and
// position-dialog requests are written to standard output. With --editor,
// the curve editor instead, with the picture loaded (and analysed).

#include "app/ResMgr.h"
#include "app/UserMessages.h"
#include "digitizer/ScaledImageDecartes.h"
#include "digitizer/SplineEditor.h"
#include "model/SplineFormats.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

QImage SyntheticChart()
{
    QImage chart(1200, 800, QImage::Format_RGB32);
    chart.fill(QColor(246, 244, 238));
    QPainter painter(&chart);
    // A dark panel on the right, as printed datasheets have for legends.
    painter.fillRect(700, 80, 440, 640, QColor(35, 40, 55));
    painter.setPen(QPen(QColor(170, 170, 170), 1));
    for (int x = 100; x <= 1100; x += 50)
        painter.drawLine(x, 80, x, 720);
    for (int y = 80; y <= 720; y += 40)
        painter.drawLine(100, y, 1100, y);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(100, 80, 1000, 640);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 40, 30), 3));
    QPainterPath curve({ 100, 700 });
    curve.cubicTo(400, 650, 600, 250, 1100, 140);
    painter.drawPath(curve);
    return chart;
}

void Say(const char *what, TScaledImageDescartesPoints *control)
{
    std::printf("%s: %lld points, selected %d\n", what, qlonglong(control->Points().size()), control->SelectedIndex);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The digitizer's picture control in a bare window."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("picture"), QStringLiteral("A picture file (BMP, JPEG, PNG, GIF)."));
    parser.addOption({ QStringLiteral("magnifier"), QStringLiteral("Show the loupe beside the cursor.") });
    parser.addOption({ QStringLiteral("editor"), QStringLiteral("Show the curve editor with the picture.") });
    parser.addOption(
        { QStringLiteral("zoom"), QStringLiteral("Initial zoom."), QStringLiteral("Z"), QStringLiteral("0.75") });
    parser.process(app);

    SetUserMessageHandler([](const QString &text) {
        std::printf("message: %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    // Loads the named picture; false (told) when it cannot be read.
    const auto loadPicture = [&parser](const std::function<void(const QString &)> &load) {
        try {
            load(parser.positionalArguments().first());
            return true;
        } catch (const Exception &e) {
            std::fprintf(stderr, "quarvel-digitizer-try: %s\n", qPrintable(e.Message()));
            return false;
        }
    };
    if (parser.isSet(QStringLiteral("editor"))) {
        // The picture's analysis runs on a thread the resource manager watches.
        TResourceManager manager;
        RegisterCurveFormats();
        TSplineEditorForm editor;
        editor.show();
        if (!parser.positionalArguments().isEmpty()
            && !loadPicture([&editor](const QString &name) { editor.LoadPicture(name); }))
            return 1;
        editor.exec();
        return 0;
    }
    TScaledImageDescartesPoints control;
    control.setWindowTitle(QStringLiteral("quarvel-digitizer-try"));
    control.resize(900, 620);
    if (!parser.positionalArguments().isEmpty()) {
        if (!loadPicture([&control](const QString &name) { control.LoadFromFile(name); }))
            return 1;
    } else {
        control.SetPicture(SyntheticChart());
    }
    control.SetZoom(parser.value(QStringLiteral("zoom")).toFloat());
    control.SetMagnifier(parser.isSet(QStringLiteral("magnifier")));

    // The chart's frame: (100, 720) is (0, 0), (1100, 80) is (100, 1.6).
    const QSize size = control.Picture().size();
    control.CoordBox
        = { size.width() / 12, size.height() * 9 / 10, 0, 0, size.width() * 11 / 12, size.height() / 10, 100, 1.6 };
    for (uint8_t type : { 5, 6 }) {
        auto point = new TVisualPoint_CustomAxisAttached(&control);
        point->PointType = type;
        point->Flags |= TVisualPoint::pfMovable;
        point->LabelFormat = QStringLiteral("0.0#");
    }
    // The other types along two rows, over the paper and over the dark panel
    // (0 and 7 draw nothing).
    for (int row = 0; row < 2; ++row)
        for (uint8_t type : { 0, 1, 2, 3, 4, 7 }) {
            auto point = new TVisualPoint_CustomAxisAttached(&control);
            point->PointType = type;
            point->Flags |= TVisualPoint::pfMovable | TVisualPoint::pfDeletable;
            point->ValueX = row == 0 ? 5 + type * 7.5 : 65 + type * 4.5;
            point->ValueY = row == 0 ? 1.3 - type * 0.02 : 0.35 + type * 0.1;
            point->Size = type == 3 ? 0 : 6;
            // Type 3's guide lines cross the whole chart; one in colour, with the copy pen.
            if (type == 3 && row == 1) {
                point->XorMode = false;
                point->Color = QColor(0, 160, 255);
                point->PenWidth = 1;
            }
        }
    control.OnPointMoved = [](TScaledImageDescartesPoints *c) { Say("moved", c); };
    control.OnPointAdded = [](TScaledImageDescartesPoints *c) { Say("added", c); };
    control.OnPointDeleted = [](TScaledImageDescartesPoints *c) { Say("deleted", c); };
    control.OnMouseDown = [&control](TScaledImage *, Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        if (button != Qt::LeftButton)
            return;
        try {
            const TChartValue value = control.PixelToValue(control.ScreenToImage(pos));
            auto point = new TVisualPoint_CustomAxisAttached(&control);
            point->ValueX = value.X;
            point->ValueY = value.Y;
            point->PointType = 1;
            point->Size = 4;
            point->PenWidth = 2;
            point->Color = QColor(0, 90, 255);
            point->XorMode = false;
            point->Flags |= TVisualPoint::pfMovable | TVisualPoint::pfDeletable;
            control.Repaint();
        } catch (const Exception &e) {
            ShowUserMessage(e.Message());
        }
    };
    SetPointPositionDialog([](TPointPositionRequest &request) {
        std::printf("position dialog: x %g in [%g, %g], y %g in [%g, %g]\n", request.InitialX, request.MinX,
            request.MaxX, request.InitialY, request.MinY, request.MaxY);
        std::fflush(stdout);
        return false;
    });
    control.show();
    return app.exec();
}
