#pragma once

// What the comparison window computes: its axis choices, the add button's
// caption, the add dialog's rules and label, the copy of the LED that is
// compared and the points of its curve. No widgets, so it is tested on its own.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TLED;

// The quantities on each axis, in the order of their radio groups.
QStringList ComparisonYItems();
QStringList ComparisonXItems();

// "Добавить диод(ы) " + name + " " + bin.
QString AddButtonCaption(const TLED &led);

// The add dialog's starting label: the library name and the bin.
QString DefaultAddLabel(const TLED &led);
// The count the dialog accepts: an integer above 0 (spaces around it allowed)
// with a label that is not empty; nothing otherwise.
std::optional<int> AcceptedAddCount(const QString &countText, const QString &label);

// The legend label: the count first when it is 2 or more, then the
// temperature: the one in use when the correction applies ("60°C"), otherwise
// the binning temperature as written, when there is one.
QString ComparisonLabel(int count, const QString &label, bool tempInRange, float temp, const QString &binningTemp);

// A copy of the main LED that no longer follows it: same family and bin, its
// temperature (single precision), the count and the finished label.
std::unique_ptr<TLED> MakeComparisonLED(const TLED &main, int count, const QString &label);

// The curve of one compared LED: total current swept in 500 steps over the
// LED's range (for its count), y by ComparisonYItems' index, x by
// ComparisonXItems'; a point with a zero coordinate is left out.
QList<QPointF> ComparisonPoints(const TLED &led, int yItem, int xItem);
