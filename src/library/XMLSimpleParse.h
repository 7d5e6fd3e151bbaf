#pragma once

// The one XML tree of the program: library files, curve files, condition trees
// and the update configuration all load into TXMLDoc and are written from it.
//
// The reader is tolerant, not a conforming XML processor: five character
// entities, double-quoted attribute values only, no namespaces, no DTD, no
// numeric references, end-tag names are never checked, and malformed markup
// never raises (it yields whatever tree the parsing rules give). Element names
// and attribute names are lower-cased on reading. Callers find children by
// iterating Child(0 .. ChildCount() - 1) and testing IsNamed, and read
// attributes with defaults: a missing element or attribute is how a file leaves
// a value at its default.

#include "app/Exceptions.h"
#include "library/SmartEncoderW.h"

#include <QIODevice>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

// A value that does not convert to the requested type.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

enum TXMLNodeKind : uint8_t {
    nkUnknown = 0, // nobody gave the node a kind
    nkElement = 1,
    nkText = 2, // an element whose content is text
    nkCData = 3,
    nkComment = 4,
};

struct TKeyValue
{
    QString Key;
    QString Value;
};

class TXMLNodeArena;
class TXMLLoader;

// Ordered key/value pairs; keys are unique without regard to letter case
// (Unicode-aware, Cyrillic included).
class TSimpleDictionary
{
public:
    TSimpleDictionary();
    ~TSimpleDictionary();
    TSimpleDictionary(const TSimpleDictionary &) = delete;
    TSimpleDictionary &operator=(const TSimpleDictionary &) = delete;

    // An existing key (any letter case) gets the new value in place and keeps its
    // spelling and position; a new key is appended.
    void SetValue(QString key, QString value);
    bool ContainsKey(QStringView key) const;
    int IndexOfKey(QStringView key) const; // -1 when absent
    const QString &KeyAt(int index) const { return FData[index].Key; }
    const QString &ValueAt(int index) const { return FData[index].Value; }
    int Count() const { return FCount; }
    // value is emptied when the key is absent.
    bool TryGetValue(QStringView key, QString &value) const;
    // The stored value, or null when the key is absent: no copy.
    const QString *Find(QStringView key) const;
    void Clear();
    void Swap(TSimpleDictionary &other) noexcept;

    const TKeyValue *begin() const { return FData; }
    const TKeyValue *end() const { return FData + FCount; }

private:
    friend class TXMLLoader;
    friend class TXMLBulkRelease;
    struct THashIndex;

    void Reserve(int capacity);
    void FreeStorage() noexcept;
    void OwnStrings();

    TKeyValue *FData = nullptr;
    int FCount = 0;
    int FCapacity = 0;
    // FData's memory belongs to it (null: the heap). Such pairs, made by a
    // load, borrow their strings: the arena holds the references of the blocks
    // they lie in, so they are never destroyed one by one, and any change
    // first copies them to the heap with references of their own.
    TXMLNodeArena *FArena = nullptr;
    std::unique_ptr<THashIndex> FIndex; // built for large dictionaries only
};

class TXMLDoc;

// Ordered list of nodes that owns them.
class TXMLDocList
{
public:
    TXMLDocList() = default;
    ~TXMLDocList(); // destroys every node and its subtree
    TXMLDocList(const TXMLDocList &) = delete;
    TXMLDocList &operator=(const TXMLDocList &) = delete;

    int Count() const { return FCount; }
    TXMLDoc *Item(int index) const { return FItems[index]; }
    TXMLDoc *operator[](int index) const { return FItems[index]; }
    void Add(TXMLDoc *node); // takes ownership
    void AddRange(TXMLDoc *const *nodes, int count); // takes ownership of all
    void Clear(); // forgets the nodes without destroying them
    void DestroyAll(); // destroys the nodes and clears

    TXMLDoc *const *begin() const { return FItems; }
    TXMLDoc *const *end() const { return FItems + FCount; }

private:
    friend class TXMLDoc;
    friend class TXMLLoader;
    friend class TXMLBulkRelease;
    void Reserve(int capacity);
    void Swap(TXMLDocList &other) noexcept;

    // Plain array and counts: every node has a list, so its size counts. A
    // loaded list lies in its nodes' shared memory and has capacity 0: it is
    // not freed, and growing moves it to the heap.
    TXMLDoc **FItems = nullptr;
    int FCount = 0;
    int FCapacity = 0;
};

class TXMLDoc
{
public:
    // A root: no parent, no encoder, kind nkUnknown.
    TXMLDoc();
    // A node under parent (Parent and Encoder taken from it), NOT appended to the
    // parent's children: builders append it with parent->Children.Add.
    explicit TXMLDoc(TXMLDoc *parent);
    // Destroys the attributes, the children and their whole subtrees.
    ~TXMLDoc();
    TXMLDoc(const TXMLDoc &) = delete;
    TXMLDoc &operator=(const TXMLDoc &) = delete;

    // The nodes one load creates share blocks of memory that are freed with the
    // last of those nodes; any node may still be destroyed alone or moved to
    // another tree. Other nodes come from the heap.
    static void *operator new(size_t size);
    static void *operator new(size_t size, TXMLNodeArena *arena);
    static void operator delete(void *node) noexcept;
    static void operator delete(void *node, TXMLNodeArena *arena) noexcept;

    TSimpleDictionary Attributes;
    TEncoderClass Encoder = nullptr; // empty: written as UTF-8
    TXMLDoc *Parent = nullptr; // not owned
    QString Name;
    QString Text; // element text, or the content of a CDATA section or comment
    TXMLDocList Children;
    TXMLNodeKind Kind = nkUnknown;

    // Creates a node under this one and appends it; kind nkUnknown, empty name.
    TXMLDoc *AddChild();
    // AddChild with Kind := nkElement and the name set, as builders need.
    TXMLDoc *AddElement(const QString &name);

    // Loading replaces whatever the node held. From a file or stream the encoding
    // is detected from the bytes and Encoder set to it; from a string Encoder is
    // left empty. File and stream errors propagate; markup never raises.
    void LoadFromFile(const QString &fileName);
    void LoadFromStream(QIODevice &stream); // from the current position to the end
    void LoadFromBytes(QByteArrayView bytes);
    void LoadFromString(QStringView text);

    // The markup of this node at the given depth (TAB indentation, LF CR line
    // breaks); depth 0 puts the XML declaration in front. Sets an empty Encoder
    // to TUTF8Encoder.
    QString AsText(int depth = 0);
    // AsText(0) encoded with Encoder, with its byte-order mark, as the whole file.
    void SaveToFile(const QString &fileName);
    // The same bytes without a mark, at the stream's current position.
    void SaveToStream(QIODevice &stream);

    int ChildCount() const { return Children.Count(); }
    TXMLDoc *Child(int index) const { return Children.Item(index); }
    bool IsElement() const { return Kind == nkElement || Kind == nkText; }
    // An element whose name equals the given one without regard to case.
    bool IsNamed(QStringView name) const;

    // Attribute names are looked up without regard to case.
    QString GetAttribute(QStringView name) const; // empty when absent
    // The stored value, or null when absent: for callers that only read or
    // convert it, without a copy. Valid while the attribute is not changed.
    const QString *FindAttribute(QStringView name) const;
    bool HasAttribute(QStringView name) const;
    // Trimmed value "true" or "yes" (any case) or exactly "1"; else false.
    bool GetAttributeB(QStringView name) const;
    // Trimmed value; empty gives 0; "," or "." as decimal separator. Raises
    // EConvertError "GetAttributeF: значение ключа <name> (<value>) не является
    // вещественным числом!".
    double GetAttributeF(QStringView name) const;
    // Trimmed value; empty gives 0. Raises EConvertError "GetAttributeI: значение
    // ключа <name> (<value>) не является целым числом!".
    int32_t GetAttributeI(QStringView name) const;

    // Writers keep the name as given.
    void SetAttribute(const QString &name, const QString &value);
    void SetAttributeB(const QString &name, bool value); // "true" / "false"
    void SetAttributeF(const QString &name, double value); // XMLFloatToStr
    void SetAttributeI(const QString &name, int32_t value); // plain decimal

private:
    void Reset();
    void ParseText(QStringView text);
    void HoistOnlyChild();
};

// "&" "<" ">" '"' "'" to their five references ("&" first).
QString XMLEncode(QStringView text);
// The exact inverse of XMLEncode: the five references (names in any letter case)
// to their characters in one pass; every other "&" sequence is kept.
QString XMLDecode(QStringView text);

// General format with 15 significant digits, "." whatever the locale: fixed
// notation for 1E-4 <= |v| < 1E15, otherwise mantissa, "E", "-" for a negative
// exponent and at least three exponent digits (1E020, 1.5E-005).
QString XMLFloatToStr(double value);
// "," and "." both accepted as the decimal separator; [sign] digits [sep digits]
// [E [sign] digits], surrounding spaces allowed. Raises EConvertError.
double XMLStrToFloat(QStringView text);
bool TryXMLStrToFloat(QStringView text, double &value);
