// Prints, for each file named on the command line (or each file in a folder
// named there), one line: hashes of the tree the XML loader builds from its
// bytes, of the tree from its decoded text (the two must be equal), and of the
// tree from the text the first one writes; the encoding detected; the file
// name. Built from two versions of the loader (diff_XMLSimpleParse.sh),
// equal output over a fuzz corpus means both build the same trees.

#include "library/XMLSimpleParse.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace {

// Everything a reader can see of a node, with lengths in front so that no two
// trees give the same bytes.
void Serialize(const TXMLDoc *root, QCryptographicHash &hash)
{
    auto add = [&](const QString &text) {
        const qint64 size = text.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    };
    std::vector<const TXMLDoc *> pending { root };
    while (!pending.empty()) {
        const TXMLDoc *node = pending.back();
        pending.pop_back();
        const int header[3] = { int(node->Kind), node->Attributes.Count(), node->ChildCount() };
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(header), sizeof header));
        add(node->Name);
        add(node->Text);
        for (const TKeyValue &pair : node->Attributes) {
            add(pair.Key);
            add(pair.Value);
        }
        for (int i = node->ChildCount() - 1; i >= 0; --i)
            pending.push_back(node->Child(i));
    }
}

QByteArray TreeHash(const TXMLDoc &doc)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    Serialize(&doc, hash);
    return hash.result().toHex().left(16);
}

void DumpFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("unreadable %s\n", qPrintable(path));
        return;
    }
    const QByteArray bytes = file.readAll();
    TXMLDoc doc;
    doc.LoadFromBytes(bytes);
    TXMLDoc decoded;
    decoded.LoadFromString(doc.Encoder->Decode(bytes));
    const QByteArray encoder = Encoders().NameOf(doc.Encoder);
    const QByteArray loaded = TreeHash(doc);
    TXMLDoc written;
    written.LoadFromString(doc.AsText(0));
    std::printf("%s %s %s [%s] %s\n", loaded.constData(), TreeHash(decoded).constData(), TreeHash(written).constData(),
        encoder.constData(), qPrintable(QFileInfo(path).fileName()));
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                DumpFile(dir.filePath(name));
        } else {
            DumpFile(path);
        }
    }
    return 0;
}
