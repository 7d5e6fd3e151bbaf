// quarvel-pack: builds, lists and unpacks data containers.

#include "common/ToolCommandLine.h"
#include "library/ContainerWriter.h"
#include "library/FileContainer.h"
#include "quarvel-pack/PackRules.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

const QString ToolName = QStringLiteral("quarvel-pack");

const QString MainHelp
    = QStringLiteral("Usage: quarvel-pack COMMAND [OPTION]... ARGUMENT...\n"
                     "Builds, lists and unpacks Quarvel data containers.\n"
                     "\n"
                     "Commands:\n"
                     "  create CONTAINER DIR    pack the files under DIR into CONTAINER\n"
                     "  list CONTAINER          list the cells: version letter, unpacked size, name\n"
                     "  extract CONTAINER NAME  write the data of the cell NAME\n"
                     "\n"
                     "Run \"quarvel-pack COMMAND --help\" for the options of a command.\n"
                     "\n");

const QString CreateHelp
    = QStringLiteral("Usage: quarvel-pack create CONTAINER DIR [OPTION]...\n"
                     "Packs the files under DIR into the data container CONTAINER, one cell per file, in\n"
                     "sorted order, named by the file's path relative to DIR with \"\\\" separators.\n"
                     "\n"
                     "How each file is stored: the rules below are tried in the order given and the\n"
                     "first whose GLOB matches decides. GLOB is matched against the path relative to\n"
                     "DIR written with \"/\", without regard to letter case; \"*\" and \"?\" do not cross\n"
                     "a \"/\". Without --manifest, files no rule matches are stored plain; with one,\n"
                     "they are left out.\n"
                     "\n");

const QString CreateHelpEnd
    = QStringLiteral("\n"
                     "A manifest holds one rule a line, \"GLOB METHOD\", METHOD being plain (version B),\n"
                     "plain-ansi (version A), zlib (version C) or lzw (version D); blank lines and lines\n"
                     "starting with \"#\" are skipped. Its rules stand where --manifest stands.\n"
                     "CONTAINER is replaced only once it is completely written.\n");

const QString ListHelp
    = QStringLiteral("Usage: quarvel-pack list CONTAINER\n"
                     "Writes one line per cell of CONTAINER, in file order: the version letter (A, B:\n"
                     "stored as it is; C: zlib; D: LZW), the unpacked size in bytes and the name.\n"
                     "Every packed cell is unpacked, so a container that lists without error reads.\n"
                     "A cell that cannot be unpacked has \"?\" for its size and the reason after its\n"
                     "name; the cells are listed up to one whose header cannot be read. Either makes\n"
                     "the run fail.\n"
                     "\n");

const QString ExtractHelp
    = QStringLiteral("Usage: quarvel-pack extract CONTAINER NAME [-o FILE]\n"
                     "Writes the data of the cell NAME, found as the program finds it: \"/\" and \"\\\"\n"
                     "are the same, letter case does not count, a leading \".\\\" is dropped.\n"
                     "\n");

// Container errors name the container; the reader's own messages do not.
template<typename TBody> auto WithContainer(const QString &fileName, TBody body)
{
    // Returns whatever body returns, so it serves constructors and boolean lookups alike; other
    // exception types pass through unchanged.
    try {
        return body();
    } catch (const EDataContainerError &e) {
        throw Exception(fileName + QStringLiteral(": ") + e.Message());
    }
}

// The reader's message without what the listing line already says.
QString UnpackReason(const TContainerCell &cell, const QString &message)
{
    // Only an exact match of this prefix for this cell's name is stripped; any other message is
    // shown whole.
    const QString prefix = QStringLiteral("DataContainer [unpack]: cell \"%1\": ").arg(cell.Name());
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

std::unique_ptr<TMemoryDataContainerReadOnly> OpenContainer(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A missing path is let through to the reader's constructor; only something that exists but is
    // not a regular file, such as a folder, is rejected here.
    if (info.exists() && !info.isFile())
        throw Exception(QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(fileName));
    // Reader errors while loading come back prefixed with the container's file name.
    return WithContainer(fileName, [&] { return std::make_unique<TMemoryDataContainerReadOnly>(fileName); });
}

int Create(const QStringList &arguments)
{
    TToolCommandLine options({
        { QStringLiteral("plain"), QChar(), QStringLiteral("GLOB"), QStringLiteral("store as it is (version B)") },
        { QStringLiteral("ansi"), QChar(), QStringLiteral("GLOB"),
            QStringLiteral("store as it is, the name in Windows-1251 (version A)") },
        { QStringLiteral("zlib"), QChar(), QStringLiteral("GLOB"), QStringLiteral("compress with zlib (version C)") },
        { QStringLiteral("lzw"), QChar(), QStringLiteral("GLOB"), QStringLiteral("compress with LZW (version D)") },
        { QStringLiteral("manifest"), QChar(), QStringLiteral("FILE"), QStringLiteral("add the rules listed in FILE") },
    });
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(CreateHelp, options, CreateHelpEnd);
        return ToolExitSuccess;
    }
    options.ExpectPositional({ QStringLiteral("CONTAINER"), QStringLiteral("DIR") });
    const QString containerName = options.Positional()[0];
    const QString folder = options.Positional()[1];

    TPackRules rules;
    // Rules are added in the order Given() yields them, which is what lets a manifest's rules
    // stand where --manifest stands among the other options.
    for (const TToolCommandLine::TGiven &given : options.Given()) {
        if (given.Name == u"manifest")
            rules.AddManifest(given.Value);
        else
            rules.Add(given.Value,
                *PackingByName(given.Name == u"ansi" ? QStringView(u"plain-ansi") : QStringView(given.Name)));
    }

    // A container left under DIR by an earlier run is not packed into the new one.
    const QString target = QFileInfo(containerName).canonicalFilePath();
    // The whole container is built in memory and only written at the end, so an error partway
    // leaves an existing CONTAINER as it was.
    QBuffer image;
    image.open(QIODevice::WriteOnly);
    TContainerWriter writer(image);
    QHash<QString, QString> packedFiles; // cell name key -> file
    for (const TContainerSource &source : CollectContainerFolder(folder)) {
        const std::optional<TCellPacking> packing = rules.PackingFor(source.RelativePath);
        // canonicalFilePath is empty for a container that does not exist yet, and then nothing is
        // skipped; comparing canonical paths catches the old container even when DIR or CONTAINER
        // is given through a relative path.
        if (!packing || (!target.isEmpty() && QFileInfo(source.FilePath).canonicalFilePath() == target))
            continue;
        // The program compares names without regard to case: it would never
        // find the second of two such files.
        const QString key = TCustomDataContainer::NameKey(source.CellName);
        // For example "Data\A.txt" and "data\a.TXT" share one key, so the second file found raises
        // this error naming both files.
        if (const auto twin = packedFiles.constFind(key); twin != packedFiles.cend())
            throw Exception(QStringLiteral("\"%1\" and \"%2\" would be cells of the same name, as letter case does "
                                           "not count")
                                .arg(twin.value(), source.FilePath));
        // Only files that are actually packed are recorded, so a left-out file never clashes with
        // a packed one.
        packedFiles.insert(key, source.FilePath);
        const QByteArray data = ReadContainerSource(source);
        try {
            writer.AddCell(source.CellName, data, *packing);
        } catch (const Exception &e) {
            // Writer errors are prefixed with the source file so the message names the offending
            // input.
            throw Exception(source.FilePath + QStringLiteral(": ") + e.Message());
        }
    }
    // Writing follows the loop, so a clash or write error on any file means no container is
    // produced at all.
    WriteWholeFile(containerName, image.data());
    return ToolExitSuccess;
}

int List(const QStringList &arguments)
{
    // An empty option table: the command takes only the positional CONTAINER besides help.
    TToolCommandLine options({});
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(ListHelp, options);
        return ToolExitSuccess;
    }
    options.ExpectPositional({ QStringLiteral("CONTAINER") });
    const QString containerName = options.Positional()[0];
    const auto container = OpenContainer(containerName);
    // Every cell that can be read is listed; one that cannot be unpacked is
    // marked with "?" for its size and the reason, and the run fails.
    QByteArray listing;
    // failed counts cells whose unpack threw; scanError holds an error from First or Next, which
    // ends the walk at that cell.
    int failed = 0;
    QString scanError;
    try {
        for (bool more = container->First(); more; more = container->Next()) {
            TContainerCell &cell = container->Cell();
            // Version() is shown as one character, the letter A to D the help text describes.
            QString line = QStringLiteral("%1 ").arg(QChar(cell.Version()));
            try {
                cell.Unpack();
                line += QStringLiteral("%1 %2").arg(cell.Data().size()).arg(cell.Name());
            } catch (const EDataContainerError &e) {
                ++failed;
                // The cell is still listed, with "?" for its size, and the walk continues with the
                // next cell.
                line += QStringLiteral("? %1: %2").arg(cell.Name(), UnpackReason(cell, e.Message()));
            }
            // Lines are collected as UTF-8 so names outside ASCII print intact.
            listing += (line + u'\n').toUtf8();
        }
    } catch (const EDataContainerError &e) {
        scanError = e.Message();
    }
    // The listing is written before any error is raised, so the cells read up to a failure still
    // appear.
    WriteStandardOutput(listing);
    QStringList problems;
    if (failed > 0)
        problems << QStringLiteral("%1 cell(s) cannot be unpacked").arg(failed);
    if (!scanError.isEmpty())
        problems << scanError;
    if (!problems.isEmpty())
        throw Exception(containerName + QStringLiteral(": ") + problems.join(QStringLiteral("; ")));
    return ToolExitSuccess;
}

int Extract(const QStringList &arguments)
{
    TToolCommandLine options({
        { QStringLiteral("output"), u'o', QStringLiteral("FILE"),
            QStringLiteral("write to FILE (replaced only once complete) instead of standard output") },
    });
    options.Parse(arguments);
    if (options.HelpRequested()) {
        PrintToolHelp(ExtractHelp, options);
        return ToolExitSuccess;
    }
    options.ExpectPositional({ QStringLiteral("CONTAINER"), QStringLiteral("NAME") });
    const QString containerName = options.Positional()[0];
    const QString cellName = options.Positional()[1];
    const auto container = OpenContainer(containerName);
    container->SetAccessMode(0); // the container only, never a loose file beside it
    QByteArray data;
    // A false return means no such cell; reader errors raised during the lookup come back with the
    // container's name instead.
    if (!WithContainer(containerName, [&] { return container->GetCellData(cellName, data); }))
        throw Exception(QStringLiteral("no cell \"%1\" in \"%2\"").arg(cellName, containerName));
    // "-" is the default, so both no -o and "-o -" send the data to standard output.
    const QString output = options.Value(QStringLiteral("output"), QStringLiteral("-"));
    if (output == u"-")
        WriteStandardOutput(data);
    else
        WriteWholeFile(output, data);
    return ToolExitSuccess;
}

int Main(const QStringList &arguments)
{
    // RunToolCommands picks the subcommand by its first argument and passes the rest to that
    // handler.
    return RunToolCommands(arguments, ToolName, MainHelp,
                           { { QStringLiteral("create"), Create },
                             { QStringLiteral("list"), List },
                             { QStringLiteral("extract"), Extract } });
}

} // namespace

int main(int argc, char **argv)
{
    // Control passes through RunTool, which calls Main with the arguments and whose return value
    // becomes the exit code.
    return RunTool(argc, argv, ToolName, Main);
}
