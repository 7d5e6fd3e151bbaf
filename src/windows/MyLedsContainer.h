#pragma once

// The personal LED list: LEDs and bins the user stored under captions of
// their own, kept in a small INI file ("Captions", "Families" and "Bins", one
// decimal id per entry as the key in all three). The LED selector edits it;
// the main window opens it at start, importing the older list file once.

#include "app/Exceptions.h"
#include "platform/IniFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TMyLedItem
{
    qint32 Id = 0;
    QString Caption;
    QString Family;
    QString Bin;
};

class TMyLedsContainer
{
public:
    // Opens the file (it need not exist) and reads it.
    explicit TMyLedsContainer(const QString &fileName);

    const QString &FileName() const { return FIni.FileName(); }
    // Reads the entries anew, in the file order of "Captions". A key that is
    // no decimal id is left in the file but not listed (SkippedKeys).
    void Reload();
    const std::vector<TMyLedItem> &Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    // Keys of "Captions" the last Reload could not read as ids.
    const QStringList &SkippedKeys() const { return FSkippedKeys; }

    // The id of the first entry with that caption (Latin letters compared
    // without regard to case, everything else exactly), else -1.
    qint32 IdOfCaption(const QString &caption) const;
    // One more than the greatest id, at least 1.
    qint32 NewId() const;

    // Stores a new entry under NewId. A caption already in the list, an empty
    // one, or text the file's code page cannot hold raises Exception and
    // writes nothing.
    void Add(const QString &caption, const QString &family, const QString &bin);
    // Gives the entry a new caption under the same rules; the entry may keep
    // its own caption in another letter case.
    void Rename(qint32 id, const QString &caption);
    // Removes the entry; a negative id does nothing.
    void Delete(qint32 id);
    // Adds the entries of the older list file (captions as keys of "Family",
    // values in "Family" and "Bin"), in its order, in one write. Captions
    // that cannot be added (already listed, empty, not storable) are skipped
    // and returned.
    QStringList ImportOldList(const QString &fileName);

    // The caption comparison of the list.
    static bool SameCaption(QByteArrayView a, QByteArrayView b);

private:
    Platform::TIniFile FIni;
    std::vector<TMyLedItem> FItems;
    std::vector<QByteArray> FKeys; // each item's key as the file spells it
    QStringList FSkippedKeys;
};

// The personal list of the program, made by OpenMyLedsList; null before.
extern TMyLedsContainer *MyLedsList;

// Opens the program's personal list on newPath; when that file does not exist
// and oldPath does, imports the older file (once: the new file exists from
// then on, the older one stays). What went wrong without stopping the start
// (an unreadable file, keys or entries skipped) is returned as one message
// for the user; empty when all went well.
QString OpenMyLedsList(const QString &newPath, const QString &oldPath);
void CloseMyLedsList();
