/*
 * Serves version strings from an in-memory block of NUL-separated path and value pairs. BuildBlock
 * writes a translation entry first, then one string entry per key. VersionValue reads that
 * translation back to build the string path it then looks up, so both must format language and
 * code page the same way. Only a file that resolves to the running program gets a block; any other
 * instance stays empty and answers nothing.
 */
#include "app/VersionInfo.h"

#include "app/WideSysUtils.h"
#include "platform/BuildVersion.h"

#include <QFileInfo>

namespace {

// The block is a list of NUL-terminated UTF-8 "path" "value" pairs, the path
// being what VerQueryValue would be asked for.
const QString kTranslation = QStringLiteral("\\VarFileInfo\\Translation");

// A name that does not resolve (a missing file) gives an empty canonical path, so it never
// matches, not even another missing name.
bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QByteArray TVersionInfo::BuildBlock(quint16 language, quint16 codePage,
                                    const QList<std::pair<QString, QString>> &strings)
{
    QByteArray block;
    auto add = [&block](const QString &path, const QString &value) {
        block += path.toUtf8();
        block += '\0';
        block += value.toUtf8();
        block += '\0';
    };
    // The translation is stored as two decimal numbers separated by a space; VersionValue splits
    // on that space.
    add(kTranslation, QStringLiteral("%1 %2").arg(language).arg(codePage));
    // Each key path carries language and code page as four lowercase hex digits each: language 9
    // with code page 1200 and key "FileVersion" gives "\StringFileInfo\000904b0\FileVersion".
    for (const auto &[key, value] : strings)
        add(QStringLiteral("\\StringFileInfo\\%1%2\\%3")
                .arg(language, 4, 16, QLatin1Char('0'))
                .arg(codePage, 4, 16, QLatin1Char('0'))
                .arg(key),
            value);
    return block;
}

TVersionInfo TVersionInfo::FromBlock(QByteArray block)
{
    TVersionInfo info;
    info.FData = std::move(block);
    return info;
}

TVersionInfo::TVersionInfo(const QString &fileName)
{
    // Any other file keeps FData empty, so VersionValue returns empty for every key.
    if (!sameFile(fileName, GetProgramFileNameW()))
        return;
    // Russian (0x0419), Windows-1251 (1251 = 0x04E3), as the original resource.
    FData = BuildBlock(0x0419, 1251,
                       {{QStringLiteral("FileVersion"), QStringLiteral(QUARVEL_FILE_VERSION)},
                        {QStringLiteral("ProductName"), QStringLiteral(QUARVEL_PRODUCT_NAME)},
                        {QStringLiteral("ProductVersion"), QStringLiteral(QUARVEL_PRODUCT_VERSION)}});
}

bool TVersionInfo::Query(const QString &subBlock, QString &value) const
{
    const QByteArray wanted = subBlock.toUtf8();
    qsizetype pos = 0;
    // Walks the pairs in order and returns the first match, so a duplicated path answers with its
    // earlier value. For "a\0b\0", keyEnd is 1, valueEnd 3, and pos moves to 4, which ends the
    // loop.
    while (pos < FData.size()) {
        const qsizetype keyEnd = FData.indexOf('\0', pos);
        // A key with no NUL after it cannot be a full pair, so the search stops there.
        if (keyEnd < 0)
            return false;
        qsizetype valueEnd = FData.indexOf('\0', keyEnd + 1);
        // A last value without its NUL runs to the end of the block.
        if (valueEnd < 0)
            valueEnd = FData.size();
        if (QByteArrayView(FData).sliced(pos, keyEnd - pos) == wanted) {
            value = QString::fromUtf8(FData.mid(keyEnd + 1, valueEnd - keyEnd - 1));
            return true;
        }
        pos = valueEnd + 1;
    }
    return false;
}

QString TVersionInfo::VersionValue(const QString &key) const
{
    if (FData.isEmpty())
        return {};
    QString translation;
    if (!Query(kTranslation, translation))
        return {};
    // Anything other than exactly two space-separated parts is treated as having no translation.
    // Parts that are not numbers become 0 and give "0000" in the path.
    const QStringList parts = translation.split(u' ');
    if (parts.size() != 2)
        return {};
    const uint language = parts[0].toUInt();
    const uint codePage = parts[1].toUInt();
    const QString query = QStringLiteral("\\StringFileInfo\\%1%2\\%3")
                              .arg(language, 4, 16, QLatin1Char('0'))
                              .arg(codePage, 4, 16, QLatin1Char('0'))
                              .arg(key);
    QString value;
    return Query(query, value) ? value : QString();
}
