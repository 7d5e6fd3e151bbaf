// Loads arbitrary bytes as an XML document: detection, decoding and parsing must
// never crash, hang or read out of bounds, and the tree must hold together. The
// tree is then read through every getter and written out and parsed again.

#include "library/XMLSimpleParse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TXMLDoc doc;
    doc.LoadFromBytes(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    Visit(&doc);
    TXMLDoc again;
    again.LoadFromString(doc.AsText(0));
    Visit(&again);
    return 0;
}
