/*
 * Reads the update configuration: the bytes are decoded by Platform::FromWin1251 and parsed as
 * XML, and each "File" element becomes a TFileInfo whose numbers are checked and whose local path
 * ResolveLocalPath sets or refuses. SafeSubfolder and StaysInside confine that path to the folders
 * that ProgramUpdateFolders gives. MarkChangedFiles needs the resolved Local of each entry; it
 * compares the file there with the server's size and with the zlib CRC-32 from FileCrc32.
 */
#include "net/UpdateConfig.h"

#include "app/AppUtils.h"
#include "app/PathUtils.h"
#include "app/SpecFolders.h"
#include "library/XMLSimpleParse.h"
#include "platform/CodePages.h"
#include "platform/ProcessInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <zlib.h>

namespace {

// The element whose children are the entries: the document itself once the
// reader has made its only top-level element the root, else its first element.
const TXMLDoc *EntriesParent(const TXMLDoc &doc)
{
    // When the reader leaves a document node above the elements, the first element child holds the
    // entries and later top-level elements are ignored; with none there are no entries, which
    // ParseUpdateConfig raises as an error.
    if (doc.IsElement())
        return &doc;
    for (int i = 0; i < doc.ChildCount(); ++i)
        if (doc.Child(i)->IsElement())
            return doc.Child(i);
    return nullptr;
}

qint64 ParseSize(const QString &value, int entry)
{
    bool ok = false;
    // Base 10 after trimming, so "", "0x10" and "-1" all fail.
    const qint64 size = value.trimmed().toLongLong(&ok, 10);
    if (!ok || size < 0)
        throw EUpdateConfigError(QCoreApplication::translate(
            "UpdateConfig", "запись %1: размер \"%2\" не является целым неотрицательным числом")
                                     .arg(entry)
                                     .arg(value));
    return size;
}

// 8 hexadecimal digits, compared as a number: the case of the digits is no
// part of the value.
quint32 ParseCrc(const QString &value, int entry)
{
    const QString text = value.trimmed();
    // Exactly 8 digits and no "0x": "00ab12CD" passes, while "ab12cd" and "0x00ab12" do not. Since
    // 8 hexadecimal digits always fit a quint32, the conversion cannot fail.
    bool ok = text.size() == 8;
    for (const QChar c : text)
        ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
    if (!ok)
        throw EUpdateConfigError(QCoreApplication::translate(
            "UpdateConfig", "запись %1: контрольная сумма \"%2\" не из 8 шестнадцатеричных цифр")
                                     .arg(entry)
                                     .arg(value));
    return text.toUInt(nullptr, 16);
}

// "a/b" of a "local-path" with either separator; none when it is absolute or
// climbs ("..").
std::optional<QString> SafeSubfolder(const QString &localPath)
{
    // Example: "data\.\maps//x" gives "data/maps/x". "C:x" and "/etc" are absolute and "a/../b"
    // climbs, so all three are refused; an empty path gives an empty subfolder.
    QString path = localPath;
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/') || (path.size() >= 2 && path[1] == u':'))
        return std::nullopt;
    QStringList parts;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return std::nullopt;
        if (part != u".")
            parts.append(part);
    }
    return parts.join(u'/');
}

QString Join(const QString &folder, const QString &subfolder, const QString &name)
{
    QString result = IncludeTrailingPathDelimiterW(folder);
    if (!subfolder.isEmpty())
        result += subfolder + u'/';
    return result + name;
}

// Whether path, once the symbolic links of its existing part are followed,
// still lies inside root.
bool StaysInside(const QString &path, const QString &root)
{
    const QString realRoot = QFileInfo(root).exists() ? QFileInfo(root).canonicalFilePath() : QDir::cleanPath(root);
    QString existing = QDir::cleanPath(path);
    QString rest;
    // A link that leads nowhere is followed no better than one that leads out.
    while (
        !existing.isEmpty() && !QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink() && existing != u"/") {
        // Example: with "/opt/p/new/a.txt" missing from "new" down, existing ends as "/opt/p" and
        // rest as "/new/a.txt", so only "/opt/p" is canonicalized.
        const qsizetype at = existing.lastIndexOf(u'/');
        rest = existing.mid(at) + rest;
        existing = at > 0 ? existing.left(at) : QStringLiteral("/");
    }
    const QString real = QFileInfo(existing).canonicalFilePath() + rest;
    // The trailing delimiter keeps a sibling such as "/opt/p2" from passing as inside "/opt/p";
    // the root itself also fails.
    return real.startsWith(IncludeTrailingPathDelimiterW(realRoot));
}

} // namespace

TUpdateTypes ParseUpdateTypes(const QString &text)
{
    TUpdateTypes types = 0;
    // Commas in a row count as one.
    static const QRegularExpression commas(QStringLiteral(",+"));
    // Example: "Full,,Installer" splits into "full" and "installer" and gives bits 2 and 8, that
    // is 10; unknown words add nothing.
    const QStringList pieces = text.toLower().split(commas);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString piece = pieces[i].trimmed();
        if (piece.isEmpty())
            break;
        if (piece == u"full")
            types |= UpdateTypeBit(utFull);
        else if (piece == u"data-only")
            types |= UpdateTypeBit(utDataOnly);
        else if (piece == u"installer")
            types |= UpdateTypeBit(utInstaller);
    }
    return types;
}

void ResolveLocalPath(TFileInfo &info, const QString &localBase, const QString &local, const QString &localPath,
    const TUpdateFolders &folders)
{
    // "self", or neither "local-base" nor "local", names the running program whatever "local-path"
    // says.
    if (localBase == u"self" || (localBase.isEmpty() && local.isEmpty())) {
        info.Local = folders.ProgramFile;
        info.IsProgram = true;
        return;
    }
    const auto refuse = [&info, &local, &localPath] {
        info.Local = ExtractFileNameW(local);
        info.Refused = QCoreApplication::translate("UpdateConfig",
            "Файл \"%1\" не будет обновлён: путь \"%2\" ведёт за пределы папок программы, данных и "
            "документов")
                           .arg(local, localPath);
    };
    // The folder part of "local" is ignored, whichever separator it uses.
    const QString name = ExtractFileNameW(local);
    const std::optional<QString> subfolder = SafeSubfolder(localPath);
    // Control characters (a NUL above all) make no file name on any system.
    const auto control = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
    };
    if (!subfolder || name.isEmpty() || name == u"." || name == u".." || control(name) || control(*subfolder)) {
        refuse();
        return;
    }
    // The program folder is tried first. "appdata" and "docs" move to their own folder only when
    // the file is not already in the program folder, and any other base stays there.
    QString root = folders.ExeFolder;
    QString path = Join(root, *subfolder, name);
    const bool appData = localBase == u"appdata", docs = localBase == u"docs";
    if ((appData || docs) && !QFileInfo::exists(path)) {
        root = appData ? folders.AppDataFolder : folders.DocumentsFolder;
        path = Join(root, *subfolder, name);
    }
    // An empty root, as when the special folder is unknown, refuses the entry.
    if (root.isEmpty() || !StaysInside(path, root)) {
        refuse();
        return;
    }
    info.Local = path;
    // IsProgram also holds when an ordinary entry resolves to the running program file.
    info.IsProgram = SameFileNameW(path, folders.ProgramFile);
}

TFileInfos ParseUpdateConfig(QByteArrayView bytes, const TUpdateFolders &folders)
{
    TXMLDoc doc;
    doc.LoadFromString(Platform::FromWin1251(bytes));
    TFileInfos infos;
    const TXMLDoc *parent = EntriesParent(doc);
    for (int i = 0; parent && i < parent->ChildCount(); ++i) {
        const TXMLDoc &node = *parent->Child(i);
        if (!node.IsNamed(u"File"))
            continue;
        // The 1-based number of this "File" entry, used in the messages. Since any error throws,
        // it equals the count of earlier "File" entries plus one.
        const int entry = int(infos.size()) + 1;
        TFileInfo info;
        info.Remote = node.GetAttribute(u"remote");
        info.Legend = node.GetAttribute(u"legend");
        info.UpdateTypes = ParseUpdateTypes(node.GetAttribute(u"update-type"));
        // Appended to the server's address: anything but a path there would
        // name another server ("@host") or another resource.
        if (!info.Remote.startsWith(u'/') || info.Remote.startsWith(u"//"))
            throw EUpdateConfigError(
                QCoreApplication::translate("UpdateConfig", "запись %1: адрес файла \"%2\" не начинается с \"/\"")
                    .arg(entry)
                    .arg(info.Remote));
        // Installer-only entries and entries of no known kind skip size and CRC and keep -1 and
        // none, so those attributes may be absent from them.
        if (!info.InstallerOnly() && info.UpdateTypes != 0) {
            info.Size = ParseSize(node.GetAttribute(u"size"), entry);
            info.Crc = ParseCrc(node.GetAttribute(u"crc"), entry);
        }
        ResolveLocalPath(info, node.GetAttribute(u"local-base").toLower(), node.GetAttribute(u"local"),
            node.GetAttribute(u"local-path"), folders);
        infos.push_back(std::move(info));
    }
    // Any throw above discards every entry parsed so far, so the caller gets either all entries or
    // none.
    if (infos.empty())
        throw EUpdateConfigError(
            QCoreApplication::translate("UpdateConfig", "в конфигурации нет ни одной записи \"File\""));
    return infos;
}

quint32 Crc32(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // zlib takes a uInt length, so larger buffers go in pieces of 1 GiB, each piece continuing
        // the running CRC.
        const uInt piece = uInt(std::min<qsizetype>(left, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), piece);
        data += piece;
        left -= piece;
    }
    return quint32(crc);
}

std::optional<quint32> FileCrc32(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Reads in 64 KiB blocks; an open or read failure gives none rather than a partial CRC.
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), uInt(got));
    }
    return quint32(crc);
}

void MarkChangedFiles(TFileInfos &infos)
{
    for (TFileInfo &info : infos) {
        // Refused entries never need updating. Entries with no size and CRC to compare (no kind,
        // or installer only) need it only when the local file is missing.
        if (!info.Refused.isEmpty() || info.UpdateTypes == 0 || info.InstallerOnly()) {
            info.NeedsUpdate = !info.Refused.isEmpty() ? false : !QFileInfo::exists(info.Local);
            continue;
        }
        const QFileInfo local(info.Local);
        // A folder or other non-file at Local, or a size that differs from the server's, settles
        // it without reading the file; an unreadable file counts as changed.
        if (!local.isFile() || local.size() != info.Size) {
            info.NeedsUpdate = true;
            continue;
        }
        const std::optional<quint32> crc = FileCrc32(info.Local);
        info.NeedsUpdate = !crc || crc != info.Crc;
    }
}

TUpdateFolders ProgramUpdateFolders()
{
    TUpdateFolders folders;
    folders.ProgramFile = Platform::ProgramFilePath();
    // Without the application object, the exe folder comes from the program file's path and the
    // application-data folder lacks the application's name.
    folders.ExeFolder = MyApp ? MyApp->Files->ExeFolder() : ExtractFilePathW(folders.ProgramFile);
    const QString appData = SpecialFolders().SpecialFolderPath(CSIDL_APPDATA);
    // With no application-data folder known, AppDataFolder stays empty, and ResolveLocalPath then
    // refuses "appdata" entries not found in the program folder.
    if (!appData.isEmpty())
        folders.AppDataFolder = IncludeTrailingPathDelimiterW(appData) + (MyApp ? MyApp->AppName : QString());
    folders.DocumentsFolder = SpecialFolders().SpecialFolderPath(CSIDL_PERSONAL);
    return folders;
}
