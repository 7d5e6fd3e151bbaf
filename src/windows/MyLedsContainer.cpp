/*
 * Keeps a personal LED list in an INI file whose sections Captions, Families and Bins share
 * decimal ids as keys, with text in Windows-1251. Reload reads the whole file into FItems and the
 * parallel FKeys, setting aside keys that are not numbers. Add, Rename, Delete and ImportOldList
 * edit the file's text inside FIni.Update, whose callback reports whether it changed anything,
 * then reload so memory mirrors the file. Captions must be unique, compared with ASCII letters
 * folded, and are checked against the file at write time. OpenMyLedsList owns the single open list
 * and publishes it through MyLedsList.
 */
#include "windows/MyLedsContainer.h"

#include "platform/CodePages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using Platform::TIniText;

// Null whenever no list is open. Only OpenMyLedsList and CloseMyLedsList set it.
TMyLedsContainer *MyLedsList = nullptr;

namespace {

const QByteArray CaptionsSection = "Captions";
const QByteArray FamiliesSection = "Families";
const QByteArray BinsSection = "Bins";

std::optional<qint32> ParseId(const QByteArray &key)
{
    // The whole trimmed key must be decimal digits with an optional sign. toInt still refuses
    // values that overflow qint32, so "12" gives 12 while "x1" and "99999999999" give nothing.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = QString::fromLatin1(key.trimmed());
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint32 id = text.toInt(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

// Text as the file holds it; text the code page cannot hold would come back
// as "?" and is refused rather than stored changed.
QByteArray Encoded(const QString &text, const QString &what)
{
    const QByteArray bytes = Platform::ToWin1251(text);
    // A round trip that changes the text shows that the code page lost characters.
    if (Platform::FromWin1251(bytes) != text)
        throw Exception(what + QStringLiteral(" \"") + text
            + QCoreApplication::translate("MyLedsContainer", "\" содержит знаки, которые нельзя сохранить в списке."));
    return bytes;
}

QByteArray Caption8(const QString &caption)
{
    // Surrounding blanks are dropped before the emptiness check, so a caption of spaces counts as
    // empty.
    const QString trimmed = caption.trimmed();
    if (trimmed.isEmpty())
        throw Exception(QCoreApplication::translate("MyLedsContainer", "Укажите имя элемента."));
    return Encoded(trimmed, QCoreApplication::translate("MyLedsContainer", "Подпись"));
}

// The key of the entry with that caption in the file's text, other than except.
std::optional<QByteArray> KeyOfCaption(const TIniText &text, QByteArrayView caption, QByteArrayView except = {})
{
    for (const QByteArray &key : text.KeyNames(CaptionsSection)) {
        // Skipping except lets an entry keep its own caption, even in another letter case, when
        // renamed.
        if (!except.isEmpty() && key == except)
            continue;
        // A missing caption value compares as empty.
        if (TMyLedsContainer::SameCaption(text.Value(CaptionsSection, key).value_or(QByteArray()), caption))
            return key;
    }
    return std::nullopt;
}

qint32 NewIdOf(const TIniText &text)
{
    // Starting from 0 makes the first id 1. Keys that are not numbers are ignored, so keys 3, 7
    // and "x" give 8.
    qint32 greatest = 0;
    for (const QByteArray &key : text.KeyNames(CaptionsSection))
        if (const std::optional<qint32> id = ParseId(key))
            greatest = std::max(greatest, *id);
    return greatest + 1;
}

QString DuplicateMessage() { return QCoreApplication::translate("MyLedsContainer", "Элемент с такой подписью уже существует!"); }

void AddTo(TIniText &text, const QByteArray &caption, const QByteArray &family, const QByteArray &bin)
{
    // The id comes from the file's current text, so entries added meanwhile by another copy are
    // counted.
    const QByteArray key = QByteArray::number(NewIdOf(text));
    text.SetValue(CaptionsSection, key, caption);
    text.SetValue(FamiliesSection, key, family);
    text.SetValue(BinsSection, key, bin);
}

// A refused write names the file; the list stays as it was.
template<class F> void Guard(const QString &fileName, F &&action)
{
    try {
        // Only INI file errors are reworded; other exceptions pass through unchanged.
        action();
    } catch (const Platform::EIniFileError &error) {
        throw Exception(error.Message() + QStringLiteral(" (file: ") + fileName + QLatin1Char(')'));
    }
}

} // namespace

TMyLedsContainer::TMyLedsContainer(const QString &fileName)
    : FIni(fileName)
{
    // A file that cannot be read makes the constructor throw.
    Reload();
}

void TMyLedsContainer::Reload()
{
    TIniText text;
    Guard(FileName(), [&] { text = FIni.Read(); });
    // Results are gathered in locals and moved in only at the end, so a failed read leaves the
    // previous contents in place.
    std::vector<TMyLedItem> items;
    std::vector<QByteArray> keys;
    QStringList skipped;
    for (const QByteArray &key : text.KeyNames(CaptionsSection)) {
        const std::optional<qint32> id = ParseId(key);
        if (!id) {
            // A skipped key is kept as text so it can be reported to the user.
            skipped.append(Platform::FromWin1251(key));
            continue;
        }
        TMyLedItem item;
        item.Id = *id;
        item.Caption = Platform::FromWin1251(text.Value(CaptionsSection, key).value_or(QByteArray()));
        item.Family = Platform::FromWin1251(text.Value(FamiliesSection, key).value_or(QByteArray()));
        item.Bin = Platform::FromWin1251(text.Value(BinsSection, key).value_or(QByteArray()));
        items.push_back(std::move(item));
        // FKeys has the same index as FItems and holds each key as the file writes it, so later
        // updates address the same key even when it is written as, say, "+5".
        keys.push_back(key);
    }
    FItems = std::move(items);
    FKeys = std::move(keys);
    FSkippedKeys = std::move(skipped);
}

bool TMyLedsContainer::SameCaption(QByteArrayView a, QByteArrayView b)
{
    // Only A–Z are folded, so Cyrillic letters must match exactly.
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

qint32 TMyLedsContainer::IdOfCaption(const QString &caption) const
{
    // Comparison happens in the file's encoding, matching the check made against the file itself.
    // The result is −1 when no entry matches.
    const QByteArray wanted = Platform::ToWin1251(caption);
    for (const TMyLedItem &item : FItems)
        if (SameCaption(Platform::ToWin1251(item.Caption), wanted))
            return item.Id;
    return -1;
}

qint32 TMyLedsContainer::NewId() const
{
    // NewId counts only the entries in memory, whereas Add takes its id from the file's text.
    qint32 greatest = 0;
    for (const TMyLedItem &item : FItems)
        greatest = std::max(greatest, item.Id);
    return greatest + 1;
}

void TMyLedsContainer::Add(const QString &caption, const QString &family, const QString &bin)
{
    // Every encoding check runs before the file is touched, so refused text is never partly
    // written.
    const QByteArray caption8 = Caption8(caption);
    const QByteArray family8 = Encoded(family, QCoreApplication::translate("MyLedsContainer", "Название"));
    const QByteArray bin8 = Encoded(bin, QCoreApplication::translate("MyLedsContainer", "Бин"));
    // The memory check uses the trimmed caption decoded back from its bytes, which is exactly what
    // would be stored.
    if (IdOfCaption(Platform::FromWin1251(caption8)) >= 0)
        throw Exception(DuplicateMessage());
    bool duplicate = false;
    Guard(FileName(), [&] {
        FIni.Update([&](TIniText &text) {
            // Another copy of the program may have stored the caption meanwhile.
            if (KeyOfCaption(text, caption8)) {
                duplicate = true;
                return false;
            }
            AddTo(text, caption8, family8, bin8);
            return true;
        });
    });
    // The reload runs even on a duplicate so the list shows the other copy's entry before the
    // refusal is thrown.
    Reload();
    if (duplicate)
        throw Exception(DuplicateMessage());
}

void TMyLedsContainer::Rename(qint32 id, const QString &caption)
{
    const auto found
        = std::find_if(FItems.begin(), FItems.end(), [id](const TMyLedItem &item) { return item.Id == id; });
    // An unknown id is ignored without an error.
    if (found == FItems.end())
        return;
    const QByteArray key = FKeys[std::size_t(found - FItems.begin())];
    const QByteArray caption8 = Caption8(caption);
    bool duplicate = false;
    Guard(FileName(), [&] {
        FIni.Update([&](TIniText &text) {
            if (KeyOfCaption(text, caption8, key)) {
                duplicate = true;
                return false;
            }
            // If another copy deleted the entry, its caption is missing and nothing is written.
            // The reload then drops the entry.
            return text.Value(CaptionsSection, key).has_value() && text.SetValue(CaptionsSection, key, caption8);
        });
    });
    Reload();
    if (duplicate)
        throw Exception(DuplicateMessage());
}

void TMyLedsContainer::Delete(qint32 id)
{
    if (id < 0)
        return;
    // For an id not in memory the decimal key is tried, so an entry present only in the file can
    // still be deleted.
    QByteArray key = QByteArray::number(id);
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Id == id)
            key = FKeys[i];
    Guard(FileName(), [&] {
        FIni.Update([&](TIniText &text) {
            bool changed = false;
            for (const QByteArray &section : { CaptionsSection, FamiliesSection, BinsSection })
                changed = text.DeleteKey(section, key) || changed;
            return changed;
        });
    });
    Reload();
}

QStringList TMyLedsContainer::ImportOldList(const QString &fileName)
{
    // The old file is read outside Guard, so its error message does not name the file.
    // OpenMyLedsList catches this error.
    const TIniText old = Platform::TIniFile(fileName).Read();
    QStringList skipped;
    Guard(FileName(), [&] {
        FIni.Update([&](TIniText &text) {
            // The list is emptied inside the callback, so each run of it starts with an empty
            // list.
            skipped.clear();
            bool changed = false;
            // In the old format, sections Family and Bin are keyed by caption. Checking against
            // the text being built also skips captions repeated within the old file.
            for (const QByteArray &caption : old.KeyNames("Family")) {
                if (caption.trimmed().isEmpty() || KeyOfCaption(text, caption)) {
                    skipped.append(Platform::FromWin1251(caption));
                    continue;
                }
                AddTo(text, caption, old.Value("Family", caption).value_or(QByteArray()),
                    old.Value("Bin", caption).value_or(QByteArray()));
                changed = true;
            }
            return changed;
        });
    });
    Reload();
    return skipped;
}

namespace {
std::unique_ptr<TMyLedsContainer> TheList;
} // namespace

QString OpenMyLedsList(const QString &newPath, const QString &oldPath)
{
    // The current list is closed first, so MyLedsList stays null if opening fails.
    CloseMyLedsList();
    const bool existed = QFileInfo::exists(newPath);
    QStringList notes;
    try {
        TheList = std::make_unique<TMyLedsContainer>(newPath);
        MyLedsList = TheList.get();
        // The old list is imported only when the new file did not exist before opening it.
        if (!existed && QFileInfo::exists(oldPath)) {
            const QStringList skipped = MyLedsList->ImportOldList(oldPath);
            if (!skipped.isEmpty())
                notes << QCoreApplication::translate("MyLedsContainer", "Из файла %1 не перенесены элементы с повторяющимися или пустыми подписями: %2")
                             .arg(oldPath, skipped.join(QStringLiteral(", ")));
        }
        if (!MyLedsList->SkippedKeys().isEmpty())
            notes << QCoreApplication::translate("MyLedsContainer", "В файле %1 пропущены записи с неверными номерами: %2")
                         .arg(newPath, MyLedsList->SkippedKeys().join(QStringLiteral(", ")));
    } catch (const Exception &error) {
        notes << QCoreApplication::translate("MyLedsContainer", "Личный список светодиодов не открыт: ") + error.Message();
    } catch (const Platform::EIniFileError &error) {
        notes << QCoreApplication::translate("MyLedsContainer", "Личный список светодиодов не открыт: ") + error.Message();
    }
    return notes.join(QLatin1Char('\n'));
}

void CloseMyLedsList()
{
    // The pointer is cleared before the object it points to is destroyed.
    MyLedsList = nullptr;
    TheList.reset();
}
