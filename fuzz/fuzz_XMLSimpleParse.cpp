// Loads arbitrary bytes as an XML document: detection, decoding and parsing must
// never crash, hang or read out of bounds, and the tree must hold together. The
// tree is then read through every getter and written out and parsed again.

#include "library/XMLSimpleParse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void Visit(TXMLDoc *root)
{
    std::vector<TXMLDoc *> pending { root };
    while (!pending.empty()) {
        TXMLDoc *node = pending.back();
        pending.pop_back();
        (void)node->IsNamed(u"led");
        for (int i = 0; i < node->Attributes.Count(); ++i) {
            const QString key = node->Attributes.KeyAt(i);
            if (node->Attributes.IndexOfKey(key) != i)
                std::abort(); // keys are unique without regard to case
            (void)node->GetAttributeB(key);
            try {
                (void)node->GetAttributeF(key);
            } catch (const EConvertError &) { }
            try {
                (void)node->GetAttributeI(key);
            } catch (const EConvertError &) { }
        }
        for (TXMLDoc *child : node->Children) {
            if (child->Parent != node)
                std::abort();
            pending.push_back(child);
        }
    }
}

// The same tree: names, kinds, texts, attributes and shape.
bool SameTree(const TXMLDoc *a, const TXMLDoc *b)
{
    std::vector<std::pair<const TXMLDoc *, const TXMLDoc *>> pending { { a, b } };
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->Name != y->Name || x->Kind != y->Kind || x->Text != y->Text || x->ChildCount() != y->ChildCount()
            || x->Attributes.Count() != y->Attributes.Count())
            return false;
        for (int i = 0; i < x->Attributes.Count(); ++i) {
            if (x->Attributes.KeyAt(i) != y->Attributes.KeyAt(i)
                || x->Attributes.ValueAt(i) != y->Attributes.ValueAt(i))
                return false;
        }
        for (int i = 0; i < x->ChildCount(); ++i)
            pending.push_back({ x->Child(i), y->Child(i) });
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TXMLDoc doc;
    doc.LoadFromBytes(bytes);
    Visit(&doc);
    // UTF-8 is parsed from the bytes; decoding first must give the same tree.
    if (doc.Encoder == TUTF8Encoder::Class()) {
        TXMLDoc decoded;
        decoded.LoadFromString(doc.Encoder->Decode(bytes));
        if (!SameTree(&doc, &decoded))
            std::abort();
    }
    TXMLDoc again;
    again.LoadFromString(doc.AsText(0));
    Visit(&again);
    return 0;
}
