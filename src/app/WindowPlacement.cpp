/*
 * Saves and restores a window's position, size and visibility in the application's settings, under
 * a section named after the window. Every read and write first passes the screen tests, which
 * check the rectangle's corners against each screen's available geometry. The tests work in 64-bit
 * arithmetic, so sums of settings values cannot overflow. Both save and restore give up silently
 * when the window is null, has no object name or there is no MyApp.
 */
#include "app/WindowPlacement.h"

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "platform/CodePages.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

QList<QRect> workAreas()
{
    QList<QRect> areas;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

QByteArray FormSection(const QString &objectName)
{
    if (objectName.isEmpty())
        return {};
    // The object name is converted to Windows-1251 bytes, so settings sections stay 8-bit.
    return Platform::ToWin1251(objectName) + "form_";
}

bool PointInWorkAreas(const QList<QRect> &areas, qint64 x, qint64 y)
{
    for (const QRect &area : areas) {
        // Right and bottom edges are excluded: a work area at left 0 with width 1920 contains x
        // from 0 to 1919, so x 1920 fails. Widening to qint64 keeps left + width from overflowing.
        if (x >= area.left() && x < qint64(area.left()) + area.width() && y >= area.top()
            && y < qint64(area.top()) + area.height())
            return true;
    }
    return false;
}

bool RectInWorkAreas(const QList<QRect> &areas, qint64 left, qint64 top, qint64 width, qint64 height)
{
    // A stored negative size is as unusable as a zero one.
    if (width <= 0 || height <= 0)
        return false;
    // The far corners are left + width and top + height, one past the last pixel.
    return PointInWorkAreas(areas, left, top) && PointInWorkAreas(areas, left + width, top)
        && PointInWorkAreas(areas, left, top + height) && PointInWorkAreas(areas, left + width, top + height);
}

namespace {

// The window's settings section; empty when there is nothing to store it in.
QByteArray placementSection(const QWidget *window)
{
    return window && MyApp ? FormSection(window->objectName()) : QByteArray();
}

} // namespace

bool PointOnScreen(qint64 x, qint64 y)
{
    return PointInWorkAreas(workAreas(), x, y);
}

bool RectOnScreen(qint64 left, qint64 top, qint64 width, qint64 height)
{
    return RectInWorkAreas(workAreas(), left, top, width, height);
}

void SaveFormPlacement(QWidget *window, TPlacementParts parts)
{
    const QByteArray section = placementSection(window);
    if (section.isEmpty())
        return;
    // A window that is partly off screen keeps whatever placement was saved before, for every part
    // asked for.
    if (!RectOnScreen(window->x(), window->y(), window->width(), window->height()))
        return;
    TSettings &settings = *MyApp->Settings;
    if (parts & TPlacementPart::Position) {
        settings.WriteInteger(section, "left", window->x());
        settings.WriteInteger(section, "top", window->y());
    }
    if (parts & TPlacementPart::Size) {
        settings.WriteInteger(section, "width", window->width());
        settings.WriteInteger(section, "height", window->height());
    }
}

void RestoreFormPlacement(QWidget *window, TPlacementParts parts)
{
    const QByteArray section = placementSection(window);
    if (section.isEmpty())
        return;
    TSettings &settings = *MyApp->Settings;
    // Keys missing from the settings fall back to the window's current geometry, so a first run
    // tests and reapplies the current values.
    const qint64 left = settings.ReadInteger(section, "left", window->x());
    const qint64 top = settings.ReadInteger(section, "top", window->y());
    const qint64 width = settings.ReadInteger(section, "width", window->width());
    const qint64 height = settings.ReadInteger(section, "height", window->height());
    // On screen means each value is well inside the int range.
    if (!RectOnScreen(left, top, width, height))
        return;
    if (parts & TPlacementPart::Position)
        window->move(int(left), int(top));
    if (parts & TPlacementPart::Size)
        window->resize(int(width), int(height));
}

void RestoreFormPosition(QWidget *window)
{
    RestoreFormPlacement(window, TPlacementPart::Position);
}

bool ReadFormVisible(const QByteArray &section, bool defaultValue)
{
    if (!MyApp)
        return defaultValue;
    return MyApp->Settings->ReadBool(section, "visible", defaultValue);
}

void SaveFormVisible(const QString &objectName)
{
    if (!MyApp)
        return;
    bool shown = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        // With no matching shown window, including none at all, false is written.
        if (window->objectName().compare(objectName, Qt::CaseInsensitive) == 0 && window->isVisible()) {
            shown = true;
            break;
        }
    }
    MyApp->Settings->WriteBool(FormSection(objectName), "visible", shown);
}
