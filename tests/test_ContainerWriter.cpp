/*
 * Tests the container writer: packing a folder into cells with a packing choice per cell and
 * reading them back, picking the smaller of two packings, refusing names that cannot be read back
 * or a device that cannot be written, and collecting folder sources through relative paths and
 * symbolic links.
 */
#include "app/Exceptions.h"
#include "library/ContainerWriter.h"
#include "library/FileContainer.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The same seed gives the same bytes, so the expected data can be rebuilt later; random bytes
// compress poorly.
QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray data(size, '\0');
    for (char &c : data)
        c = char(random.bounded(256u));
    return data;
}

} // namespace

TEST(ContainerWriter, PacksAFolderWithAChoicePerCell)
{
    TempDir dir;
    const QByteArray xml = QByteArray("<library>") + QByteArray(5000, ' ') + "</library>";
    dir.write(QStringLiteral("src/bins.xml"), xml);
    dir.write(QStringLiteral("src/Curves/a.spl"), "ZTpl2 curve a");
    dir.write(QStringLiteral("src/Curves/Sub/b.spl"), QByteArray(3000, 'b'));
    dir.write(QStringLiteral("src/Tags/new.png"), RandomBytes(2000, 1));
    // An empty dot file is still packed: hidden names are not skipped.
    dir.write(QStringLiteral("src/.hidden"), "");

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TContainerWriter writer(out);
    QStringList offered;
    // The callback gets each cell's name, relative to the folder with backslash separators, and
    // its data, and returns the packing for that cell.
    writer.AddFolder(dir.file(QStringLiteral("src")), QString(), [&](const QString &name, QByteArrayView) {
        offered << name;
        if (name.startsWith(u"Curves\\"))
            return TCellPacking::LZW;
        if (name.endsWith(u".png"))
            return TCellPacking::Smallest;
        return TCellPacking::Zlib;
    });
    // Order is ordinal by full cell name: '.' sorts before capitals, and 'S' (0x53) before 'a'
    // (0x61), so Curves\Sub\b.spl precedes Curves\a.spl, and "Tags" precedes "bins".
    EXPECT_EQ(offered,
        (QStringList {
            u".hidden"_qs, u"Curves\\Sub\\b.spl"_qs, u"Curves\\a.spl"_qs, u"Tags\\new.png"_qs, u"bins.xml"_qs }));
    EXPECT_EQ(writer.CellCount(), 5);
    // BytesWritten counts everything sent to the device, so it equals the buffer size.
    EXPECT_EQ(writer.BytesWritten(), out.data().size());

    TMemoryDataContainerReadOnly c(QString(), out.data());
    const struct
    {
        const char16_t *name;
        QByteArray data;
        char16_t version;
    } expected[] = {
        { u".hidden", "", CellVersionPlain }, // empty data is never packed
        { u"Curves\\Sub\\b.spl", QByteArray(3000, 'b'), CellVersionLZW },
        { u"Curves\\a.spl", "ZTpl2 curve a", CellVersionLZW },
        { u"Tags\\new.png", RandomBytes(2000, 1), CellVersionPlain }, // random data packs worst
        { u"bins.xml", xml, CellVersionZlib },
    };
    // First and Next walk the cells in stored order and return false past the last; each cell is
    // unpacked before its Data is compared with the original bytes.
    bool more = c.First();
    for (const auto &cell : expected) {
        ASSERT_TRUE(more);
        EXPECT_EQ(c.Cell().Name(), QString::fromUtf16(cell.name));
        EXPECT_EQ(c.Cell().Version(), cell.version) << c.Cell().Name().toStdString();
        c.Cell().Unpack();
        EXPECT_EQ(c.Cell().Data(), cell.data);
        more = c.Next();
    }
    EXPECT_FALSE(more);
}

TEST(ContainerWriter, SmallestPicksTheBetterPacking)
{
    // Runs of one byte: LZW cannot beat deflate's long matches.
    EXPECT_EQ(EncodeContainerCell(u"a"_qs, QByteArray(100000, 'a'), TCellPacking::Smallest).at(0), 'C');
    EXPECT_EQ(EncodeContainerCell(u"a"_qs, "tiny", TCellPacking::Smallest).at(0), 'B');
}

TEST(ContainerWriter, RefusesWhatCannotBeReadBack)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TContainerWriter writer(out);
    writer.AddCell(QStringLiteral("Tags\\a.png"), "a", TCellPacking::Plain);
    // Names are compared as a reader would see them: "./tags/A.PNG" clashes with "Tags\a.png"
    // despite the leading "./", the slash and the case.
    EXPECT_THROW(writer.AddCell(QStringLiteral("./tags/A.PNG"), "b", TCellPacking::Plain), Exception);
    // Characters an AnsiName cell cannot store are refused.
    EXPECT_THROW(writer.AddCell(QStringLiteral("日本.png"), "c", TCellPacking::AnsiName), Exception);
    // The name limit is 65535 UTF-16 units: 70000 is refused and exactly 65535 accepted.
    EXPECT_THROW(writer.AddCell(QString(70000, u'n'), "d", TCellPacking::Plain), Exception);
    writer.AddCell(QString(65535, u'n'), "e", TCellPacking::Plain);
    // Refused cells are not counted.
    EXPECT_EQ(writer.CellCount(), 2);

    QBuffer closed;
    // The buffer was never opened, so the first write fails and AddCell throws rather than
    // dropping the cell.
    TContainerWriter failing(closed);
    EXPECT_THROW(failing.AddCell(QStringLiteral("x"), "x", TCellPacking::Plain), Exception);
}

TEST(ContainerWriter, CollectsAFolderGivenRelativelyAndFollowsLinks)
{
    TempDir dir;
    dir.write(QStringLiteral("src/a.txt"), "a");
    dir.write(QStringLiteral("src/Sub/b.txt"), "b");
    dir.write(QStringLiteral("shared/c.txt"), "c");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("shared")), dir.file(QStringLiteral("src/Linked"))));

    // Relative to the current folder, "../" included: names are still below the folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.file(QStringLiteral("src/Sub"))));
    QList<TContainerSource> sources;
    // The current folder is process-wide, so it is restored on the error path too before
    // rethrowing.
    try {
        sources = CollectContainerFolder(QStringLiteral("../../src"));
    } catch (...) {
        QDir::setCurrent(previous);
        throw;
    }
    QDir::setCurrent(previous);
    QStringList names, paths;
    QByteArray data;
    for (const TContainerSource &source : sources) {
        names << source.CellName;
        paths << source.RelativePath;
        // Reading through a path built from RelativePath checks that it uses forward slashes under
        // the folder, while CellName uses backslashes.
        data += ReadContainerSource(
            { source.CellName, source.RelativePath, dir.file(u"src/"_qs + source.RelativePath) });
    }
    EXPECT_EQ(names, (QStringList { u"Linked\\c.txt"_qs, u"Sub\\b.txt"_qs, u"a.txt"_qs }));
    EXPECT_EQ(paths, (QStringList { u"Linked/c.txt"_qs, u"Sub/b.txt"_qs, u"a.txt"_qs }));
    // Sources come in cell-name order, Linked before Sub before a.txt, so the data concatenates to
    // c, b, a.
    EXPECT_EQ(data, "cba");

    // A link back up would never end; a missing folder is no empty one.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("src")), dir.file(QStringLiteral("src/Sub/Up"))));
    try {
        CollectContainerFolder(dir.file(QStringLiteral("src")));
        ADD_FAILURE() << "a looping link was followed";
    } catch (const EFOpenError &e) {
        // The error names the path of the looping link.
        EXPECT_TRUE(e.Message().contains(u"Sub/Up")) << e.Message().toStdString();
    }
    // A folder that does not exist throws instead of yielding an empty list.
    EXPECT_THROW(CollectContainerFolder(dir.file(QStringLiteral("none"))), EFOpenError);
}
