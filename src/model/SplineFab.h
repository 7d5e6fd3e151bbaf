#pragma once

// The registry of curve classes: every class that can read a curve file
// registers itself at start-up, and loading a curve of unknown kind tries them
// one after another until one reads it.

#include "model/SplineUnit.h"

#include <QList>
#include <QString>

#include <memory>

class QIODevice;

// A registered curve class: its name and how to make an empty instance.
struct TSplineClass
{
    QString Name;
    std::unique_ptr<TSplineApprox> (*Create)() = nullptr;
};

class SplineFabric
{
public:
    SplineFabric() = delete;

    // Moves the class to the front of the list (adding it when missing); the
    // class registered last is tried first. A class is known by its name.
    static void Register(const TSplineClass &splineClass);
    template<class T> static void Register()
    {
        Register(TSplineClass { T::ClassName(), [] { return std::unique_ptr<TSplineApprox>(new T); } });
    }
    static void Unregister(const QString &className);
    // The registered classes in trial order.
    static QList<TSplineClass> Classes();

    // Tries every class, front to back. A class refusing the format
    // (SplineFileFormatException) passes the input on; any other error
    // propagates. The first curve that holds a point is the result; when every
    // class read nothing, the last one's empty curve is. Raises
    // SplineFileFormatException when the last class refused the format.
    static std::unique_ptr<TSplineApprox> LoadFromFile(const QString &fileName);
    // The same from the stream's current position, to which the stream is put
    // back before each further attempt and before an error propagates.
    static std::unique_ptr<TSplineApprox> LoadFromStream(QIODevice &stream);
};
