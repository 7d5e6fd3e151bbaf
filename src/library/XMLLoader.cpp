// The loader: text to tree in one pass, with nodes, attribute arrays and child
// lists in a shared arena, strings cut from shared blocks and names looked up
// in per-load tables.

#include "library/XMLLoader.h"

#include "library/XMLNodeArena.h"
#include "library/XMLText.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using namespace XMLDetail;

// The attributes of the tag being read, with the case-free identities of their
// names. They are built at the top of the node arena, where the node's
// dictionary is then allocated over them: a finished set costs no copy. Qt's
// strings may be moved by copying their bytes, so the rare set that outgrows
// its block moves to the next one with one copy and no destructor calls.
class TAttributeBuffer
{
public:
    static_assert(QTypeInfo<QString>::isRelocatable);
    static_assert(sizeof(TKeyValue) % TXMLNodeArena::Alignment == 0); // allocated where built

    explicit TAttributeBuffer(TXMLNodeArena *arena)
        : FArena(arena)
    { }
    ~TAttributeBuffer()
    {
        Clear();
        delete[] FIds;
    }
    TAttributeBuffer(const TAttributeBuffer &) = delete;
    TAttributeBuffer &operator=(const TAttributeBuffer &) = delete;

    int Count() const { return FCount; }
    TKeyValue &Pair(int index) { return FPairs[index]; }
    const void *Id(int index) const { return FIds[index]; }

    // Keys and values are kept names (raw, no reference) or borrowed strings.
    void Append(QString key, const void *id, QString &&value)
    {
        Emplace(std::move(key), id, [&] { return std::move(value); });
    }

    // Append with the value made where it is stored, without a move.
    template<class TMake> void Emplace(QString key, const void *id, TMake makeValue)
    {
        if (FCount == 0)
            FPairs = reinterpret_cast<TKeyValue *>(FArena->Top());
        if (size_t(FCount + 1) * sizeof(TKeyValue) > FArena->Room()) [[unlikely]]
            MoveToNewBlock();
        if (FCount == FIdCapacity) [[unlikely]]
            GrowIds();
        new (FPairs + FCount) TKeyValue { std::move(key), makeValue() };
        FIds[FCount] = id;
        ++FCount;
    }

    // Allocates the attributes where they were built and forgets them.
    TKeyValue *Detach() noexcept
    {
        auto *data = static_cast<TKeyValue *>(FArena->Allocate(size_t(FCount) * sizeof(TKeyValue)));
        Q_ASSERT(data == FPairs);
        FCount = 0;
        return data;
    }

    // Forgets what an interrupted tag left: its strings are borrowed (see
    // TStringStore), nothing to destroy.
    void Clear() noexcept { FCount = 0; }

private:
    Q_NEVER_INLINE void MoveToNewBlock()
    {
        const size_t size = size_t(std::max(8, FCount * 2)) * sizeof(TKeyValue);
        auto *pairs = reinterpret_cast<TKeyValue *>(FArena->MoveTop(size));
        if (FCount > 0)
            std::memcpy(static_cast<void *>(pairs), FPairs, size_t(FCount) * sizeof(TKeyValue));
        FPairs = pairs;
    }

    Q_NEVER_INLINE void GrowIds()
    {
        const int capacity = std::max(16, FIdCapacity * 2);
        auto *ids = new const void *[size_t(capacity)];
        std::copy_n(FIds, FCount, ids);
        delete[] FIds;
        FIds = ids;
        FIdCapacity = capacity;
    }

    TXMLNodeArena *FArena;
    TKeyValue *FPairs = nullptr;
    const void **FIds = nullptr;
    int FCount = 0;
    int FIdCapacity = 0;
};

// What the loader does inside the tree's classes.
class TXMLLoader
{
public:
    // Hands the attributes collected for one tag to the node's dictionary, in
    // arena memory of exactly their size, and empties the collection.
    static void AdoptAttributes(TSimpleDictionary &target, TAttributeBuffer &collected, TXMLNodeArena *arena)
    {
        const int count = collected.Count();
        if (count == 0)
            return;
        target.FData = collected.Detach();
        target.FCount = target.FCapacity = count;
        target.FArena = arena;
    }

    // Hands the children collected for an element to its list, in arena memory
    // of exactly their size when the list has no memory of its own. The list
    // needs it only while it holds nodes, which keep the arena.
    static void AdoptChildren(TXMLDocList &target, TXMLDoc *const *nodes, int count, TXMLNodeArena *arena)
    {
        if (count == 0)
            return;
        if (target.FCount != 0 || target.FCapacity != 0) {
            target.AddRange(nodes, count);
            return;
        }
        auto *items = static_cast<TXMLDoc **>(arena->AllocateUnreferenced(size_t(count) * sizeof(TXMLDoc *)));
        std::copy_n(nodes, count, items);
        target.FItems = items;
        target.FCount = count;
    }
};

namespace {

// ---------------------------------------------------------------------------
// The parser
//
// It runs either on UTF-16 text or straight on UTF-8 bytes. Every character the
// rules look at is ASCII (or U+00A0 among the blanks), and in UTF-8 an ASCII
// byte is never part of a longer sequence, so both give the same tree; the byte
// form saves decoding and holding a second copy of a large file.

#if defined(__SSE2__)
// A bit for each of the 64 characters at p that equals c.
inline uint64_t Mask64(const char16_t *p, char c)
{
    const __m128i v = _mm_set1_epi16(c);
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k)), v);
        const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k + 8)), v);
        mask |= uint64_t(unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)))) << (16 * k);
    }
    return mask;
}
#endif

// Room a widened text needs beyond its length: a decoder may write one more
// character, the vector loop up to fifteen.
constexpr qsizetype WidenRoom = 16;

struct TUtf16Units
{
    using Unit = char16_t;

    static QString Make(const Unit *p, qsizetype n) { return QString(reinterpret_cast<const QChar *>(p), n); }

    // The characters of n units written at out, which has room for
    // n + WidenRoom; readable units may be read from p (at least n). Returns the
    // end of what was written and tells whether it holds an "&".
    static char16_t *Widen(const Unit *p, qsizetype n, qsizetype, char16_t *out, bool &ampersand)
    {
        std::memcpy(out, p, size_t(n) * sizeof(Unit));
        ampersand = QStringView(p, n).contains(u'&');
        return out + n;
    }

    static qsizetype Find(const Unit *p, qsizetype n, char c)
    {
        return QStringView(p, n).indexOf(QChar::fromLatin1(c));
    }

    // Length of the blank at p (LF, CR, space, TAB or U+00A0), 0 when none.
    static qsizetype Blank(const Unit *p, qsizetype)
    {
        const Unit c = *p;
        return c == u'\n' || c == u'\r' || c == u' ' || c == 0x00A0 || c == u'\t' ? 1 : 0;
    }

    // Whether the text has at least two UTF-16 characters.
    static bool TwoCharacters(const Unit *, qsizetype n) { return n >= 2; }
};

struct TUtf8Units
{
    using Unit = unsigned char;

    static QString Make(const Unit *p, qsizetype n)
    {
        QString text(n + WidenRoom, Qt::Uninitialized);
        auto *out = reinterpret_cast<char16_t *>(text.data());
        bool ampersand = false;
        text.truncate(Widen(p, n, n, out, ampersand) - out);
        return text;
    }

    static char16_t *Widen(const Unit *p, qsizetype n, qsizetype readable, char16_t *out, bool &ampersand)
    {
#if defined(__SSE2__)
        // Most values are short ASCII: one block, inline.
        if (n <= 16 && readable >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const unsigned valid = (1u << n) - 1;
            if ((unsigned(_mm_movemask_epi8(chunk)) & valid) == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(chunk, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(chunk, zero));
                ampersand = (unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('&')))) & valid) != 0;
                return out + n;
            }
        }
#endif
        return WidenAny(p, n, readable, out, ampersand);
    }

    Q_NEVER_INLINE static char16_t *WidenAny(
        const Unit *p, qsizetype n, qsizetype readable, char16_t *out, bool &ampersand)
    {
        // Most text in these files is ASCII: widen it directly.
        qsizetype i = 0;
        unsigned seen = 0;
        bool amp = false;
#if defined(__SSE2__)
        // Sixteen at a time while the bytes may be read; the room beyond n
        // takes what the last block writes past the end.
        unsigned high = 0;
        unsigned amps = 0;
        const __m128i zero = _mm_setzero_si128();
        for (; i < n && i + 16 <= readable; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
            high |= unsigned(_mm_movemask_epi8(chunk)) & valid;
            amps |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('&')))) & valid;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
        }
        seen = high ? 0x80 : 0;
        amp = amps != 0;
#endif
        for (; i < n; ++i) {
            seen |= p[i];
            amp |= p[i] == '&';
            out[i] = char16_t(p[i]);
        }
        ampersand = amp;
        if (seen < 0x80)
            return out + n;
        // Two-byte sequences (Cyrillic) decoded here; from the first other
        // byte above ASCII on, the full decoder takes over. ASCII is already
        // in place.
        qsizetype k = 0;
        while (p[k] < 0x80)
            ++k;
        char16_t *o = out + k;
        while (k < n) {
            const unsigned c = p[k];
            if (c < 0x80) {
                *o++ = char16_t(c);
                ++k;
            } else if (c >= 0xC2 && c <= 0xDF && k + 1 < n && (p[k + 1] & 0xC0) == 0x80) {
                *o++ = char16_t(((c & 0x1F) << 6) | (p[k + 1] & 0x3F));
                k += 2;
            } else {
                QChar *end = Utf8BytesToBuffer(
                    QByteArrayView(reinterpret_cast<const char *>(p + k), n - k), reinterpret_cast<QChar *>(o));
                return reinterpret_cast<char16_t *>(end);
            }
        }
        return o;
    }

    static qsizetype Find(const Unit *p, qsizetype n, char c)
    {
        const void *hit = std::memchr(p, c, size_t(n));
        return hit ? static_cast<const Unit *>(hit) - p : -1;
    }

    static qsizetype Blank(const Unit *p, qsizetype n)
    {
        const Unit c = *p;
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t')
            return 1;
        return c == 0xC2 && n >= 2 && p[1] == 0xA0 ? 2 : 0;
    }

    static bool TwoCharacters(const Unit *p, qsizetype n)
    {
        // A character takes at most four bytes (a bad byte decodes on its own).
        if (n >= 8)
            return true;
        return n >= 2 && Make(p, n).size() >= 2;
    }
};

// Characters up to U+0020 removed at both ends of [begin, end).
template<class Unit> void TrimRange(const Unit *t, qsizetype &begin, qsizetype &end)
{
    while (begin < end && unsigned(t[begin]) <= 0x20)
        ++begin;
    while (end > begin && unsigned(t[end - 1]) <= 0x20)
        --end;
}

// The strings of one load (attribute values, texts, comments) are cut from
// large blocks, instead of one allocation each. They behave as any string: a
// copy shares the block, a change detaches, and a block is freed with the last
// string that holds a reference to it (one string that survives keeps its
// block). Texts and comments hold a reference each. Attribute values, and the
// rare attribute name that is not kept for the process, are borrowed: they
// hold none, and the load's arena holds one reference to every block for them
// (a loaded dictionary never destroys its strings one by one). A block is
// charged with more references than it can have strings while the load cuts
// from it, and the unused ones are given back when it is done, so that cutting
// a string needs no atomic operation.
class TStringStore
{
public:
    TStringStore(qsizetype inputSize, TXMLNodeArena *arena)
        : FFirstBlock(std::clamp<qsizetype>(inputSize + 64, 256, BlockChars))
        , FArena(arena)
    { }
    ~TStringStore() { Retire(); }
    TStringStore(const TStringStore &) = delete;
    TStringStore &operator=(const TStringStore &) = delete;

    // Text of units, with its entity references decoded when asked; borrowed
    // or with a reference of its own.
    template<class Units>
    QString Make(const typename Units::Unit *p, qsizetype n, qsizetype readable, bool decode, bool borrowed)
    {
        // The terminating zero every string carries fits in the widening room.
        char16_t *out = Reserve(n + WidenRoom);
        bool ampersand = false;
        qsizetype size = Units::Widen(p, n, readable, out, ampersand) - out;
        if (decode && ampersand)
            size = DecodeInPlace(out, size);
        return Finish(size, borrowed);
    }

    // A borrowed copy of text.
    QString Borrow(QStringView text) { return Make<TUtf16Units>(text.utf16(), text.size(), text.size(), false, true); }

private:
    static constexpr qsizetype BlockChars = 32 * 1024;
    static constexpr qsizetype LargeChars = BlockChars / 8; // larger strings get their own allocation

    char16_t *Reserve(qsizetype room)
    {
        if (room > LargeChars) [[unlikely]]
            return ReserveLarge(room);
        if (FEnd - FNext < room) [[unlikely]]
            NewBlock(std::max(FBlock ? BlockChars : FFirstBlock, room));
        return FNext;
    }

    // Out of line, so that the common case above stays small enough to inline.
    Q_NEVER_INLINE char16_t *ReserveLarge(qsizetype room)
    {
        FLarge = QString(room, Qt::Uninitialized);
        return reinterpret_cast<char16_t *>(FLarge.data());
    }

    QString Finish(qsizetype size, bool borrowed)
    {
        if (!FLarge.isNull()) {
            FLarge.truncate(size);
            if (borrowed) // its one reference goes to the arena
                FArena->HoldStringBlock(FLarge.data_ptr().d_ptr());
            return std::exchange(FLarge, QString());
        }
        FNext[size] = 0;
        QString text(QStringPrivate(FBlock, FNext, size));
        FNext += size + 1;
        FCut += borrowed ? 0 : 1;
        return text;
    }

    void NewBlock(qsizetype chars)
    {
        Retire();
        auto [block, data] = QTypedArrayData<char16_t>::allocate(chars);
        if (!block)
            throw std::bad_alloc();
        // Every string takes at least one character (its terminating zero);
        // one more reference is the arena's.
        FCharge = int(chars) + 1;
        block->ref_.storeRelaxed(FCharge + 1);
        FArena->HoldStringBlock(block);
        FBlock = block;
        FNext = data;
        FEnd = data + chars;
    }

    // Gives back the references no string took; the block goes when no string
    // holds one.
    void Retire() noexcept
    {
        if (!FBlock)
            return;
        const int unused = FCharge - FCut;
        if (FBlock->ref_.fetchAndAddOrdered(-unused) == unused)
            QTypedArrayData<char16_t>::deallocate(FBlock);
        FBlock = nullptr;
        FNext = FEnd = nullptr;
        FCut = 0;
    }

    qsizetype FFirstBlock;
    TXMLNodeArena *FArena;
    // FBlock and FNext kept apart: adjacent, the compiler reads the pair for a
    // string with one wide load just after FNext's store, which stalls.
    char16_t *FNext = nullptr;
    char16_t *FEnd = nullptr;
    QTypedArrayData<char16_t> *FBlock = nullptr;
    int FCharge = 0;
    int FCut = 0;
    QString FLarge;
};

// Element and attribute names are a small vocabulary used again and again, in
// every file. They are kept once for the process in storage that is never
// freed, and handed out as raw-data strings, whose copies share the characters
// without reference counting. The storage is bounded; names beyond it are
// ordinary strings.
// A name as the loader hands it out: its text, and an identity shared by all
// names equal without regard to case (null when the name was not kept).
struct TName
{
    QString Text;
    const void *FoldId = nullptr;
};

class TNameInterner
{
public:
    // Element and attribute names.
    static TNameInterner &Instance()
    {
        static TNameInterner *interner = new TNameInterner; // lives as long as the names
        return *interner;
    }

    TName Intern(const QString &name)
    {
        if (name.isEmpty() || name.size() > MaxNameLength)
            return { name, nullptr };
        std::lock_guard<std::mutex> lock(FLock);
        const auto it = FNames.constFind(name);
        if (it != FNames.cend())
            return *it;
        const QString folded = FoldKey(name);
        if (FTotal + size_t(name.size() + folded.size()) > MaxTotal)
            return { name, nullptr };
        TName interned { Keep(name), nullptr };
        const auto fold = FFolds.constFind(folded);
        interned.FoldId = (fold != FFolds.cend() ? *fold : *FFolds.insert(Keep(folded), Keep(folded))).constData();
        FNames.insert(interned.Text, interned);
        return interned;
    }

private:
    static constexpr qsizetype MaxNameLength = 64;
    static constexpr size_t MaxTotal = 1 << 20;

    QString Keep(const QString &text)
    {
        FTotal += size_t(text.size());
        auto *chars = new QChar[size_t(text.size())];
        std::copy(text.cbegin(), text.cend(), chars);
        return QString::fromRawData(chars, text.size());
    }

    std::mutex FLock;
    QHash<QString, TName> FNames;
    QHash<QString, QString> FFolds;
    size_t FTotal = 0;
};

// The raw text of a short name as four words, the bytes past it zero: equal
// words are equal text.
struct TRawName
{
    static constexpr size_t MaxBytes = 32;
    uint64_t Words[4] = { 0, 0, 0, 0 };
    qsizetype Length = -1; // in units; -1 when the name is too long to hold
};

// Masks keeping the first k bytes of a little-endian word.
inline uint64_t KeepBytes(size_t k)
{
    return k >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * k)) - 1;
}

// The bytes of a name in [first, first + 16) as two words, those past the
// name zero; readable bytes may be read from the name's start.
inline void NameWords(const unsigned char *name, size_t bytes, size_t readable, size_t first, uint64_t out[2])
{
    out[0] = out[1] = 0;
    if (bytes <= first)
        return;
    if (readable >= first + 16) {
        // Fixed-size loads with the bytes past the name masked off: no branch
        // on the length.
        std::memcpy(out, name + first, 16);
        out[0] &= KeepBytes(bytes - first);
        out[1] &= KeepBytes(bytes - first > 8 ? bytes - first - 8 : 0);
    } else {
        std::memcpy(out, name + first, std::min<size_t>(bytes - first, 16));
    }
}

// The attribute names an element of one name had the last time, as raw text:
// elements of one name mostly repeat the same attributes in the same order, and
// a name that matches its prediction needs no lookup and no duplicate check.
// Every name predicted is kept (has a case-free identity), and the identities
// differ from each other.
template<class Unit> struct TAttributeTemplate
{
    static constexpr int Capacity = 8;
    static constexpr qsizetype MaxLength = TRawName::MaxBytes / sizeof(Unit);

    struct TEntry
    {
        uint64_t Words[4];
        uint64_t Keep[4]; // masks that keep the name's bytes of 32
        qsizetype Length;
        TName Name;
    };

    // Whether the text at p, with room units left in the tag and readable in
    // the text, is the name of entry index followed by "=".
    bool Matches(int index, const Unit *p, qsizetype room, qsizetype readable) const
    {
        const TEntry &e = Entries[index];
        if (readable < MaxLength || room <= e.Length)
            return false;
        uint64_t words[4];
        std::memcpy(words, p, sizeof words);
        uint64_t differ = 0;
        for (int k = 0; k < 4; ++k)
            differ |= (words[k] & e.Keep[k]) ^ e.Words[k];
        return differ == 0 && p[e.Length] == '=';
    }

    TEntry Entries[Capacity];
    int Count = 0;
};

// The names of one load by their raw text: an open-addressed table hashed on
// the whole name, so that no choice of names makes them evict each other. A
// name met for the first time is interned once; every later occurrence is a
// probe with no lock. The table holds a bounded number of names (a document
// has a small vocabulary); names beyond it, and very long ones, are made anew
// each time.
template<class Units> class TNameTable
{
public:
    using Unit = typename Units::Unit;
    enum TKind { ElementName, AttributeName };

    struct TSlot
    {
        qsizetype Length = -1; // -1: free
        uint64_t Words[2] = { 0, 0 };
        const Unit *Raw = nullptr;
        TName Value;
        // Element names: the attributes their elements had last (null for a
        // name not kept in the table).
        std::unique_ptr<TAttributeTemplate<Unit>> Template;
    };

    explicit TNameTable(TKind kind)
        : FKind(kind)
        , FSlots(InitialSlots)
        , FMask(InitialSlots - 1)
    { }

    // The name of the n units at p; readable units may be read from p. The raw
    // text is remembered by its place in the loaded text, which outlives the
    // table. raw receives the name's raw words when it is short enough.
    // The result stays valid until the next call.
    TSlot &Get(const Unit *p, qsizetype n, qsizetype readable, TRawName &raw)
    {
        raw.Length = -1;
        if (n > MaxLength) [[unlikely]]
            return Transient(p, n);
        const size_t bytes = size_t(n) * sizeof(Unit);
        uint64_t *words = raw.Words;
        const auto *b = reinterpret_cast<const unsigned char *>(p);
        NameWords(b, bytes, size_t(readable) * sizeof(Unit), 0, words);
        if (bytes <= TRawName::MaxBytes) {
            // The rest of a name a prediction can hold.
            NameWords(b, bytes, size_t(readable) * sizeof(Unit), 16, words + 2);
            raw.Length = n;
        }
        const size_t hash = Hash(words, p, bytes);
        for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
            TSlot &slot = FSlots[i];
            // The two words are the whole of a name of up to 16 bytes.
            if (slot.Length == n && slot.Words[0] == words[0] && slot.Words[1] == words[1]
                && (bytes <= 16 || std::memcmp(slot.Raw, p, bytes) == 0)) [[likely]]
                return slot;
            if (slot.Length < 0)
                return Fill(slot, p, n, words);
        }
    }

private:
    static constexpr size_t InitialSlots = 64;
    static constexpr size_t MaxNames = 4096; // the table stays at most half full
    static constexpr qsizetype MaxLength = 64;

    // The whole name mixed: the two words; past them, the last sixteen bytes
    // (read within the name, overlapping what came before) and any between.
    static size_t Hash(const uint64_t words[2], const Unit *p, size_t bytes)
    {
        uint64_t h = (words[0] * 0x9E3779B97F4A7C15ull) ^ std::rotl(words[1] * 0xC2B2AE3D27D4EB4Full, 31) ^ bytes;
        if (bytes > 16) {
            const auto *b = reinterpret_cast<const unsigned char *>(p);
            uint64_t tail[2];
            std::memcpy(tail, b + bytes - 16, 16);
            h ^= std::rotl(tail[0] * 0x94D049BB133111EBull, 17) ^ (tail[1] * 0xBF58476D1CE4E5B9ull);
            for (size_t k = 16; k + 16 < bytes; k += 8) {
                uint64_t w;
                std::memcpy(&w, b + k, 8);
                h = std::rotl(h ^ (w * 0x9E3779B97F4A7C15ull), 27) * 0x94D049BB133111EBull;
            }
        }
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return size_t(h);
    }

    Q_NEVER_INLINE TSlot &Transient(const Unit *p, qsizetype n)
    {
        FTransient.Value = TNameInterner::Instance().Intern(Make(p, n));
        return FTransient;
    }

    Q_NEVER_INLINE TSlot &Fill(TSlot &free, const Unit *p, qsizetype n, const uint64_t words[2])
    {
        if (FCount >= MaxNames)
            return Transient(p, n);
        TSlot *slot = &free;
        if (2 * (FCount + 1) > FSlots.size()) {
            Grow();
            const size_t hash = Hash(words, p, size_t(n) * sizeof(Unit));
            size_t i = hash & FMask;
            while (FSlots[i].Length >= 0)
                i = (i + 1) & FMask;
            slot = &FSlots[i];
        }
        ++FCount;
        slot->Value = TNameInterner::Instance().Intern(Make(p, n));
        slot->Raw = p;
        slot->Words[0] = words[0];
        slot->Words[1] = words[1];
        slot->Length = n;
        if (FKind == ElementName)
            slot->Template = std::make_unique<TAttributeTemplate<Unit>>();
        return *slot;
    }

    void Grow()
    {
        std::vector<TSlot> old(FSlots.size() * 2);
        old.swap(FSlots);
        FMask = FSlots.size() - 1;
        for (TSlot &slot : old) {
            if (slot.Length < 0)
                continue;
            size_t i = Hash(slot.Words, slot.Raw, size_t(slot.Length) * sizeof(Unit)) & FMask;
            while (FSlots[i].Length >= 0)
                i = (i + 1) & FMask;
            FSlots[i] = std::move(slot);
        }
    }

    // Element names: lower-cased, decoded, trimmed. Attribute names: lower-cased.
    QString Make(const Unit *p, qsizetype n) const
    {
        QString lower = Units::Make(p, n).toLower();
        if (FKind == AttributeName)
            return lower;
        if (lower.contains(u'&'))
            lower = XMLDecode(lower);
        const QStringView trimmed = TrimW(lower);
        return trimmed.size() == lower.size() ? lower : trimmed.toString();
    }

    TKind FKind;
    std::vector<TSlot> FSlots;
    size_t FMask;
    size_t FCount = 0;
    TSlot FTransient; // a name not kept in the table
};

template<class Units> class TParser
{
public:
    using Unit = typename Units::Unit;

    TParser(const Unit *text, qsizetype size)
        : T(text)
        , N(size)
        , FArena(new TXMLNodeArena)
        , FStrings(size, FArena)
    { }
    ~TParser()
    {
        FAttributes.Clear();
        FArena->Commit();
        FArena->Release();
    }
    TParser(const TParser &) = delete;
    TParser &operator=(const TParser &) = delete;

    void Parse(TXMLDoc *root);

private:
    struct TOpen
    {
        TXMLDoc *Node;
        size_t FirstChild; // index into FChildren
    };

    // Fewer than two characters from position p on.
    bool NearEnd(qsizetype p) const { return p >= N || !Units::TwoCharacters(T + p, N - p); }

    qsizetype IndexOf(char c, qsizetype from) const
    {
        if (from >= N)
            return -1;
        const qsizetype i = Units::Find(T + from, N - from, c);
        return i < 0 ? -1 : i + from;
    }

    // Position of an ASCII sequence at or after from, or -1.
    qsizetype IndexOf(const char *what, qsizetype from) const
    {
        const qsizetype length = qsizetype(std::strlen(what));
        for (qsizetype i = IndexOf(what[0], from); i >= 0 && i + length <= N; i = IndexOf(what[0], i + 1)) {
            if (std::equal(what, what + length, T + i, [](char a, Unit b) { return unsigned(a) == unsigned(b); }))
                return i;
        }
        return -1;
    }

    // An ASCII sequence (given in lower case) at a position, letter case ignored.
    bool StartsWithCI(qsizetype at, const char *what) const
    {
        for (qsizetype i = 0; what[i]; ++i) {
            if (at + i >= N)
                return false;
            unsigned c = T[at + i];
            if (c >= 'A' && c <= 'Z')
                c += 32;
            if (c != unsigned(what[i]))
                return false;
        }
        return true;
    }

    TXMLDoc *AddChild(TXMLDoc *node, TXMLNodeKind kind)
    {
        auto *child = new (FArena) TXMLDoc(node);
        child->Kind = kind;
        FChildren.push_back(child);
        return child;
    }

    // Hands the collected children to the innermost open element and closes it.
    void Close()
    {
        const TOpen &open = FOpen.back();
        TXMLLoader::AdoptChildren(
            open.Node->Children, FChildren.data() + open.FirstChild, int(FChildren.size() - open.FirstChild), FArena);
        FChildren.resize(open.FirstChild);
        FOpen.pop_back();
    }

    // Text with its entity references decoded; empty text is a null string.
    // An attribute value is borrowed, an element's text is not.
    QString MakeText(const Unit *p, qsizetype n, bool borrowed)
    {
        return n ? FStrings.Make<Units>(p, n, T + N - p, true, borrowed) : QString();
    }

    qsizetype FindTagEnd(qsizetype from) const;
    qsizetype SkipBlanks(qsizetype p) const;
    template<bool Member> qsizetype Scan(qsizetype i, qsizetype end, char a, char b, char c) const;
    // Separators in tags: TAB, space and "=".
    static bool IsSeparator(Unit c) { return c == '\t' || c == ' ' || c == '='; }
    qsizetype TokenEnd(qsizetype i, qsizetype end) const { return Scan<true>(i, end, '\t', ' ', '='); }
    qsizetype FindQuote(qsizetype i, qsizetype end) const;
    qsizetype FindTextStart(qsizetype lt, bool elementMode);
    void ParseTag(TXMLDoc *node, qsizetype begin, qsizetype end);
    using TTemplate = TAttributeTemplate<Unit>;
    void ReadTag(QString &elementName, qsizetype begin, qsizetype end);
    void Learn(TTemplate &predicted, int correct);
    void Run();

    const Unit *T;
    qsizetype N;
    TXMLNodeArena *FArena;
    TNameTable<Units> FElementNames { TNameTable<Units>::ElementName };
    TNameTable<Units> FAttributeNames { TNameTable<Units>::AttributeName };
    TStringStore FStrings;

    // Children are collected here until their parent's end tag, so that every
    // element's list is allocated once at its final size.
    std::vector<TOpen> FOpen;
    std::vector<TXMLDoc *> FChildren;
    // The attributes of the tag being read; a hash of their folded names once
    // a tag has many.
    TAttributeBuffer FAttributes { FArena };
    QHash<QString, int> FAttributeIndex;
    void Collect(const TName &name, QString value);
    // The raw names of the tag's attributes, once its prediction has missed.
    TRawName FRawNames[TAttributeTemplate<Unit>::Capacity];

    // Index for the quote-aware backward search, built on first need.
    bool FIndexBuilt = false;
    std::vector<qsizetype> FQuotes;
    std::vector<qsizetype> FGreater[2]; // ">" positions by parity of the quotes before them
};

template<class Units> qsizetype TParser<Units>::FindTagEnd(qsizetype from) const
{
    // The first ">" outside double quotes, that is with an even number of
    // quotes between from and it.
    qsizetype i = from;
    bool quoted = false;
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        // Sixteen at a time, as most tags are short: a ">" ends the tag when
        // the quotes before it, in its block and the blocks before, are even
        // in number.
        unsigned inside = 0; // 1 while a quote is open
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i greater = _mm_set1_epi8('>');
        for (; i + 16 <= N; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(T + i));
            const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote)));
            for (unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, greater))); hits;
                hits &= hits - 1) {
                if ((unsigned(__builtin_parity(quotes & ((hits & (0u - hits)) - 1))) ^ inside) == 0)
                    return i + __builtin_ctz(hits);
            }
            inside ^= unsigned(__builtin_parity(quotes));
        }
        quoted = inside != 0;
    } else {
        // 64 characters at a time: the quoted stretches are the prefix parity
        // of the quote positions, so a block costs no branch per quote.
        uint64_t inside = 0; // all ones while a quote is open
        for (; i + 64 <= N; i += 64) {
            uint64_t parity = Mask64(T + i, '"');
            for (int shift = 1; shift < 64; shift *= 2)
                parity ^= parity << shift;
            parity ^= inside;
            const uint64_t hits = Mask64(T + i, '>') & ~parity;
            if (hits)
                return i + __builtin_ctzll(hits);
            inside = uint64_t(int64_t(parity) >> 63);
        }
        quoted = inside != 0;
    }
#endif
    for (; i < N; ++i) {
        if (T[i] == '"')
            quoted = !quoted;
        else if (T[i] == '>' && !quoted)
            return i;
    }
    return N;
}

// The first position at or after p that does not start a blank.
template<class Units> qsizetype TParser<Units>::SkipBlanks(qsizetype p) const
{
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        // The blanks between tags, sixteen at a time; U+00A0 (two bytes) is
        // rare and passed over one at a time.
        while (p + 16 <= N) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(T + p));
            const __m128i blanks = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r'))),
                _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t'))));
            const unsigned others = unsigned(_mm_movemask_epi8(blanks)) ^ 0xFFFFu;
            if (!others) {
                p += 16;
                continue;
            }
            p += __builtin_ctz(others);
            const qsizetype blank = Units::Blank(T + p, N - p);
            if (!blank)
                return p;
            p += blank;
        }
    }
#endif
    for (qsizetype blank; p < N && (blank = Units::Blank(T + p, N - p)) > 0;)
        p += blank;
    return p;
}

// The first position in [i, end) whose character is (Member) or is not
// (!Member) one of the ASCII characters a, b and c; end when there is none.
template<class Units>
template<bool Member>
qsizetype TParser<Units>::Scan(qsizetype i, qsizetype end, char a, char b, char c) const
{
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        // Sixteen at a time, so that a short run costs no branch per
        // character; the tag's ">" lies within the text, so reading past end
        // stays inside it.
        const __m128i va = _mm_set1_epi8(a);
        const __m128i vb = _mm_set1_epi8(b);
        const __m128i vc = _mm_set1_epi8(c);
        for (; i < end && i + 16 <= N; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(T + i));
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)), _mm_cmpeq_epi8(chunk, vc));
            const unsigned mask = unsigned(_mm_movemask_epi8(hits)) ^ (Member ? 0u : 0xFFFFu);
            if (mask)
                return std::min(end, i + __builtin_ctz(mask));
        }
        if (i >= end)
            return end;
    }
#endif
    for (; i < end; ++i) {
        const bool member = T[i] == Unit(a) || T[i] == Unit(b) || T[i] == Unit(c);
        if (member == Member)
            return i;
    }
    return end;
}

// The first double quote in [i, end), or -1.
template<class Units> qsizetype TParser<Units>::FindQuote(qsizetype i, qsizetype end) const
{
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        // Values are short: one vector compare usually finds the closing quote.
        for (; i < end && i + 16 <= N; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(T + i));
            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'))));
            if (mask) {
                const qsizetype found = i + __builtin_ctz(mask);
                return found < end ? found : -1;
            }
        }
        if (i >= end)
            return -1;
    }
#endif
    const qsizetype found = Units::Find(T + i, end - i, '"');
    return found < 0 ? -1 : i + found;
}

// The nearest ">" before an end tag's "<", or -1. In element mode quoted
// stretches are passed over: the ">" wanted is the nearest one with an even
// number of quotes between it and the "<". A plain scan finds it unless it meets
// a quote first; then an index of all quotes and ">" answers in logarithmic
// time, so that no input makes the scans quadratic.
template<class Units> qsizetype TParser<Units>::FindTextStart(qsizetype lt, bool elementMode)
{
    qsizetype i = lt - 1;
    for (; i >= 0; --i) {
        const Unit c = T[i];
        if (c == '>')
            return i;
        if (c == '"' && elementMode)
            break;
    }
    if (i < 0)
        return -1;

    if (!FIndexBuilt) {
        FIndexBuilt = true;
        for (qsizetype k = 0; k < N; ++k) {
            if (T[k] == '"')
                FQuotes.push_back(k);
            else if (T[k] == '>')
                FGreater[FQuotes.size() & 1].push_back(k);
        }
    }
    const size_t quotesBefore = size_t(std::lower_bound(FQuotes.begin(), FQuotes.end(), lt) - FQuotes.begin());
    const std::vector<qsizetype> &candidates = FGreater[quotesBefore & 1];
    const auto it = std::lower_bound(candidates.begin(), candidates.end(), lt);
    return it == candidates.begin() ? -1 : *(it - 1);
}

template<class Units> void TParser<Units>::ParseTag(TXMLDoc *node, qsizetype begin, qsizetype end)
{
    ReadTag(node->Name, begin, end);
    TXMLLoader::AdoptAttributes(node->Attributes, FAttributes, FArena);
    if (!FAttributeIndex.isEmpty())
        FAttributeIndex.clear();
}

template<class Units> void TParser<Units>::Collect(const TName &name, QString value)
{
    int found = -1;
    if (!FAttributeIndex.isEmpty()) {
        found = FAttributeIndex.value(FoldKey(name.Text), -1);
    } else {
        for (int k = 0; k < FAttributes.Count(); ++k) {
            const void *id = FAttributes.Id(k);
            if (id && name.FoldId ? id == name.FoldId : SameTextW(FAttributes.Pair(k).Key, name.Text)) {
                found = k;
                break;
            }
        }
    }
    if (found >= 0) {
        // The value replaced is borrowed: overwritten, not destroyed.
        new (&FAttributes.Pair(found).Value) QString(std::move(value));
        return;
    }
    if (!FAttributeIndex.isEmpty())
        FAttributeIndex.insert(FoldKey(name.Text), FAttributes.Count());
    // A name not kept for the process holds a reference: borrowed like the
    // values, so that the whole dictionary borrows.
    FAttributes.Append(
        name.Text.data_ptr().isMutable() ? FStrings.Borrow(name.Text) : name.Text, name.FoldId, std::move(value));
    if (FAttributeIndex.isEmpty() && FAttributes.Count() > HashIndexThreshold) {
        for (int k = 0; k < FAttributes.Count(); ++k)
            FAttributeIndex.insert(FoldKey(FAttributes.Pair(k).Key), k);
    }
}

template<class Units> void TParser<Units>::ReadTag(QString &elementName, qsizetype begin, qsizetype end)
{
    qsizetype i = begin;
    if (i >= end)
        return;

    auto readToken = [&](qsizetype &start) {
        while (i < end && IsSeparator(T[i]))
            ++i;
        start = i;
        i = TokenEnd(i, end);
        return i - start;
    };
    // Position of the "=" that follows after optional spaces, or -1.
    auto equalsAfter = [&]() -> qsizetype {
        qsizetype j = i;
        while (j < end && (T[j] == ' ' || T[j] == '\t'))
            ++j;
        return j < end && T[j] == '=' ? j : -1;
    };

    const TName *name = nullptr;
    bool haveValue = false;
    qsizetype start = 0;
    qsizetype length = readToken(start);
    qsizetype equals = equalsAfter();
    TRawName raw;
    // The element's predicted attributes, while every attribute so far was
    // the predicted one; then the prediction that missed, to be corrected.
    TTemplate *predicted = nullptr;
    TTemplate *missed = nullptr;
    int missedAt = 0;
    if (equals >= 0) {
        // A tag that starts with an attribute keeps an empty name.
        name = &FAttributeNames.Get(T + start, length, N - start, raw).Value;
        haveValue = true;
    } else {
        auto &slot = FElementNames.Get(T + start, length, N - start, raw);
        elementName = QString(slot.Value.Text); // copied inline, moved in
        predicted = slot.Template.get();
    }

    // Collects a looked-up name, remembering its raw text once the prediction
    // has missed, to correct it.
    auto collect = [&](QString &&value) {
        const int count = FAttributes.Count();
        Collect(*name, std::move(value));
        if (missed && FAttributes.Count() > count && count < TTemplate::Capacity)
            FRawNames[count] = raw;
    };

    for (;;) {
        bool hit = false;
        if (!haveValue) {
            while (i < end && IsSeparator(T[i]))
                ++i;
            if (i >= end)
                break;
            if (predicted) {
                const int count = FAttributes.Count();
                if (count < predicted->Count && predicted->Matches(count, T + i, end - i, N - i)) {
                    const auto &entry = predicted->Entries[count];
                    name = &entry.Name;
                    equals = i + entry.Length;
                    hit = true;
                } else {
                    missed = predicted;
                    missedAt = count;
                    predicted = nullptr;
                }
            }
            if (!hit) {
                length = readToken(start);
                name = &FAttributeNames.Get(T + start, length, N - start, raw).Value;
                equals = equalsAfter();
                if (equals < 0) {
                    collect(QString());
                    continue;
                }
            }
        }
        haveValue = false;
        i = equals + 1;
        while (i < end && IsSeparator(T[i]))
            ++i;
        if (i < end && T[i] == '"') {
            const qsizetype close = FindQuote(i + 1, end);
            if (close < 0)
                return; // no closing quote: the rest of the tag is dropped
            if (hit) // a new name, distinct from the predicted ones before it
                FAttributes.Emplace(name->Text, name->FoldId, [&] { return MakeText(T + i + 1, close - i - 1, true); });
            else
                collect(MakeText(T + i + 1, close - i - 1, true));
            i = close + 1;
        }
        // A single-quoted or unquoted value stores nothing; its first character
        // starts the next token.
    }
    if (missed)
        Learn(*missed, missedAt);
}

// Corrects a prediction that held for the first correct attributes of the tag
// just read: the rest are predicted as they came this time, up to the first
// name that cannot be.
template<class Units> void TParser<Units>::Learn(TTemplate &predicted, int correct)
{
    const int count = std::min(FAttributes.Count(), TTemplate::Capacity);
    int k = correct;
    for (; k < count; ++k) {
        const TRawName &raw = FRawNames[k];
        const void *id = FAttributes.Id(k);
        if (!id || raw.Length < 0 || raw.Length > TTemplate::MaxLength)
            break;
        auto &entry = predicted.Entries[k];
        const size_t bytes = size_t(raw.Length) * sizeof(Unit);
        for (size_t w = 0; w < 4; ++w) {
            entry.Words[w] = raw.Words[w];
            entry.Keep[w] = KeepBytes(bytes > 8 * w ? bytes - 8 * w : 0);
        }
        entry.Length = raw.Length;
        entry.Name = { FAttributes.Pair(k).Key, id };
    }
    predicted.Count = k;
}

template<class Units> void TParser<Units>::Parse(TXMLDoc *root)
{
    root->Kind = nkElement;
    FOpen.push_back({ root, 0 });
    try {
        Run();
    } catch (...) {
        while (!FOpen.empty())
            Close();
        throw;
    }
    // Whatever is still open when the text ends keeps what it collected.
    while (!FOpen.empty())
        Close();
}

template<class Units> void TParser<Units>::Run()
{
    qsizetype p = 0;
    while (!FOpen.empty()) {
        TXMLDoc *node = FOpen.back().Node;
        // Once p reaches the last character every open element's loop ends.
        if (NearEnd(p))
            return;

        qsizetype lt = SkipBlanks(p);
        if (lt >= N || T[lt] != '<')
            node->Kind = nkText;
        const bool elementMode = node->Kind == nkElement;
        // In element mode the "<" is the first non-blank character, so the
        // quote-aware forward search stops there; in text mode quotes mean nothing.
        if (!elementMode)
            lt = IndexOf('<', p);
        // No "<", or fewer than two characters after it: the whole parse ends.
        if (lt < 0 || NearEnd(lt + 1))
            return;

        const bool bang = T[lt + 1] == '!';
        const bool comment = bang && StartsWithCI(lt, "<!--");
        if (comment || (bang && StartsWithCI(lt, "<![cdata["))) {
            const qsizetype opening = comment ? 4 : 9;
            const qsizetype close = IndexOf(comment ? "-->" : "]]>", lt + opening);
            TXMLDoc *child = AddChild(node, comment ? nkComment : nkCData);
            const qsizetype textEnd = close < 0 ? N : close;
            child->Text
                = FStrings.Make<Units>(T + lt + opening, textEnd - lt - opening, N - lt - opening, false, false);
            if (close < 0)
                return;
            p = close + 3;
            continue;
        }

        const Unit next = T[lt + 1];
        if (next == '/') {
            // The end tag of node, whatever name it carries.
            const qsizetype q = FindTextStart(lt, elementMode);
            if (lt - q - 1 >= 1) {
                qsizetype begin = q + 1;
                qsizetype end = lt;
                TrimRange(T, begin, end);
                node->Text = MakeText(T + begin, end - begin, false);
                node->Kind = FChildren.size() > FOpen.back().FirstChild ? nkElement : nkText;
            }
            const qsizetype gt = IndexOf('>', lt);
            p = gt < 0 ? N : gt + 1;
            Close();
            continue;
        }

        if (next == '!' || next == '?') {
            // Declarations, processing instructions, DOCTYPE and what follows
            // them up to the next ordinary "<" are dropped.
            qsizetype k = lt;
            do {
                k = IndexOf('<', k + 1);
                if (k < 0)
                    return;
            } while (k + 1 < N && (T[k + 1] == '!' || T[k + 1] == '?'));
            p = k;
            continue;
        }

        const qsizetype gt = FindTagEnd(lt + 1);
        TXMLDoc *child = AddChild(node, nkElement);
        p = gt + 1;
        if (T[gt - 1] == '/') {
            ParseTag(child, lt + 1, gt - 1);
        } else {
            ParseTag(child, lt + 1, gt);
            FOpen.push_back({ child, FChildren.size() });
        }
    }
}

} // namespace

void XMLDetail::ParseXMLUtf8(TXMLDoc &root, const unsigned char *text, qsizetype size)
{
    TParser<TUtf8Units>(text, size).Parse(&root);
}

void XMLDetail::ParseXMLUtf16(TXMLDoc &root, const char16_t *text, qsizetype size)
{
    TParser<TUtf16Units>(text, size).Parse(&root);
}
