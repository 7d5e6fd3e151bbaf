#pragma once

// A registry of classes by identifier: conditions are saved under the
// identifier of their class and created again from it.

#include <QString>
#include <QStringView>

#include <vector>

// A class reference: the class's name and its base, so that "derives from"
// can be asked of classes without objects.
class TMetaClass
{
public:
    TMetaClass(QString name, const TMetaClass *parent)
        : Name(std::move(name))
        , Parent(parent)
    { }
    virtual ~TMetaClass() = default;
    TMetaClass(const TMetaClass &) = delete;
    TMetaClass &operator=(const TMetaClass &) = delete;

    // True for this class itself and for its descendants.
    bool InheritsFrom(const TMetaClass *other) const;

    const QString Name;
    const TMetaClass *const Parent;
};

struct TClassRec
{
    QString Id;
    QString Caption;
    const TMetaClass *Class = nullptr;
};
using TClassRecs = std::vector<TClassRec>;

class TClassesList
{
public:
    explicit TClassesList(const TMetaClass *baseClass = nullptr)
        : BaseClass(baseClass)
    { }

    // Appends unless the id (without regard to case) is taken: by the same
    // class nothing happens, by another one it raises.
    void Add(const QString &id, const TMetaClass *cls, const QString &caption);
    const TMetaClass *FindClassById(QStringView id) const;
    // The id of the last record of that class; empty when none.
    QString IdOfClass(const TMetaClass *cls) const;
    // The caption of the last record whose class has exactly that name.
    QString CaptionOfClassName(QStringView className) const;

    const TClassRecs &ClassRecs() const { return FRecs; }

    const TMetaClass *const BaseClass;

private:
    TClassRecs FRecs;
};
