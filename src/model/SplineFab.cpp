#include "model/SplineFab.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>

#include <functional>

namespace {

const QString FabricName = QStringLiteral("SplineFabric");

// Built on first use, so registering from other modules' start-up steps does
// not depend on the order of static initialisation.
QList<TSplineClass> &Registry()
{
    static QList<TSplineClass> classes;
    return classes;
}

qsizetype IndexOf(const QString &className)
{
    const QList<TSplineClass> &classes = Registry();
    for (qsizetype i = 0; i < classes.size(); ++i)
        if (classes[i].Name == className)
            return i;
    return -1;
}

QString ClassNames(const QList<TSplineClass> &classes)
{
    QStringList names;
    for (const TSplineClass &c : classes)
        names << c.Name;
    return names.join(QStringLiteral(", "));
}

// The trial loop shared by files and streams. rewind puts the input back where
// the first attempt found it; failure makes the message from the class names.
std::unique_ptr<TSplineApprox> TryClasses(const std::function<void(TSplineApprox &)> &read,
    const std::function<void()> &rewind, const std::function<QString(const QString &)> &failure)
{
    // A copy: a reader that registers a class must not disturb this loop.
    const QList<TSplineClass> classes = Registry();
    std::unique_ptr<TSplineApprox> result;
    bool refused = true; // with no class at all, nobody can read the input
    for (qsizetype i = 0; i < classes.size(); ++i) {
        if (i > 0 && !refused)
            rewind(); // the previous class read without error but found no point
        std::unique_ptr<TSplineApprox> curve = classes[i].Create();
        try {
            read(*curve);
        } catch (const SplineFileFormatException &) {
            rewind();
            refused = true;
            result.reset();
            continue;
        } catch (...) {
            rewind();
            throw;
        }
        refused = false;
        if (!curve->IsEmpty())
            return curve;
        result = std::move(curve);
    }
    if (refused)
        throw SplineFileFormatException(failure(ClassNames(classes)));
    return result;
}

} // namespace

void SplineFabric::Register(const TSplineClass &splineClass)
{
    Unregister(splineClass.Name);
    Registry().prepend(splineClass);
}

void SplineFabric::Unregister(const QString &className)
{
    const qsizetype index = IndexOf(className);
    if (index >= 0)
        Registry().removeAt(index);
}

QList<TSplineClass> SplineFabric::Classes()
{
    return Registry();
}

std::unique_ptr<TSplineApprox> SplineFabric::LoadFromFile(const QString &fileName)
{
    return TryClasses([&](TSplineApprox &curve) { curve.LoadFromFile(fileName); }, [] {},
        [&](const QString &names) {
            return FabricName + QCoreApplication::translate("SplineFab", ": не удалось подобрать класс для ") + fileName + QCoreApplication::translate("SplineFab", " из ")
                + names;
        });
}

std::unique_ptr<TSplineApprox> SplineFabric::LoadFromStream(QIODevice &stream)
{
    const qint64 start = stream.pos();
    return TryClasses([&](TSplineApprox &curve) { curve.LoadFromStream(stream); }, [&] { stream.seek(start); },
        [](const QString &names) {
            return FabricName + QCoreApplication::translate("SplineFab", ": не удалось подобрать класс для загрузки из потока среди ") + names;
        });
}
