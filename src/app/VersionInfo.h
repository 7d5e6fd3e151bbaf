#pragma once

// Version strings of a program file. On this platform the running program's
// version block is compiled in from the build (product name, file and product
// versions); any other file has none.

#include <QByteArray>
#include <QString>

class TVersionInfo
{
public:
    explicit TVersionInfo(const QString &fileName);

    // The string of a version key such as "FileVersion"; empty when the file has
    // no version block or the block has no such key.
    QString VersionValue(const QString &key) const;

    int Size() const { return int(FData.size()); }
    const QByteArray &Data() const { return FData; }

    // A version block built from a translation and string pairs, in the form
    // VersionValue queries; used for the program's own block and by tests.
    static QByteArray BuildBlock(quint16 language, quint16 codePage,
                                 const QList<std::pair<QString, QString>> &strings);

    // Wraps an existing block (for tests).
    static TVersionInfo FromBlock(QByteArray block);

private:
    TVersionInfo() = default;
    // Looks a sub-block path up in the block, as VerQueryValue does.
    bool Query(const QString &subBlock, QString &value) const;

    QByteArray FData;
};
