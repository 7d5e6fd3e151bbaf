/*
 * Tests TMemoryDataContainerReadOnly and TMemoryDataContainer against container images built in
 * memory or written to a temporary folder. An image is a run of cells: either EncodeContainerCell
 * output, or RawCell bytes whose header fields may contradict the data that follows. The tests
 * cover name matching, each cell version and packing, the access modes that choose between cells
 * and loose files beside the container, and unpack failures. They also cover unreadable cells that
 * stop a scan, the read position left after a lookup, and which class writes its image back on
 * destruction.
 */
#include "library/ContainerWriter.h"
#include "library/FileContainer.h"
#include "library/LZWEncoder.h"
#include "support/TempDir.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <zlib.h>

namespace {

QByteArray Zlib(const QByteArray &data)
{
    // compress2 writes the real compressed length back through size, so truncating to it drops the
    // unused tail of the compressBound-sized buffer.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
        uLong(data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

// A cell as it lies in the file, sizes as given (so they may lie).
QByteArray RawCell(char16_t version, const QString &name, const QByteArray &stored, qint64 unpackedSize = 0,
    std::optional<qint64> storedSize = {})
{
    // Layout: version and name length as little-endian 16-bit values, then the name as UTF-16
    // units, then, for zlib and LZW cells only, the 64-bit unpacked size, then the 64-bit stored
    // size and the stored bytes.
    QByteArray out(4, '\0');
    qToLittleEndian<quint16>(version, out.data());
    // The name length counts UTF-16 units, not bytes, so "cut.txt" gives 7 and 14 name bytes.
    qToLittleEndian<quint16>(quint16(name.size()), out.data() + 2);
    for (const QChar c : name) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        out.append(unit, 2);
    }
    char number[8];
    if (version == CellVersionZlib || version == CellVersionLZW) {
        qToLittleEndian<qint64>(unpackedSize, number);
        out.append(number, 8);
    }
    // Without storedSize the real byte count is written; passing one lets a test claim more or
    // fewer bytes than actually follow.
    qToLittleEndian<qint64>(storedSize.value_or(stored.size()), number);
    out.append(number, 8);
    return out + stored;
}

// The bytes with one bit of the byte at `index` flipped.
QByteArray Flipped(QByteArray bytes, qsizetype index, int bit = 0)
{
    // Flips a single bit, e.g. bit 0 turns 'A' into '@', so a stream keeps its length but no
    // longer matches its check value.
    bytes[index] = char(bytes[index] ^ (1 << bit));
    return bytes;
}

QByteArray LZWHeader(qint32 width, qint64 bitCount)
{
    // Twelve bytes, with a 32-bit width at offset 0 and a 64-bit bit count at offset 4, both
    // little-endian.
    QByteArray head(12, '\0');
    qToLittleEndian(width, head.data());
    qToLittleEndian(bitCount, head.data() + 4);
    return head;
}

QByteArray Cell(const QString &name, const QByteArray &data, TCellPacking packing = TCellPacking::Plain)
{
    // Builds a well-formed cell through the real encoder, unlike RawCell.
    return EncodeContainerCell(name, data, packing);
}

QByteArray Get(TCustomDataContainer &container, const QString &name)
{
    QByteArray data;
    // A miss is reported as a test failure naming the cell, so callers can compare the returned
    // bytes directly.
    EXPECT_TRUE(container.GetCellData(name, data)) << name.toStdString();
    return data;
}

} // namespace

TEST(FileContainer, EmptyContainer)
{
    TempDir dir;
    TMemoryDataContainerReadOnly fromFile(dir.write(QStringLiteral("Data.container"), {}));
    // A container with no file name and no image counts as empty too.
    TMemoryDataContainerReadOnly unnamed { QString() };
    for (TCustomDataContainer *c :
        { static_cast<TCustomDataContainer *>(&fromFile), static_cast<TCustomDataContainer *>(&unnamed) }) {
        EXPECT_FALSE(c->First());
        EXPECT_TRUE(c->AtEnd());
        // Pre-filled so the test shows a miss clears the output rather than leaving it as it was.
        QByteArray data = "stale";
        EXPECT_FALSE(c->GetCellData(QStringLiteral("bins.xml"), data));
        EXPECT_TRUE(data.isEmpty());
        EXPECT_FALSE(c->FindCell(QStringLiteral("bins.xml")));
    }
    // A named container file that does not exist fails at construction, unlike an unnamed empty
    // one.
    EXPECT_THROW(TMemoryDataContainerReadOnly(dir.file(QStringLiteral("missing.container"))), EFOpenError);
}

TEST(FileContainer, StrayTrailingByteIsIgnored)
{
    // The single trailing byte is shorter than a 16-bit cell version, so the scan ends there
    // without an error.
    TMemoryDataContainerReadOnly c(QString(), Cell(QStringLiteral("bins.xml"), "<xml/>") + "\x42");
    EXPECT_EQ(c.Cell().Name(), QStringLiteral("bins.xml")); // the first cell is read on opening
    EXPECT_EQ(Get(c, QStringLiteral("bins.xml")), QByteArray("<xml/>"));
    ASSERT_TRUE(c.First());
    EXPECT_FALSE(c.Next());
    EXPECT_TRUE(c.AtEnd());
    // Past the last cell there is no current cell, so its name is empty.
    EXPECT_TRUE(c.Cell().Name().isEmpty());
}

TEST(FileContainer, SpellingsOfOneName)
{
    // The second cell uses the AnsiName packing, which reads back with version CellVersionAnsi.
    const QByteArray image = Cell(QStringLiteral("Curves\\abc.spl"), "curve")
        + Cell(QStringLiteral("Кривые/Ёлка.spl"), "ansi", TCellPacking::AnsiName);
    TMemoryDataContainerReadOnly c(QString(), image);
    // Lookups treat backslash and slash alike, drop a leading "./" or ".\", and ignore letter
    // case.
    for (const char16_t *name : { u"Curves/abc.spl", u".\\Curves\\ABC.SPL", u"curves\\abc.spl", u"./CURVES/abc.spl" })
        EXPECT_EQ(Get(c, QString::fromUtf16(name)), QByteArray("curve"));
    EXPECT_EQ(Get(c, QStringLiteral("кривые\\ёЛКА.SPL")), QByteArray("ansi"));
    EXPECT_EQ(c.Cell().Version(), CellVersionAnsi);
    EXPECT_EQ(c.Cell().Name(), QStringLiteral("Кривые/Ёлка.spl"));
    // A trailing separator or a leading ".." part makes a different name, so neither matches.
    EXPECT_FALSE(c.FindCell(QStringLiteral("Curves\\abc.spl\\")));
    EXPECT_FALSE(c.FindCell(QStringLiteral("..\\Curves\\abc.spl")));
}

TEST(FileContainer, EveryVersionReads)
{
    QByteArray text;
    // 500 repetitive lines give the packers something to compress; each cell then appends its own
    // name so that no two contents are equal.
    for (int i = 0; i < 500; ++i)
        text += "<bin name=\"B" + QByteArray::number(i % 7) + "\" flux=\"" + QByteArray::number(i * 1.5) + "\"/>\n";
    const struct
    {
        TCellPacking packing;
        char16_t version;
        const char16_t *name;
    } cells[] = {
        { TCellPacking::AnsiName, CellVersionAnsi, u"Теги\\a.png" },
        { TCellPacking::Plain, CellVersionPlain, u"bins.xml" },
        { TCellPacking::Zlib, CellVersionZlib, u"Curves\\z.spl" },
        { TCellPacking::LZW, CellVersionLZW, u"Curves\\l.spl" },
    };
    QByteArray image;
    for (const auto &cell : cells)
        image += Cell(QString::fromUtf16(cell.name), text + QString::fromUtf16(cell.name).toUtf8(), cell.packing);
    TMemoryDataContainerReadOnly c(QString(), image);
    // GetCellData leaves the cell it returned as the current cell, already unpacked, so its
    // version and Unpacked flag can be checked.
    for (const auto &cell : cells) {
        const QString name = QString::fromUtf16(cell.name);
        EXPECT_EQ(Get(c, name), text + name.toUtf8());
        EXPECT_EQ(c.Cell().Version(), cell.version);
        EXPECT_TRUE(c.Cell().Unpacked());
    }
    QStringList order;
    // First and Next walk the cells in file order, whatever lookups came before.
    for (bool more = c.First(); more; more = c.Next())
        order << c.Cell().Name();
    EXPECT_EQ(order, (QStringList { u"Теги\\a.png"_qs, u"bins.xml"_qs, u"Curves\\z.spl"_qs, u"Curves\\l.spl"_qs }));
}

TEST(FileContainer, AccessModesAndLooseFiles)
{
    TempDir dir;
    // The container holds inside.txt and both.txt; loose.txt and a different both.txt lie beside
    // it as plain files.
    const QString file = dir.write(QStringLiteral("Data.container"),
        Cell(QStringLiteral("inside.txt"), "in container")
            + Cell(QStringLiteral("both.txt"), "container copy", TCellPacking::LZW));
    dir.write(QStringLiteral("loose.txt"), "loose only");
    dir.write(QStringLiteral("both.txt"), "loose copy");
    TMemoryDataContainerReadOnly c(file);

    const QByteArray none = "-";
    // Expected per mode: 0 reads only cells; 1 prefers a loose file over a cell; 2 prefers a cell
    // over a loose file; 3 reads only loose files; 4 and 255 find nothing. The value none marks a
    // miss.
    const struct
    {
        int mode;
        QByteArray inside, loose, both;
    } cases[] = {
        { 0, "in container", none, "container copy" },
        { 1, "in container", "loose only", "loose copy" },
        { 2, "in container", "loose only", "container copy" },
        { 3, none, "loose only", "loose copy" },
        { 4, none, none, none },
        { 255, none, none, none },
    };
    for (const auto &row : cases) {
        c.SetAccessMode(uint8_t(row.mode));
        const std::pair<const char16_t *, QByteArray> lookups[] = {
            { u"inside.txt", row.inside },
            { u"loose.txt", row.loose },
            { u"both.txt", row.both },
            // a loose file is looked for by its last name part beside the container
            { u"Some\\Folder\\loose.txt", row.loose },
        };
        for (const auto &[name, expected] : lookups) {
            QByteArray data = "stale";
            const bool found = c.GetCellData(QString::fromUtf16(name), data);
            EXPECT_EQ(found ? data : none, expected)
                << "mode " << row.mode << " " << QString::fromUtf16(name).toStdString();
            // A miss must leave data empty, not "stale".
            if (!found) {
                EXPECT_TRUE(data.isEmpty());
            }
        }
    }
    // A loose file named by its full path.
    c.SetAccessMode(3);
    // In mode 3 the full path of the loose file works as well as its bare name.
    EXPECT_EQ(Get(c, dir.file(QStringLiteral("loose.txt"))), QByteArray("loose only"));
}

TEST(FileContainer, LooseFileThatIsNoRegularFile)
{
    TempDir dir;
    // The loose-file lookups below must refuse anything that is not a regular file: a FIFO, a
    // folder, and an empty name.
    const QString pipe = dir.file(QStringLiteral("pipe.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    dir.write(QStringLiteral("Sub/x.txt"), "x");
    // The container file does not exist; passing an empty image keeps construction from raising
    // the open error a missing file would.
    TMemoryDataContainerReadOnly c(dir.file(QStringLiteral("Data.container")), {});
    c.SetAccessMode(3);
    QByteArray data;
    EXPECT_FALSE(c.GetCellData(pipe, data)); // would block for ever if opened
    EXPECT_FALSE(c.GetCellData(QStringLiteral("pipe.xml"), data));
    // Sub is a folder lying beside the container, so it is found by name but must not be read.
    EXPECT_FALSE(c.GetCellData(QStringLiteral("Sub"), data));
    EXPECT_FALSE(c.GetCellData(QString(), data));
}

TEST(FileContainer, ZlibCellGivesExactlyItsUnpackedSize)
{
    // The stream inflates to the 13 bytes of "Hello, world!" but the header claims 5, so exactly
    // the first five come back.
    const QByteArray image = RawCell(CellVersionZlib, QStringLiteral("short.txt"), Zlib("Hello, world!"), 5);
    TMemoryDataContainerReadOnly c(QString(), image);
    EXPECT_EQ(Get(c, QStringLiteral("short.txt")), QByteArray("Hello"));

    // Large enough that the output has to grow several times.
    QByteArray big(3 << 20, '\0');
    // Bytes (i * 7) / 5 cut to a char, e.g. 0, 1, 2, 4, 5, 7 for i = 0..5, over 3 << 20 = 3 MiB.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7) / 5);
    TMemoryDataContainerReadOnly large(
        QString(), RawCell(CellVersionZlib, QStringLiteral("big"), Zlib(big), big.size()));
    EXPECT_EQ(Get(large, QStringLiteral("big")), big);
}

TEST(FileContainer, PackedCellsThatCannotBeUnpacked)
{
    // hello is a sound zlib stream of 13 bytes, and lzwAB a sound LZW cell of 7; each case damages
    // one of them or its header so that unpacking must fail.
    const QByteArray hello = Zlib("Hello, world!");
    const QByteArray lzwAB = TLZWEncoder::Compress("ABABABA");
    const struct
    {
        const char *what;
        QByteArray cell;
    } cases[] = {
        { "zlib, unpacked size 0", RawCell(CellVersionZlib, u"bad\\cell"_qs, hello, 0) },
        { "zlib, negative unpacked size", RawCell(CellVersionZlib, u"bad\\cell"_qs, hello, -1) },
        { "zlib, huge unpacked size", RawCell(CellVersionZlib, u"bad\\cell"_qs, hello, qint64(1) << 50) },
        { "zlib, corrupt", RawCell(CellVersionZlib, u"bad\\cell"_qs, "\x78\x9C garbage that is no deflate", 13) },
        { "zlib, shorter than its size", RawCell(CellVersionZlib, u"bad\\cell"_qs, hello, 100) },
        { "zlib, cut short", RawCell(CellVersionZlib, u"bad\\cell"_qs, hello.left(hello.size() / 2), 13) },
        { "zlib, no data", RawCell(CellVersionZlib, u"bad\\cell"_qs, {}, 13) },
        // Damage that inflates to the full size and only the check value tells.
        { "zlib, wrong check value", RawCell(CellVersionZlib, u"bad\\cell"_qs, Flipped(hello, hello.size() - 1), 13) },
        { "zlib, wrong check value past the size wanted",
            RawCell(CellVersionZlib, u"bad\\cell"_qs, Flipped(hello, hello.size() - 1), 5) },
        { "zlib, cut before its check value", RawCell(CellVersionZlib, u"bad\\cell"_qs, hello.chopped(4), 13) },
        { "zlib, more than its stored bytes can hold",
            RawCell(CellVersionZlib, u"bad\\cell"_qs, hello, hello.size() * MaxZlibExpansion + 1) },
        { "zlib, beyond the limit",
            RawCell(CellVersionZlib, u"bad\\cell"_qs, QByteArray(1 << 20, 'x'), MaxCellDataSize + 1) },
        { "LZW, no code", RawCell(CellVersionLZW, u"bad\\cell"_qs, LZWHeader(9, 0), 7) },
        { "LZW, shorter than its header", RawCell(CellVersionLZW, u"bad\\cell"_qs, lzwAB.left(7), 7) },
        { "LZW, bits past the cell", RawCell(CellVersionLZW, u"bad\\cell"_qs, lzwAB.left(lzwAB.size() - 1), 7) },
        { "LZW, code beyond the dictionary",
            RawCell(CellVersionLZW, u"bad\\cell"_qs, LZWHeader(9, 27) + QByteArray("\x41\x84\x08\x04", 4), 7) },
    };
    for (const auto &row : cases) {
        TMemoryDataContainerReadOnly c(QString(), row.cell);
        // FindCell succeeds because every cell header is readable; only unpacking the data fails,
        // and only when GetCellData asks for it.
        ASSERT_TRUE(c.FindCell(u"bad/cell"_qs)) << row.what;
        QByteArray data;
        try {
            // Getting the data unpacks the cell and must throw. The message names the cell as
            // stored, with a backslash, although the lookup used a slash.
            c.GetCellData(u"bad/cell"_qs, data);
            ADD_FAILURE() << row.what << ": no error";
        } catch (const EDataContainerError &e) {
            EXPECT_TRUE(e.Message().startsWith(u"DataContainer [unpack]: cell \"bad\\cell\": ")) << e.what();
        }
    }
}

TEST(FileContainer, UnreadableCellsStopTheScan)
{
    // Each image has a good first cell followed by a defect. The good cell stays readable, but any
    // scan that reaches the defect throws.
    const QByteArray good = Cell(QStringLiteral("good.txt"), "good");
    const QByteArray after = Cell(QStringLiteral("after.txt"), "after");
    const struct
    {
        const char *what;
        QByteArray image;
        const char16_t *message; // the beginning of the error
    } cases[] = {
        { "unknown version", good + RawCell(u'E', u"e"_qs, "x") + after,
            u"DataContainer [read]: Unknown cell version" },
        { "version 0", good + QByteArray(2, '\0') + after, u"DataContainer [read]: Unknown cell version" },
        { "data past the end", good + RawCell(CellVersionPlain, u"long.txt"_qs, "1234", 0, 5),
            u"DataContainer [read]: Stream read error: cell \"long.txt\"" },
        { "negative size", good + RawCell(CellVersionPlain, u"neg.txt"_qs, "", 0, -1) + after,
            u"DataContainer [read]: Stream read error: cell \"neg.txt\"" },
        { "packed sizes cut", good + RawCell(CellVersionLZW, u"cut.txt"_qs, "", 0).left(24),
            u"DataContainer [read]: Stream read error: the sizes of cell \"cut.txt\"" },
        { "name cut", good + RawCell(CellVersionPlain, u"name.txt"_qs, "").left(9),
            u"DataContainer [read]: Stream read error: the name of the cell" },
        { "length cut", good + QByteArray("\x42\x00\x05", 3),
            u"DataContainer [read]: Stream read error: the name length" },
    };
    for (const auto &row : cases) {
        TMemoryDataContainerReadOnly c(QString(), row.image);
        EXPECT_EQ(Get(c, QStringLiteral("good.txt")), QByteArray("good")) << row.what;
        // A name after the defect and a name that is absent both force the scan past the defect,
        // so both throw and leave no current cell.
        for (const char16_t *name : { u"after.txt", u"missing" }) {
            try {
                c.FindCell(QString::fromUtf16(name));
                ADD_FAILURE() << row.what << ": no error";
            } catch (const EDataContainerError &e) {
                EXPECT_TRUE(e.Message().startsWith(QString::fromUtf16(row.message))) << e.what();
            }
            EXPECT_TRUE(c.Cell().Name().isEmpty());
        }
        ASSERT_TRUE(c.First());
        // Next from the good cell reaches the defect and throws.
        EXPECT_THROW(c.Next(), EDataContainerError) << row.what;
        EXPECT_THROW(c.Next(), EDataContainerError) << row.what; // stays at the unreadable cell

        // Container first: the error is raised, no loose file is tried.
        c.SetAccessMode(2);
        QByteArray data;
        EXPECT_THROW(c.GetCellData(QStringLiteral("missing"), data), EDataContainerError);
    }
    // A container whose first cell is unreadable cannot be opened.
    EXPECT_THROW(TMemoryDataContainerReadOnly(QString(), RawCell(u'Z', u"z"_qs, "")), EDataContainerError);
}

TEST(FileContainer, FirstMatchAndNamesRelativeToTheContainer)
{
    TempDir dir;
    // Two cells whose names differ only in case and separator; a lookup takes the first of them.
    const QString file = dir.write(QStringLiteral("Data/Data.container"),
        Cell(QStringLiteral("Tags\\new.png"), "first") + Cell(QStringLiteral("tags/NEW.png"), "second")
            + Cell(QStringLiteral("last"), "last"));
    TMemoryDataContainerReadOnly c(file);
    // FileName is the full path of the container file.
    EXPECT_EQ(c.FileName(), dir.file(QStringLiteral("Data/Data.container")));
    EXPECT_EQ(Get(c, QStringLiteral("TAGS\\new.png")), QByteArray("first"));
    ASSERT_TRUE(c.Next()); // the read position stands after the cell found
    EXPECT_EQ(c.Cell().Name(), QStringLiteral("tags/NEW.png"));

    const QString full = dir.file(QStringLiteral("Data/Tags/new.png"));
    // RelativeName strips the container's folder from a path inside it; a path elsewhere comes
    // back unchanged.
    EXPECT_EQ(c.RelativeName(full), QStringLiteral("Tags/new.png"));
    EXPECT_EQ(c.RelativeName(QStringLiteral("/elsewhere/Tags/new.png")), QStringLiteral("/elsewhere/Tags/new.png"));
    // A full path inside the container's folder finds the cell by its relative name.
    EXPECT_TRUE(c.FindCell(full));
    EXPECT_EQ(c.Cell().Data(), QByteArray("first"));
    // With true as the second argument the same full path misses, and the current cell is cleared.
    EXPECT_FALSE(c.FindCell(full, true));
    EXPECT_TRUE(c.Cell().Name().isEmpty());
    EXPECT_FALSE(c.Next()); // a failed lookup has read every cell
}

TEST(FileContainer, StreamIsEmptiedFilledAndRewound)
{
    TMemoryDataContainerReadOnly c(QString(), Cell(QStringLiteral("a"), "alpha", TCellPacking::Zlib));
    QBuffer stream;
    stream.setData("old content, longer");
    stream.open(QIODevice::ReadOnly);
    // Open read-only, with longer content and a position of 7, so the test shows the content is
    // replaced, shrunk, and rewound to 0.
    stream.seek(7);
    ASSERT_TRUE(c.GetCellData(QStringLiteral("a"), stream));
    EXPECT_EQ(stream.data(), QByteArray("alpha"));
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.readAll(), QByteArray("alpha"));
    // A miss leaves the stream open but empties it.
    EXPECT_FALSE(c.GetCellData(QStringLiteral("b"), stream));
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.size(), 0);
}

TEST(FileContainer, CellUnpacksOnce)
{
    const QByteArray cell = Cell(QStringLiteral("z"), QByteArray(1000, 'z'), TCellPacking::LZW);
    TMemoryDataContainerReadOnly c(QString(), cell);
    ASSERT_TRUE(c.FindCell(QStringLiteral("z")));
    // Finding the LZW cell does not unpack it: Data holds the stored bytes, while UnpackedSize
    // already comes from the header.
    EXPECT_FALSE(c.Cell().Unpacked());
    EXPECT_EQ(c.Cell().UnpackedSize(), 1000);
    EXPECT_LT(c.Cell().Data().size(), 100); // the stored bytes
    c.Cell().Unpack();
    // A second Unpack leaves the already unpacked data as it is.
    c.Cell().Unpack();
    EXPECT_TRUE(c.Cell().Unpacked());
    EXPECT_EQ(c.Cell().Data(), QByteArray(1000, 'z'));
    ASSERT_TRUE(c.First()); // reading the cell again gives its stored bytes
    EXPECT_FALSE(c.Cell().Unpacked());
}

TEST(FileContainer, OnlyTheWritableContainerSavesOnDestroy)
{
    TempDir dir;
    const QByteArray image = Cell(QStringLiteral("a"), "alpha");
    const QString name = dir.write(QStringLiteral("Data.container"), image);
    {
        TMemoryDataContainerReadOnly c(name);
        EXPECT_TRUE(c.SaveOnDestroy());
        // The read-only container also reports SaveOnDestroy true, yet deleting its file first
        // shows it writes nothing back.
        QFile::remove(name);
    }
    EXPECT_FALSE(QFile::exists(name));
    dir.write(QStringLiteral("Data.container"), image);
    {
        TMemoryDataContainer c(name);
        EXPECT_TRUE(c.SaveOnDestroy());
        // The writable container recreates the deleted file on destruction with the same bytes it
        // loaded.
        QFile::remove(name);
    }
    QFile saved(name);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), image);
}
