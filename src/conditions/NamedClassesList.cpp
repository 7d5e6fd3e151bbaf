/*
 * Keeps the class registry as a list of records holding an id, a caption and a class, in the order
 * they were added. Lookup by id ignores case. Looking up a class or a class name searches
 * backwards, so the last matching record wins. Add rejects a class outside BaseClass and a second
 * class under an id that is already taken.
 */
#include "conditions/NamedClassesList.h"

#include "app/Exceptions.h"

bool TMetaClass::InheritsFrom(const TMetaClass *other) const
{
    // Walks up the Parent chain from this class, so a class counts as inheriting from itself; a
    // null other never matches.
    for (const TMetaClass *cls = this; cls; cls = cls->Parent)
        if (cls == other)
            return true;
    return false;
}

void TClassesList::Add(const QString &id, const TMetaClass *cls, const QString &caption)
{
    // With no BaseClass, any class is accepted.
    if (BaseClass && !cls->InheritsFrom(BaseClass))
        throw Exception(
            QStringLiteral("ClassesList.Add: класс ") + cls->Name + QStringLiteral(" не наследует ") + BaseClass->Name);
    if (const TMetaClass *taken = FindClassById(id)) {
        // Registering the same class under the same id again returns without adding a second
        // record.
        if (taken == cls)
            return;
        throw Exception(QStringLiteral("ClassesList.Add: попытка переопределить идентификатор ") + id
            + QStringLiteral(", уже занятый ") + taken->Name);
    }
    FRecs.push_back({ id, caption, cls });
}

const TMetaClass *TClassesList::FindClassById(QStringView id) const
{
    for (const TClassRec &rec : FRecs)
        if (rec.Id.compare(id, Qt::CaseInsensitive) == 0)
            return rec.Class;
    return nullptr;
}

QString TClassesList::IdOfClass(const TMetaClass *cls) const
{
    for (auto it = FRecs.rbegin(); it != FRecs.rend(); ++it)
        if (it->Class == cls)
            return it->Id;
    return {};
}

QString TClassesList::CaptionOfClassName(QStringView className) const
{
    for (auto it = FRecs.rbegin(); it != FRecs.rend(); ++it)
        if (it->Class->Name == className)
            return it->Caption;
    return {};
}
