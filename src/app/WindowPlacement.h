#pragma once

// Window placement and visibility kept in the settings (section "<object
// name>form_", keys "left", "top", "width", "height" and "visible"), and the
// screen tests that keep a window from being saved or restored off screen.
//
// "left" and "top" are the window frame's position (what QWidget::move takes),
// "width" and "height" the size of its content (what QWidget::resize takes), so
// that a restore reproduces what was saved whatever frame the window manager
// draws.
//
// All of them work on the settings of the application object (MyApp) and do
// nothing without one.

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

enum class TPlacementPart {
    Position = 0x1,
    Size = 0x2,
};
Q_DECLARE_FLAGS(TPlacementParts, TPlacementPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPlacementParts)

// objectName + "form_" as 8-bit text; empty for an empty name.
QByteArray FormSection(const QString &objectName);

// Writes the window's placement unless it is not fully on screen (RectOnScreen).
void SaveFormPlacement(QWidget *window, TPlacementParts parts);
// Reads the placement (each value defaulting to the window's current one) and
// applies the parts asked for, unless the stored rectangle is not fully on screen.
void RestoreFormPlacement(QWidget *window, TPlacementParts parts);
void RestoreFormPosition(QWidget *window);

// ReadBool(section, "visible", defaultValue); section already built with FormSection.
bool ReadFormVisible(const QByteArray &section, bool defaultValue);
// Stores whether any open window of that object name (compared without regard
// to case) is shown.
void SaveFormVisible(const QString &objectName);

// The point lies in the work area (available geometry) of at least one screen;
// a work area holds its left and top edges but not its right and bottom ones.
bool PointOnScreen(qint64 x, qint64 y);
// Width and height are positive and all four corners pass PointOnScreen, each
// possibly on another screen. The right and bottom corners are left + width and
// top + height, so a window that ends exactly at a work area's edge fails.
bool RectOnScreen(qint64 left, qint64 top, qint64 width, qint64 height);

// The same tests over given work areas.
bool PointInWorkAreas(const QList<QRect> &areas, qint64 x, qint64 y);
bool RectInWorkAreas(const QList<QRect> &areas, qint64 left, qint64 top, qint64 width, qint64 height);
