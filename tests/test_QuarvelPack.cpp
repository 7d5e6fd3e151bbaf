// quarvel-pack, run as a program the way the build and the developers run it,
// its packing rules, and the bundled Data/Data.container the build makes.

#include "library/FileContainer.h"
#include "quarvel-pack/PackRules.h"
#include "support/ProcessRun.h"
#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using TRun = TProcessRun;

// Runs the program whose path the build gives as the QUARVEL_PACK string, with the given
// arguments. Every test below goes through this, so the exit code and the bytes on standard output
// and standard error are what the assertions see.
TRun RunPack(const QStringList &arguments)
{
    return RunProcess(QStringLiteral(QUARVEL_PACK), arguments);
}

// Builds the failure message from the arguments joined by spaces, the exit code and the raw
// standard error, for example "list x -> exit 1, stderr: quarvel-pack: ...".
std::string Describe(const QStringList &arguments, const TRun &run)
{
    return (arguments.join(u' ') + QStringLiteral(" -> exit %1, stderr: ").arg(run.ExitCode)).toStdString()
        + run.Err.toStdString();
}

// An error ends with the given exit code and exactly one line on standard
// error, naming the culprit, and nothing on standard output.
void ExpectError(const QStringList &arguments, const QString &culprit, int exitCode = 1)
{
    const TRun run = RunPack(arguments);
    EXPECT_EQ(run.ExitCode, exitCode) << Describe(arguments, run);
    EXPECT_TRUE(run.Err.startsWith("quarvel-pack: ")) << Describe(arguments, run);
    // A count of one newline, together with the endsWith check below, means the message is a
    // single complete line and not one line followed by more text.
    EXPECT_EQ(run.Err.count('\n'), 1) << Describe(arguments, run);
    EXPECT_TRUE(run.Err.endsWith('\n')) << Describe(arguments, run);
    // The culprit is compared after decoding standard error as UTF-8, so Cyrillic or CJK file
    // names in the expectation match the program's output as text.
    EXPECT_TRUE(QString::fromUtf8(run.Err).contains(culprit))
        << Describe(arguments, run) << " lacks " << culprit.toStdString();
    EXPECT_TRUE(run.Out.isEmpty()) << Describe(arguments, run);
}

// A successful run must exit with 0 and write nothing to standard error. Standard output is
// returned so callers can compare listings or extracted bytes with what was packed.
QByteArray RunOk(const QStringList &arguments)
{
    const TRun run = RunPack(arguments);
    EXPECT_EQ(run.ExitCode, 0) << Describe(arguments, run);
    EXPECT_TRUE(run.Err.isEmpty()) << Describe(arguments, run);
    return run.Out;
}

// Each copy of the piece is followed by its index modulo 7, so Repeated("ab", 3) gives
// "ab0ab1ab2": repetitive data whose copies are not all alike.
QByteArray Repeated(const QByteArray &piece, int times)
{
    QByteArray data;
    for (int i = 0; i < times; ++i)
        data += piece + QByteArray::number(i % 7);
    return data;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields the marker text instead of empty data, so a missing
    // output can never pass for an expected empty cell such as empty.txt.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Predicts the version a cell should carry for a rule and a file size. The ANSI-name rule always
// wins, and an empty file is stored plain whatever the rule, so a zlib rule on 0 bytes expects
// CellVersionPlain. Otherwise the rule picks zlib or LZW.
char16_t VersionOf(TCellPacking packing, qsizetype size)
{
    if (packing == TCellPacking::AnsiName)
        return CellVersionAnsi;
    if (packing == TCellPacking::Plain || size == 0)
        return CellVersionPlain;
    return packing == TCellPacking::Zlib ? CellVersionZlib : CellVersionLZW;
}

// Each test gets its own TempDir and rebuilds the tree under "src" in SetUp, so files that one
// test adds, breaks or removes never reach another.
class QuarvelPack : public testing::Test
{
protected:
    // A small tree: subfolders, Cyrillic and Latin names, an empty and a
    // hidden file.
    void SetUp() override
    {
        Xml = "<?xml version=\"1.0\"?><library>" + Repeated("<led name=\"QN\"/>", 200) + "</library>";
        Curve = Repeated("ZTpl2 curve points ", 100);
        // The eight-byte PNG signature followed by 300 bytes of 0x7f. Its size appears in listings
        // as the unpacked size of Tags\cw.png.
        Picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x7f');
        Dir.write(QStringLiteral("src/bins.xml"), Xml);
        Dir.write(QStringLiteral("src/Кривые/Ток_iv.spl"), Curve);
        // The suffixes "fi" and "ft" make these files two bytes longer than Ток_iv.spl, so their
        // listing lines differ from it in size as well as in name.
        Dir.write(QStringLiteral("src/Кривые/свет_fi.spl"), Curve + "fi");
        Dir.write(QStringLiteral("src/Curves/Old/white_ft.spl"), Curve + "ft");
        Dir.write(QStringLiteral("src/Tags/cw.png"), Picture);
        Dir.write(QStringLiteral("src/empty.txt"), QByteArray());
        // Hidden files are packed too: the listings expect ".hidden" with its one byte.
        Dir.write(QStringLiteral("src/.hidden"), "h");
    }

    // Absolute path of the tree to pack, inside the temporary folder.
    QString Src() const { return Dir.file(QStringLiteral("src")); }

    TempDir Dir;
    // Kept so tests can compare extracted cells and listed sizes with what SetUp wrote.
    QByteArray Xml, Curve, Picture;
};

} // namespace

TEST(PackGlob, MatchesPathsCaseInsensitivelyWithinOneFolder)
{
    const struct
    {
        const char16_t *glob;
        const char16_t *path;
        bool matches;
    } cases[] = {
        { u"bins.xml", u"bins.xml", true }, { u"BINS.XML", u"bins.xml", true }, { u"bins.xml", u"bins.xml2", false },
        { u"Curves/*_iv.spl", u"curves/QN-P35_IV.SPL", true },
        { u"Curves/*_iv.spl", u"Curves/_iv.spl", true }, // "*" may be empty
        { u"Curves/*_iv.spl", u"Curves/QN_fi.spl", false },
        { u"Curves/*.spl", u"Curves/Sub/a.spl", false }, // "*" stays in its folder
        { u"*", u"Curves/a.spl", false }, { u"*/*", u"Curves/a.spl", true }, { u"*", u"bins.xml", true },
        { u"Curves?a.spl", u"Curves/a.spl", false }, // so does "?"
        { u"?urves/a.spl", u"Curves/a.spl", true }, { u"a?c", u"ac", false }, { u"*.spl", u"a.spl.bak", false },
        { u"*a*b", u"xaybzb", true }, // the first "a*b" try is not the last
        { u"*a*b", u"xaybzc", false }, { u"Кривые/*.SPL", u"кривые/Ток_iv.spl", true },
        { u"ё?ка.png", u"Ёлка.PNG", true }, { u"[ab].txt", u"a.txt", false }, // brackets are plain characters
        { u"[ab].txt", u"[AB].txt", true }, { u"Tags\\*.png", u"Tags/cw.png", false }, // paths are written with "/"
    };
    // Each case states whether the glob matches the path, and a failure prints both as "glob ~
    // path".
    for (const auto &c : cases)
        EXPECT_EQ(PackGlobMatches(QStringView(c.glob), QStringView(c.path)), c.matches)
            << QString::fromUtf16(c.glob).toStdString() << " ~ " << QString::fromUtf16(c.path).toStdString();
}

TEST_F(QuarvelPack, CreatesListsAndExtractsWithEveryStorageMethod)
{
    const QString out = Dir.file(QStringLiteral("out.container"));
    // The first matching rule decides: the "_iv" curve is LZW although the
    // next rule would compress it with zlib.
    const QStringList create = { QStringLiteral("create"), out, Src(), QStringLiteral("--lzw"),
        QStringLiteral("кривые/*_IV.spl"), QStringLiteral("--zlib=Кривые/*"), QStringLiteral("--ansi"),
        QStringLiteral("Curves/*/*.spl"), QStringLiteral("--zlib"), QStringLiteral("*.xml"), QStringLiteral("--lzw"),
        QStringLiteral("empty.txt"), QStringLiteral("--plain"), QStringLiteral("*") };
    // A successful create prints nothing on standard output.
    EXPECT_TRUE(RunOk(create).isEmpty());

    // Sorted by cell name in code-unit order; empty data is never packed.
    const QString listing = QString::fromUtf8(RunOk({ QStringLiteral("list"), out }));
    EXPECT_EQ(listing,
        QStringLiteral("B 1 .hidden\n"
                       "A %1 Curves\\Old\\white_ft.spl\n"
                       "B %2 Tags\\cw.png\n"
                       "C %3 bins.xml\n"
                       "B 0 empty.txt\n"
                       "D %4 Кривые\\Ток_iv.spl\n"
                       "C %5 Кривые\\свет_fi.spl\n")
            .arg(Curve.size() + 2)
            .arg(Picture.size())
            .arg(Xml.size())
            .arg(Curve.size())
            .arg(Curve.size() + 2));

    // Cells are found as the program finds them, to standard output or a file.
    const struct
    {
        QString name;
        QByteArray data;
    } cells[] = {
        { QStringLiteral("КРИВЫЕ/ток_IV.SPL"), Curve },
        { QStringLiteral(".\\bins.xml"), Xml },
        { QStringLiteral("curves/old\\WHITE_FT.spl"), Curve + "ft" },
        { QStringLiteral("Кривые\\свет_fi.spl"), Curve + "fi" },
        { QStringLiteral("tags/CW.png"), Picture },
        { QStringLiteral("empty.txt"), QByteArray() },
    };
    const QString extracted = Dir.file(QStringLiteral("extracted.bin"));
    // Names are found ignoring case, with "/" or "\" as separator and a leading ".\" allowed. Each
    // cell is extracted once to standard output and once with -o; with -o, standard output must
    // stay empty and the file must hold the same bytes.
    for (const auto &cell : cells) {
        EXPECT_EQ(RunOk({ QStringLiteral("extract"), out, cell.name }), cell.data) << cell.name.toStdString();
        EXPECT_TRUE(RunOk({ QStringLiteral("extract"), QStringLiteral("-o"), extracted, out, cell.name }).isEmpty());
        EXPECT_EQ(FileBytes(extracted), cell.data) << cell.name.toStdString();
    }

    // The same folder and rules give the same bytes, and the reader agrees.
    const QString again = Dir.file(QStringLiteral("again.container"));
    // replaceInStrings swaps only the output path, since no other argument contains it. The second
    // run therefore packs the same tree with the same rules into again.container.
    RunOk(QStringList(create).replaceInStrings(out, again));
    EXPECT_EQ(FileBytes(again), FileBytes(out));
    // The library's reader opens the container the program wrote and finds the cell by a "/" name.
    // Its LZW version shows that the first matching rule was the one applied.
    TMemoryDataContainerReadOnly reader(out);
    QByteArray data;
    ASSERT_TRUE(reader.GetCellData(QStringLiteral("Кривые/Ток_iv.spl"), data));
    EXPECT_EQ(reader.Cell().Version(), CellVersionLZW);
    EXPECT_EQ(data, Curve);
}

TEST_F(QuarvelPack, ManifestLeavesOutUnmatchedFilesAndRulesKeepTheirOrder)
{
    // The manifest starts with a UTF-8 byte order mark and mixes a comment, a blank line, CRLF and
    // LF endings, and leading spaces and tabs between glob and method. The parser must accept all
    // of these.
    const QString manifest = Dir.write(QStringLiteral("rules.txt"),
        "\xEF\xBB\xBF# comment\r\n"
        "\r\n"
        "  bins.xml\t\tlzw  \r\n"
        "Кривые/*  plain-ansi\n"
        "*.XML zlib\n");
    const QString out = Dir.file(QStringLiteral("out.container"));
    // A rule given before --manifest comes first; one after it comes last.
    RunOk({ QStringLiteral("create"), out, Src(), QStringLiteral("--zlib"), QStringLiteral("Кривые/*_fi.spl"),
        QStringLiteral("--manifest"), manifest, QStringLiteral("--plain"), QStringLiteral("Tags/*") });
    EXPECT_EQ(QString::fromUtf8(RunOk({ QStringLiteral("list"), out })),
        QStringLiteral("B %1 Tags\\cw.png\n"
                       "D %2 bins.xml\n"
                       "A %3 Кривые\\Ток_iv.spl\n"
                       "C %4 Кривые\\свет_fi.spl\n")
            .arg(Picture.size())
            .arg(Xml.size())
            .arg(Curve.size())
            .arg(Curve.size() + 2));

    // An old container inside the folder is not packed into the new one.
    const QString inside = Dir.file(QStringLiteral("src/Data.container"));
    // The second run starts with Data.container already in the tree it packs, so the listing shows
    // the output file is skipped even when it exists there.
    RunOk({ QStringLiteral("create"), inside, Src(), QStringLiteral("--zlib"), QStringLiteral("*") });
    RunOk({ QStringLiteral("create"), inside, Src(), QStringLiteral("--zlib"), QStringLiteral("*") });
    EXPECT_FALSE(RunOk({ QStringLiteral("list"), inside }).contains("Data.container"));

    // An empty folder makes an empty container.
    QDir().mkpath(Dir.file(QStringLiteral("none")));
    RunOk({ QStringLiteral("create"), out, Dir.file(QStringLiteral("none")) });
    // An empty container is a zero-byte file, and listing it succeeds with no output.
    EXPECT_EQ(QFileInfo(out).size(), 0);
    EXPECT_TRUE(RunOk({ QStringLiteral("list"), out }).isEmpty());
}

TEST(QuarvelPackCommandLine, HelpVersionAndUsageErrors)
{
    // "--help" or "-h" after any command prints the usage and exits 0, even when the command's
    // other arguments are missing, as in "extract x --help".
    for (const QStringList &arguments :
        { QStringList { QStringLiteral("--help") }, QStringList { QStringLiteral("create"), QStringLiteral("--help") },
            QStringList { QStringLiteral("list"), QStringLiteral("-h") },
            QStringList { QStringLiteral("extract"), QStringLiteral("x"), QStringLiteral("--help") } }) {
        const QByteArray help = RunOk(arguments);
        EXPECT_TRUE(help.startsWith("Usage: quarvel-pack")) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(help.contains("--help")) << arguments.join(u' ').toStdString();
    }
    EXPECT_TRUE(RunOk({ QStringLiteral("--version") }).startsWith("quarvel-pack "));

    // Usage errors exit with 2, while the other failures in these tests exit with 1. Each case
    // names the wrong part: a method option with no glob, an unknown method in "--gzip=*", a
    // missing or extra argument, a value given to --help, -o with no file, or an unknown option.
    const struct
    {
        QStringList arguments;
        QString culprit;
    } cases[] = {
        { {}, QStringLiteral("missing command") },
        { { QStringLiteral("pack") }, QStringLiteral("\"pack\"") },
        { { QStringLiteral("--frob") }, QStringLiteral("\"--frob\"") },
        { { QStringLiteral("create"), QStringLiteral("out"), QStringLiteral("dir"), QStringLiteral("--zlib") },
            QStringLiteral("--zlib") },
        { { QStringLiteral("create"), QStringLiteral("out"), QStringLiteral("dir"), QStringLiteral("--gzip=*") },
            QStringLiteral("\"--gzip\"") },
        { { QStringLiteral("create"), QStringLiteral("out") }, QStringLiteral("DIR") },
        { { QStringLiteral("create"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") },
            QStringLiteral("\"c\"") },
        { { QStringLiteral("list") }, QStringLiteral("CONTAINER") },
        { { QStringLiteral("list"), QStringLiteral("--help=yes"), QStringLiteral("c") }, QStringLiteral("--help") },
        { { QStringLiteral("extract"), QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("-o") },
            QStringLiteral("-o") },
        { { QStringLiteral("extract"), QStringLiteral("-x"), QStringLiteral("c"), QStringLiteral("n") },
            QStringLiteral("\"-x\"") },
    };
    for (const auto &c : cases)
        ExpectError(c.arguments, c.culprit, 2);
}

TEST_F(QuarvelPack, CreateNamesWhatItCannotReadOrWrite)
{
    const QString out = Dir.file(QStringLiteral("out.container"));
    const QString create = QStringLiteral("create");
    // A source that does not exist and a source that is a file are both rejected, naming the given
    // path.
    ExpectError({ create, out, Dir.file(QStringLiteral("missing")) }, Dir.file(QStringLiteral("missing")));
    ExpectError({ create, out, Dir.file(QStringLiteral("src/bins.xml")) }, Dir.file(QStringLiteral("src/bins.xml")));

    // Output that cannot be written: a missing folder, a folder in the way.
    ExpectError({ create, Dir.file(QStringLiteral("no/such/out.container")), Src() },
        Dir.file(QStringLiteral("no/such/out.container")));
    // The output path here is an existing folder.
    ExpectError({ create, Src() + QStringLiteral("/Tags"), Src() }, Src() + QStringLiteral("/Tags"));

    // Manifests that are missing or wrong.
    const QString manifest = Dir.write(QStringLiteral("rules.txt"), "# rules\nbins.xml zlib\n*.png gzip\n");
    // The unknown method "gzip" in the manifest is reported with the manifest path, a closing
    // quote, and the number of the manifest line, here 3.
    ExpectError({ create, out, Src(), QStringLiteral("--manifest"), manifest }, manifest + QStringLiteral("\" line 3"));
    // These bytes are not valid UTF-8, and the error names the manifest file.
    const QString notUtf8 = Dir.write(QStringLiteral("rules1251.txt"), "\xCA\xF0\xE8\xE2\xFB\xE5/* zlib\n");
    ExpectError({ create, out, Src(), QStringLiteral("--manifest"), notUtf8 }, notUtf8);
    ExpectError({ create, out, Src(), QStringLiteral("--manifest"), Dir.file(QStringLiteral("gone.txt")) },
        Dir.file(QStringLiteral("gone.txt")));
    // None of the failed runs above left an output file behind.
    EXPECT_FALSE(QFile::exists(out));

    // Names the container format cannot hold apart or spell.
    Dir.write(QStringLiteral("src/Tags/CW.PNG"), "twin");
    ExpectError(
        { create, out, Src() }, QStringLiteral("/Tags/CW.PNG\" and \"") + Src() + QStringLiteral("/Tags/cw.png"));
    QFile::remove(Dir.file(QStringLiteral("src/Tags/CW.PNG")));
    Dir.write(QStringLiteral("src/Tags/日本.png"), "x");
    ExpectError({ create, out, Src(), QStringLiteral("--ansi"), QStringLiteral("Tags/*") }, QStringLiteral("日本.png"));
    QFile::remove(Dir.file(QStringLiteral("src/Tags/日本.png")));

    // Files that cannot be read: a broken link, a pipe, a file whose reading
    // fails, and, where permissions hold, a folder and a file kept private.
    struct TUnreadable
    {
        QString path;
        std::function<bool()> make;
    };
    const QString link = Dir.file(QStringLiteral("src/Curves/gone.spl"));
    const QString pipe = Dir.file(QStringLiteral("src/Curves/pipe.spl"));
    const QString mem = Dir.file(QStringLiteral("src/Curves/mem.spl"));
    // Each entry pairs the path with a function that creates the obstacle and reports whether that
    // worked. The links are dangling or point at /proc/self/mem, and the pipe is a FIFO.
    std::vector<TUnreadable> unreadable = {
        { link, [&] { return QFile::link(Dir.file(QStringLiteral("nowhere")), link); } },
        { pipe, [&] { return ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0; } },
        { mem, [&] { return QFile::link(QStringLiteral("/proc/self/mem"), mem); } },
    };
    // Permission bits do not stop a process running as root, so the private folder and file are
    // tried only for other users.
    if (::geteuid() != 0) {
        const QString secretFolder = Dir.file(QStringLiteral("src/Curves/secret"));
        const QString secretFile = Dir.file(QStringLiteral("src/Curves/secret.spl"));
        unreadable.push_back(
            { secretFolder, [&] { return QDir().mkpath(secretFolder) && QFile::setPermissions(secretFolder, {}); } });
        unreadable.push_back({ secretFile, [&] {
                                  return !Dir.write(QStringLiteral("src/Curves/secret.spl"), "s").isEmpty()
                                      && QFile::setPermissions(secretFile, {});
                              } });
    }
    // A failed run leaves the earlier container whole and no temporary file.
    RunOk({ create, out, Src() });
    const QByteArray before = FileBytes(out);
    // Obstacles are made one at a time. After each, the failure must name it, the old container
    // must be unchanged, and the temporary folder must hold only the three files the test wrote,
    // so no partial output remains. Permissions are restored before removal, and both folder and
    // file removal are tried because the path may be either.
    for (const TUnreadable &u : unreadable) {
        ASSERT_TRUE(u.make()) << u.path.toStdString();
        ExpectError(
            { create, out, Src(), QStringLiteral("--lzw"), QStringLiteral("Curves/*") }, QFileInfo(u.path).fileName());
        EXPECT_EQ(FileBytes(out), before);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files),
            (QStringList {
                QStringLiteral("out.container"), QStringLiteral("rules.txt"), QStringLiteral("rules1251.txt") }));
        QFile::setPermissions(u.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(u.path).removeRecursively();
        QFile::remove(u.path);
    }
    // A file no rule packs is never opened.
    ASSERT_TRUE(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    RunOk({ create, out, Src(), QStringLiteral("--manifest"), Dir.write(QStringLiteral("rules.txt"), "*.xml zlib\n") });
    EXPECT_EQ(RunOk({ QStringLiteral("list"), out }), "C " + QByteArray::number(Xml.size()) + " bins.xml\n");
}

TEST_F(QuarvelPack, ListAndExtractNameABrokenContainerOrAMissingCell)
{
    // A reference container with a zlib cell and LZW cells; copies of its bytes are damaged below.
    const QString good = Dir.file(QStringLiteral("good.container"));
    RunOk({ QStringLiteral("create"), good, Src(), QStringLiteral("--zlib"), QStringLiteral("bins.xml"),
        QStringLiteral("--lzw"), QStringLiteral("Кривые/*") });
    const QByteArray image = FileBytes(good);

    // A missing container, a folder used as a container, an absent cell and an -o file in a
    // missing folder each fail naming that path or name.
    ExpectError({ QStringLiteral("list"), Dir.file(QStringLiteral("missing.container")) },
        Dir.file(QStringLiteral("missing.container")));
    ExpectError({ QStringLiteral("list"), Src() }, Src());
    ExpectError(
        { QStringLiteral("extract"), good, QStringLiteral("Curves/none.spl") }, QStringLiteral("\"Curves/none.spl\""));
    ExpectError({ QStringLiteral("extract"), good, QStringLiteral("bins.xml"), QStringLiteral("-o"),
                    Dir.file(QStringLiteral("no/such/bins.xml")) },
        Dir.file(QStringLiteral("no/such/bins.xml")));

    // Where the stored data of a zlib and of an LZW cell begin: after the
    // UTF-16 name and the two sizes.
    const QByteArray xmlName = QByteArray("b\0i\0n\0s\0.\0x\0m\0l\0", 16);
    // The cell name is stored as UTF-16 little-endian and followed by two 8-byte sizes, so the
    // data starts 16 bytes after the name. With "bins.xml" found at offset p, the data begins at p
    // + 16 + 16.
    const qsizetype zlibData = image.indexOf(xmlName) + xmlName.size() + 16;
    // The 8 bytes just before the data are read as a little-endian size and used as the length of
    // the stored zlib data, so zlibData + zlibSize - 1 is its last byte.
    const qsizetype zlibSize = qFromLittleEndian<qint64>(image.constData() + zlibData - 8);
    const QString tok = QStringLiteral("Кривые\\Ток_iv.spl");
    // The LZW cell's name is built from the string's UTF-16 units so it can be found the same way.
    const QByteArray tokName(reinterpret_cast<const char *>(tok.utf16()), tok.size() * 2);
    const qsizetype lzwData = image.indexOf(tokName) + tokName.size() + 16;
    ASSERT_GT(zlibData, 16);
    ASSERT_GT(lzwData, 16);

    const struct
    {
        const char *what;
        std::function<void(QByteArray &)> damage;
        QString cell; // extracting this cell fails too
        int marked; // cells listed as damaged
        bool listsSome; // cells before the damage are listed
    } broken[] = {
        { "unknown version", [](QByteArray &c) { c[0] = 'Z'; }, QStringLiteral("bins.xml"), 0, false },
        { "cut short", [](QByteArray &c) { c.chop(5); }, QStringLiteral("Кривые/свет_fi.spl"), 0, true },
        { "corrupt zlib", [&](QByteArray &c) { c.replace(zlibData + 2, 8, "garbage!"); }, QStringLiteral("bins.xml"), 1,
            true },
        { "wrong zlib check value",
            [&](QByteArray &c) { c[zlibData + zlibSize - 1] = char(c[zlibData + zlibSize - 1] ^ 1); },
            QStringLiteral("bins.xml"), 1, true },
        { "LZW code past the dictionary",
            [&](QByteArray &c) {
                // The code width becomes 16 and the first codes point far ahead.
                c[lzwData] = 16;
                c.replace(lzwData + 12, 4, "\xff\xff\xff\xff");
            },
            tok, 1, true },
    };
    // The sound listing's lines, including the empty piece after the final newline, are the only
    // lines allowed for cells not marked as damaged.
    const QList<QByteArray> soundLines = RunOk({ QStringLiteral("list"), good }).split('\n');
    const QString bad = Dir.file(QStringLiteral("bad.container"));
    const QString extracted = Dir.file(QStringLiteral("extracted.bin"));
    // Each kind of damage is applied to a fresh copy of the good image and written to
    // bad.container, replacing the previous case.
    for (const auto &b : broken) {
        SCOPED_TRACE(b.what);
        QByteArray damaged = image;
        b.damage(damaged);
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size());
        file.close();
        // Every cell that can be read is listed; the damaged ones are marked
        // with their reason, and the run fails naming the container.
        const QStringList list { QStringLiteral("list"), bad };
        const TRun run = RunPack(list);
        EXPECT_EQ(run.ExitCode, 1) << Describe(list, run);
        EXPECT_EQ(run.Err.count('\n'), 1) << Describe(list, run);
        EXPECT_TRUE(QString::fromUtf8(run.Err).startsWith(QStringLiteral("quarvel-pack: ") + bad))
            << Describe(list, run);
        // With the first byte changed nothing is listed. When the tail is cut or a cell's data is
        // spoiled, the cells before the damage are still listed.
        EXPECT_EQ(!run.Out.isEmpty(), b.listsSome) << Describe(list, run);
        int marked = 0;
        // A damaged cell's line has "?" in place of its size, so characters 1 to 3 read " ? ". Any
        // other line, the final empty one included, must come from the sound listing.
        for (const QByteArray &line : run.Out.split('\n')) {
            if (line.mid(1, 3) == " ? ")
                ++marked;
            else
                EXPECT_TRUE(soundLines.contains(line)) << line.toStdString();
        }
        EXPECT_EQ(marked, b.marked) << run.Out.toStdString();
        // Extracting the damaged cell fails naming the container, both to standard output and with
        // -o, and the -o run leaves no file.
        ExpectError({ QStringLiteral("extract"), bad, b.cell }, bad);
        ExpectError({ QStringLiteral("extract"), bad, b.cell, QStringLiteral("-o"), extracted }, bad);
        EXPECT_FALSE(QFileInfo::exists(extracted));
    }
}

TEST(BundledData, ContainerHoldsEveryPackedFileAsItIs)
{
    // QUARVEL_DATA_SOURCE is the folder the bundled container is built from. Its pack.txt holds
    // the rules, read here with TPackRules to predict each file's packing.
    const QString source = QStringLiteral(QUARVEL_DATA_SOURCE);
    TPackRules rules;
    rules.AddManifest(source + QStringLiteral("/pack.txt"));

    // bins.xml must be present and look like XML before the folder is walked.
    TMemoryDataContainerReadOnly container(QStringLiteral(QUARVEL_DATA_CONTAINER));
    QByteArray data;
    ASSERT_TRUE(container.GetCellData(QStringLiteral("bins.xml"), data));
    EXPECT_TRUE(data.contains("<")) << "bins.xml is XML";

    int packed = 0;
    QStringList leftOut;
    // Every file in every subfolder, hidden ones included, is checked. A file no rule matches is
    // recorded as left out. A matched file must be a cell under its relative path with "\"
    // separators, with the version VersionOf predicts and the same bytes once unpacked.
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(source).relativeFilePath(path);
        const std::optional<TCellPacking> packing = rules.PackingFor(relative);
        if (!packing) {
            leftOut << relative;
            continue;
        }
        ++packed;
        QString cellName = relative;
        cellName.replace(u'/', u'\\');
        ASSERT_TRUE(container.FindCell(cellName, true)) << cellName.toStdString();
        const QByteArray bytes = FileBytes(path);
        EXPECT_EQ(container.Cell().Version(), VersionOf(*packing, bytes.size())) << cellName.toStdString();
        container.Cell().Unpack();
        EXPECT_EQ(container.Cell().Data(), bytes) << cellName.toStdString();
    }
    leftOut.sort();
    // Only these three files may be left out of the container.
    EXPECT_EQ(leftOut,
        (QStringList { QStringLiteral(".gitattributes"), QStringLiteral("README.md"), QStringLiteral("pack.txt") }));

    int cells = 0;
    // Counting every cell and comparing the total with the packed files shows the container holds
    // nothing else. The check for more than 100 guards against a container that is nearly empty.
    for (bool more = container.First(); more; more = container.Next())
        ++cells;
    EXPECT_EQ(cells, packed);
    EXPECT_GT(packed, 100);
}
