#include "library/XMLSimpleParse.h"

#include "app/FileTools.h"
#include "library/XMLLoader.h"
#include "library/XMLNodeArena.h"
#include "library/XMLText.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

using namespace XMLDetail;

// ---------------------------------------------------------------------------
// Text rules

bool XMLDetail::SameTextW(QStringView a, QStringView b)
{
    // Simple case folding keeps every code point in its plane, so texts equal
    // without regard to case have equal lengths.
    if (a.size() != b.size())
        return false;
    const char16_t *p = a.utf16();
    const char16_t *q = b.utf16();
    const qsizetype n = a.size();
    qsizetype k = 0;
    for (; k < n; ++k) {
        const char16_t x = p[k];
        const char16_t y = q[k];
        if (x == y)
            continue;
        if ((x | y) >= 0x80)
            break;
        if (Fold(x) != Fold(y))
            return false;
    }
    if (k == n)
        return true;
    // Code point by code point from the first difference outside ASCII (from
    // its pair's first half when it falls on a second half).
    if (k > 0 && QChar::isHighSurrogate(p[k - 1]))
        --k;
    qsizetype i = k;
    qsizetype j = k;
    while (i < n && j < n) {
        if (Fold(NextCodePoint(a, i)) != Fold(NextCodePoint(b, j)))
            return false;
    }
    return i == n && j == n;
}

QString XMLDetail::FoldKey(QStringView s)
{
    QString key;
    key.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const char32_t c = Fold(NextCodePoint(s, i));
        if (QChar::requiresSurrogates(c)) {
            key.append(QChar(QChar::highSurrogate(c)));
            key.append(QChar(QChar::lowSurrogate(c)));
        } else {
            key.append(QChar(char16_t(c)));
        }
    }
    return key;
}

namespace {

const QString LineBreak = QStringLiteral("\n\r");

} // namespace

// ---------------------------------------------------------------------------
// Node memory

void *TXMLDoc::operator new(size_t size)
{
    auto *header = static_cast<TNodeHeader *>(::operator new(sizeof(TNodeHeader) + size));
    header->Arena = nullptr;
    return header + 1;
}

void *TXMLDoc::operator new(size_t size, TXMLNodeArena *arena)
{
    auto *header = static_cast<TNodeHeader *>(arena->AllocateNode(sizeof(TNodeHeader) + size));
    header->Arena = arena;
    return header + 1;
}

void TXMLDoc::operator delete(void *node) noexcept
{
    if (!node)
        return;
    TNodeHeader *header = static_cast<TNodeHeader *>(node) - 1;
    if (header->Arena)
        header->Arena->Release();
    else
        ::operator delete(header);
}

void TXMLDoc::operator delete(void *, TXMLNodeArena *arena) noexcept
{
    arena->Unallocate();
}

// ---------------------------------------------------------------------------
// TSimpleDictionary

struct TSimpleDictionary::THashIndex
{
    QHash<QString, int> Positions;
};

TSimpleDictionary::TSimpleDictionary() = default;

TSimpleDictionary::~TSimpleDictionary()
{
    FreeStorage();
}

void TSimpleDictionary::FreeStorage() noexcept
{
    if (FArena) {
        FArena->Release(); // borrowed pairs: nothing to destroy
    } else {
        std::destroy_n(FData, FCount);
        ::operator delete(FData);
    }
    FData = nullptr;
    FArena = nullptr;
    FCount = 0;
    FCapacity = 0;
}

void TSimpleDictionary::Reserve(int capacity)
{
    if (capacity <= FCapacity)
        return;
    auto *data = static_cast<TKeyValue *>(::operator new(size_t(capacity) * sizeof(TKeyValue)));
    // Borrowed pairs are copied, which takes references of their own.
    if (FArena)
        std::uninitialized_copy_n(FData, FCount, data);
    else
        std::uninitialized_move_n(FData, FCount, data);
    const int count = FCount;
    FreeStorage();
    FData = data;
    FCount = count;
    FCapacity = capacity;
}

int TSimpleDictionary::IndexOfKey(QStringView key) const
{
    if (FIndex)
        return FIndex->Positions.value(FoldKey(key), -1);
    // Keys of another length cannot match: skipped without a call.
    for (int i = 0; i < FCount; ++i) {
        if (FData[i].Key.size() == key.size() && SameTextW(FData[i].Key, key))
            return i;
    }
    return -1;
}

// A loaded dictionary's pairs moved to the heap, to be changed there.
void TSimpleDictionary::OwnStrings()
{
    Reserve(std::max(4, FCount * 2));
}

void TSimpleDictionary::SetValue(QString key, QString value)
{
    if (FArena)
        OwnStrings();
    const int index = IndexOfKey(key);
    if (index >= 0) {
        FData[index].Value = std::move(value);
        return;
    }
    if (FCount == FCapacity)
        Reserve(std::max(4, FCapacity * 2));
    if (FIndex)
        FIndex->Positions.insert(FoldKey(key), FCount);
    new (FData + FCount) TKeyValue { std::move(key), std::move(value) };
    ++FCount;
    if (!FIndex && FCount > HashIndexThreshold) {
        FIndex = std::make_unique<THashIndex>();
        FIndex->Positions.reserve(qsizetype(FCount) * 2);
        for (int i = 0; i < FCount; ++i)
            FIndex->Positions.insert(FoldKey(FData[i].Key), i);
    }
}

bool TSimpleDictionary::ContainsKey(QStringView key) const
{
    return IndexOfKey(key) >= 0;
}

bool TSimpleDictionary::TryGetValue(QStringView key, QString &value) const
{
    const int index = IndexOfKey(key);
    if (index < 0) {
        value.clear();
        return false;
    }
    value = FData[index].Value;
    return true;
}

const QString *TSimpleDictionary::Find(QStringView key) const
{
    const int index = IndexOfKey(key);
    return index < 0 ? nullptr : &FData[index].Value;
}

void TSimpleDictionary::Clear()
{
    FreeStorage();
    FIndex.reset();
}

void TSimpleDictionary::Swap(TSimpleDictionary &other) noexcept
{
    std::swap(FData, other.FData);
    std::swap(FCount, other.FCount);
    std::swap(FCapacity, other.FCapacity);
    std::swap(FArena, other.FArena);
    FIndex.swap(other.FIndex);
}

// ---------------------------------------------------------------------------
// TXMLDocList

TXMLDocList::~TXMLDocList()
{
    DestroyAll();
    if (FCapacity > 0)
        ::operator delete(FItems);
}

void TXMLDocList::Reserve(int capacity)
{
    auto *items = static_cast<TXMLDoc **>(::operator new(size_t(capacity) * sizeof(TXMLDoc *)));
    std::copy_n(FItems, FCount, items);
    if (FCapacity > 0)
        ::operator delete(FItems);
    FItems = items;
    FCapacity = capacity;
}

void TXMLDocList::Swap(TXMLDocList &other) noexcept
{
    std::swap(FItems, other.FItems);
    std::swap(FCount, other.FCount);
    std::swap(FCapacity, other.FCapacity);
}

void TXMLDocList::Add(TXMLDoc *node)
{
    AddRange(&node, 1);
}

void TXMLDocList::AddRange(TXMLDoc *const *nodes, int count)
{
    if (count <= 0)
        return;
    // A first range gets exactly its size (the loader hands each list over
    // whole); later growth doubles.
    if (count > FCapacity - FCount)
        Reserve(FCount == 0 ? count : std::max(FCount + count, FCapacity * 2));
    std::copy_n(nodes, count, FItems + FCount);
    FCount += count;
}

void TXMLDocList::Clear()
{
    FCount = 0;
}

// Frees whole subtrees in bulk. Node by node, a loaded tree would give back one
// reference per string to its string block and two per node to its pool, each
// an atomic operation; here the references of a run of strings that share a
// block (as a load's strings do, in document order) are given back at once,
// and those of the pool once per subtree. A loaded attribute array borrows its
// strings (the pool holds their references) and is not even read. What a node
// owns is released as its destructor would, without running it.
class TXMLBulkRelease
{
public:
    TXMLBulkRelease() = default;
    ~TXMLBulkRelease()
    {
        FlushStrings();
        if (FArena)
            FArena->Release(FArenaRefs);
    }
    TXMLBulkRelease(const TXMLBulkRelease &) = delete;
    TXMLBulkRelease &operator=(const TXMLBulkRelease &) = delete;

    // Without recursion: a deeply nested tree must not exhaust the stack. In
    // document order, the order a load allocated the nodes in, so that memory
    // is read forwards; the next node is fetched while this one is freed.
    void DestroyChildren(TXMLDocList &list)
    {
        std::vector<TXMLDoc *> pending(
            std::make_reverse_iterator(list.FItems + list.FCount), std::make_reverse_iterator(list.FItems));
        list.FCount = 0;
        while (!pending.empty()) {
            TXMLDoc *node = pending.back();
            pending.pop_back();
            // A load lays its nodes out in this order, two cache lines each:
            // the lines a dozen nodes ahead are fetched now, as memory takes
            // that long to answer when the tree is no longer in the cache.
            __builtin_prefetch(reinterpret_cast<char *>(node) + 64 * 24);
            __builtin_prefetch(reinterpret_cast<char *>(node) + 64 * 25);
            TXMLDocList &children = node->Children;
            for (int i = children.FCount - 1; i >= 0; --i) {
                TXMLDoc *child = children.FItems[i];
                // A loaded node with its header fills two cache lines.
                const char *memory = reinterpret_cast<char *>(child) - sizeof(TNodeHeader);
                __builtin_prefetch(memory);
                __builtin_prefetch(memory + 64);
                pending.push_back(child);
            }
            Destroy(node);
        }
    }

private:
    void Destroy(TXMLDoc *node)
    {
        String(node->Name);
        String(node->Text);
        TSimpleDictionary &attributes = node->Attributes;
        if (attributes.FArena) {
            Arena(attributes.FArena); // borrowed pairs: not even read
        } else {
            for (int i = 0; i < attributes.FCount; ++i) {
                String(attributes.FData[i].Key);
                String(attributes.FData[i].Value);
            }
            ::operator delete(attributes.FData);
        }
        // Read, not written: a store would dirty every node's memory, to be
        // written back just before it is freed.
        if (attributes.FIndex)
            attributes.FIndex.reset();
        if (node->Children.FCapacity > 0)
            ::operator delete(node->Children.FItems);
        TNodeHeader *header = reinterpret_cast<TNodeHeader *>(node) - 1;
        if (header->Arena)
            Arena(header->Arena);
        else
            ::operator delete(header);
    }

    void String(QString &text)
    {
        QArrayData *block = text.data_ptr().d_ptr();
        if (!block)
            return; // raw or empty: nothing to give back
        if (block != FBlock) {
            FlushStrings();
            FBlock = block;
        }
        ++FStrings;
    }

    void FlushStrings() noexcept
    {
        if (FBlock && FBlock->ref_.fetchAndAddOrdered(-FStrings) == FStrings)
            QTypedArrayData<char16_t>::deallocate(FBlock);
        FBlock = nullptr;
        FStrings = 0;
    }

    void Arena(TXMLNodeArena *arena)
    {
        if (arena != FArena) {
            if (FArena)
                FArena->Release(FArenaRefs);
            FArena = arena;
            FArenaRefs = 0;
        }
        ++FArenaRefs;
    }

    QArrayData *FBlock = nullptr;
    int FStrings = 0;
    TXMLNodeArena *FArena = nullptr;
    size_t FArenaRefs = 0;
};

void TXMLDocList::DestroyAll()
{
    TXMLBulkRelease().DestroyChildren(*this);
}

// ---------------------------------------------------------------------------
// Writing

namespace {

void AppendIndent(QString &out, int depth)
{
    for (int i = 0; i < depth; ++i)
        out += u'\t';
}

void AppendHead(QString &out, const TXMLDoc *node)
{
    out += u'<';
    out += node->Name;
    for (const TKeyValue &kv : node->Attributes) {
        if (TrimW(kv.Key).isEmpty())
            continue;
        out += u' ';
        out += kv.Key;
        out += u"=\"";
        out += XMLEncode(kv.Value);
        out += u'"';
    }
}

void AppendEndTag(QString &out, const TXMLDoc *node)
{
    out += u"</";
    out += node->Name;
    out += u'>';
}

// Lines split at CR, LF or CR LF; a final line break adds no empty line.
std::vector<QStringView> SplitLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(text.sliced(start, i - start));
            i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.push_back(text.sliced(start));
    return lines;
}

void AppendTextBlock(QString &out, const TXMLDoc *node, int depth)
{
    const std::vector<QStringView> lines = SplitLines(node->Text);
    if (lines.size() == 1) {
        out += XMLEncode(lines.front());
    } else if (lines.size() > 1) {
        for (const QStringView line : lines) {
            out += LineBreak;
            AppendIndent(out, depth);
            out += u'\t';
            out += XMLEncode(line);
        }
        out += LineBreak;
        AppendIndent(out, depth);
    }
    AppendEndTag(out, node);
}

} // namespace

// ---------------------------------------------------------------------------
// TXMLDoc

TXMLDoc::TXMLDoc() = default;

TXMLDoc::TXMLDoc(TXMLDoc *parent)
    : Encoder(parent ? parent->Encoder : nullptr)
    , Parent(parent)
{ }

TXMLDoc::~TXMLDoc() = default;

TXMLDoc *TXMLDoc::AddChild()
{
    auto *child = new TXMLDoc(this);
    Children.Add(child);
    return child;
}

TXMLDoc *TXMLDoc::AddElement(const QString &name)
{
    TXMLDoc *child = AddChild();
    child->Kind = nkElement;
    child->Name = name;
    return child;
}

void TXMLDoc::Reset()
{
    Children.DestroyAll();
    Attributes.Clear();
    Name.clear();
    Text.clear();
    Kind = nkUnknown;
    Encoder = nullptr;
}

void TXMLDoc::ParseText(QStringView text)
{
    ParseXMLUtf16(*this, text.utf16(), text.size());
    HoistOnlyChild();
}

void TXMLDoc::HoistOnlyChild()
{
    // A document with one top-level node is that node.
    if (Children.Count() != 1)
        return;
    TXMLDoc *only = Children.FItems[0];
    Children.Clear();
    Name = std::move(only->Name);
    Kind = only->Kind;
    Text = std::move(only->Text);
    Attributes.Swap(only->Attributes);
    Children.Swap(only->Children);
    for (TXMLDoc *child : Children)
        child->Parent = this;
    delete only;
}

void TXMLDoc::LoadFromFile(const QString &fileName)
{
    LoadFromBytes(ReadFileBytesW(fileName));
}

void TXMLDoc::LoadFromStream(QIODevice &stream)
{
    LoadFromBytes(stream.readAll());
}

void TXMLDoc::LoadFromBytes(QByteArrayView bytes)
{
    Reset();
    Encoder = Encoders().Detect(bytes).Encoder;
    if (Encoder == TUTF8Encoder::Class()) {
        const QByteArray mark = Encoder->GetBOM();
        const QByteArrayView text = bytes.startsWith(mark) ? bytes.sliced(mark.size()) : bytes;
        ParseXMLUtf8(*this, reinterpret_cast<const unsigned char *>(text.data()), text.size());
        HoistOnlyChild();
    } else {
        ParseText(Encoder->Decode(bytes));
    }
}

void TXMLDoc::LoadFromString(QStringView text)
{
    Reset();
    ParseText(text);
}

QString TXMLDoc::AsText(int depth)
{
    QString out;
    if (!Encoder)
        Encoder = TUTF8Encoder::Class();
    if (depth == 0) {
        out += u"<?xml version=\"1.0\" encoding=\"";
        out += QString::fromLatin1(Encoders().NameOf(Encoder));
        out += u"\"?>";
        out += LineBreak;
    }

    // Without recursion, so that any tree can be written.
    struct TFrame
    {
        TXMLDoc *Node;
        int Depth;
        int Next;
    };
    std::vector<TFrame> open;
    auto write = [&](TXMLDoc *node, int level) {
        if (!node->Encoder)
            node->Encoder = TUTF8Encoder::Class();
        AppendIndent(out, level);
        switch (node->Kind) {
        case nkElement:
            AppendHead(out, node);
            if (!node->Text.isEmpty()) {
                out += u'>';
                AppendTextBlock(out, node, level);
            } else if (node->ChildCount() > 0) {
                out += u'>';
                open.push_back({ node, level, 0 });
            } else {
                out += u"/>";
            }
            break;
        case nkText:
            AppendHead(out, node);
            out += u'>';
            AppendTextBlock(out, node, level);
            break;
        case nkCData:
            out += u"<![CDATA[";
            out += node->Text;
            out += u"]]>";
            break;
        case nkComment:
            out += u"<!--";
            out += node->Text;
            out += u"-->";
            break;
        case nkUnknown:
            out += u"<!- unknown node named ";
            out += node->Name;
            out += u" ->";
            break;
        default:
            out += u"<!- unhandled node type! node name is ";
            out += node->Name;
            out += u"->";
            break;
        }
    };

    write(this, depth);
    while (!open.empty()) {
        TFrame &frame = open.back();
        if (frame.Next < frame.Node->ChildCount()) {
            TXMLDoc *child = frame.Node->Child(frame.Next++);
            const int level = frame.Depth + 1;
            out += LineBreak;
            write(child, level); // may grow the stack: frame is not used after this
        } else {
            out += LineBreak;
            AppendIndent(out, frame.Depth);
            AppendEndTag(out, frame.Node);
            open.pop_back();
        }
    }
    return out;
}

void TXMLDoc::SaveToFile(const QString &fileName)
{
    const QString text = AsText(0);
    TEncoders::SaveTextToFile(fileName, text, true, Encoder);
}

void TXMLDoc::SaveToStream(QIODevice &stream)
{
    const QString text = AsText(0);
    const QByteArray bytes = Encoder->Encode(text);
    if (stream.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Stream write error"));
}

bool TXMLDoc::IsNamed(QStringView name) const
{
    return IsElement() && SameTextW(Name, name);
}

namespace {

bool IsAscii(QStringView name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

const QString *TXMLDoc::FindAttribute(QStringView name) const
{
    // Readers look the name up lower-cased, as the reader stores names. An
    // ASCII name needs no lowered copy: the look-up folds ASCII letters alike.
    if (IsAscii(name))
        return Attributes.Find(name);
    return Attributes.Find(name.toString().toLower());
}

QString TXMLDoc::GetAttribute(QStringView name) const
{
    const QString *value = FindAttribute(name);
    return value ? *value : QString();
}

bool TXMLDoc::HasAttribute(QStringView name) const
{
    return FindAttribute(name) != nullptr;
}

namespace {

QStringView ViewOf(const QString *value)
{
    return value ? QStringView(*value) : QStringView();
}

} // namespace

bool TXMLDoc::GetAttributeB(QStringView name) const
{
    const QStringView v = TrimW(ViewOf(FindAttribute(name)));
    return SameTextW(v, u"true") || SameTextW(v, u"yes") || v == u"1";
}

namespace {

// A trimmed attribute value converted; empty gives 0, anything unconvertible
// raises with the getter's name and the kind of number it expected.
template<class T, class TTryConvert>
T ConvertAttribute(QStringView raw, QStringView name, TTryConvert tryConvert, const char *getter, const char *what)
{
    const QStringView value = TrimW(raw);
    T result = 0;
    if (value.isEmpty())
        return result;
    if (!tryConvert(value, result))
        throw EConvertError(QCoreApplication::translate("XMLSimpleParse", "%1: значение ключа %2 (%3) не является %4!")
                                .arg(QLatin1StringView(getter), name, value, QCoreApplication::translate("XMLSimpleParse", what)));
    return result;
}

} // namespace

double TXMLDoc::GetAttributeF(QStringView name) const
{
    return ConvertAttribute<double>(
        ViewOf(FindAttribute(name)), name, TryXMLStrToFloat, "GetAttributeF", QT_TRANSLATE_NOOP("XMLSimpleParse", "вещественным числом"));
}

int32_t TXMLDoc::GetAttributeI(QStringView name) const
{
    return ConvertAttribute<int32_t>(ViewOf(FindAttribute(name)), name, TryStrToInt32, "GetAttributeI", QT_TRANSLATE_NOOP("XMLSimpleParse", "целым числом"));
}

void TXMLDoc::SetAttribute(const QString &name, const QString &value)
{
    Attributes.SetValue(name, value);
}

void TXMLDoc::SetAttributeB(const QString &name, bool value)
{
    Attributes.SetValue(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void TXMLDoc::SetAttributeF(const QString &name, double value)
{
    Attributes.SetValue(name, XMLFloatToStr(value));
}

void TXMLDoc::SetAttributeI(const QString &name, int32_t value)
{
    Attributes.SetValue(name, QString::number(value));
}
