/*
 * Builds an in-memory LED library from an already parsed XML tree. Tags, shared bin tables, groups
 * and LEDs are read in that order, because LEDs refer to tags and bin tables by name and the news
 * and group passes need the LEDs. Names go into TNameIndex, an open-addressing hash table that
 * compares case-insensitively and keeps the first and last position per name. Most lookups convert
 * names to their Windows-1251 form first. After loading, FSequence lists every item of the
 * ordinary groups in order, so NextLEDName and PrevLEDName can step between neighbours. One global
 * instance can be created or adopted, and "today" can be overridden for tests.
 */
#include "library/QuarvelLibrary.h"

#include "app/DebugMessages.h"
#include "library/XMLSimpleParse.h"
#include "library/XMLText.h"
#include "platform/CodePages.h"
#include "platform/Debugger.h"

#include <QDate>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

// ---- Names ------------------------------------------------------------------

// The next code point of [p, end), case-folded; p moves past it.
char32_t NextFolded(const char16_t *&p, const char16_t *end)
{
    // Takes one UTF-16 unit and joins it with the following low surrogate when the pair is
    // complete. A lone surrogate is folded as it stands.
    char32_t c = *p++;
    if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
        c = QChar::surrogateToUcs4(char16_t(c), *p++);
    return XMLDetail::Fold(c);
}

char16_t FoldAscii(char16_t c)
{
    // Adding 32 maps "A".."Z" to "a".."z". Every other unit is returned unchanged, non-ASCII
    // included.
    return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
}

// The XML layer's comparison, so that names compare alike everywhere; ASCII
// text (nearly all) is compared here without a call.
bool SameText(QStringView a, QStringView b)
{
    // Texts of different UTF-16 length are never equal here, even if their folded forms would
    // match.
    const qsizetype n = a.size();
    if (b.size() != n)
        return false;
    const char16_t *p = a.utf16();
    const char16_t *q = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = p[i];
        const char16_t y = q[i];
        if (x == y)
            continue;
        // At the first differing unit where either side is non-ASCII, the whole comparison goes to
        // the XML layer from the start. Units already passed were equal, so comparing them again
        // changes nothing.
        if ((x | y) >= 0x80)
            return XMLDetail::SameTextW(a, b);
        if (FoldAscii(x) != FoldAscii(y))
            return false;
    }
    return true;
}

// Four UTF-16 units of ASCII text at a time, "A" to "Z" lowered: set bit 7
// of each unit that is at least "A" and not above "Z", move it to bit 5.
uint64_t FoldAsciiWord(uint64_t w)
{
    constexpr uint64_t kLanes = 0x0001000100010001ull;
    // Worked on one lane: "A" (0x41) + 0x3F = 0x80 sets bit 7, and "Z" (0x5A) + 0x25 = 0x7F leaves
    // it clear, so the inverse keeps bit 7. For "a" (0x61) the second sum is 0x86, so the inverse
    // clears it. Units below 0x80 never carry into the next lane, so the trick needs ASCII input.
    const uint64_t upper = ((w + kLanes * (0x80 - 'A')) & ~(w + kLanes * (0x80 - 'Z' - 1))) & kLanes * 0x80;
    return w | (upper >> 2);
}

// Spreads each word over all bits by xor, multiply and xor-shift, so the hash depends on word
// order and contents.
uint64_t MixWord(uint64_t h, uint64_t w)
{
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

// The hash of folded UTF-16 units, four at a time.
uint32_t HashFoldedUnits(const char16_t *p, qsizetype n, bool ascii)
{
    // The length is mixed into the seed, so a tail padded with zeros cannot match a longer text
    // that really ends in zero units.
    uint64_t h = 0x2545F4914F6CDD1Dull ^ uint64_t(n);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        h = MixWord(h, ascii ? FoldAsciiWord(w) : w);
    }
    // For 1 to 3 leftover units, the word is zero-filled beyond them before mixing. For example, 6
    // units give one full word and one word with two units.
    if (i < n) {
        uint64_t w = 0;
        std::memcpy(&w, p + i, size_t(n - i) * sizeof(char16_t));
        h = MixWord(h, ascii ? FoldAsciiWord(w) : w);
    }
    // Folds the 64-bit state to 32 bits. TNameIndex keeps these 32 bits in the top half of each
    // slot.
    return uint32_t(h ^ (h >> 32));
}

// Equal without regard to case gives equal hashes: the hash is that of the
// folded text, folded four units at a time when the name is ASCII (nearly
// always), else code point by code point first (a few non-ASCII letters fold
// to ASCII ones, so both forms must hash the folded units alike).
uint32_t FoldedHash(QStringView name)
{
    const char16_t *p = name.utf16();
    const qsizetype n = name.size();
    bool ascii = true;
    // Stops at the first unit at or above 0x80, so a long ASCII name is scanned once before
    // hashing.
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = p[i] < 0x80;
    if (ascii)
        return HashFoldedUnits(p, n, true);
    // Up to 64 units are folded into the stack buffer. Longer names get a heap buffer of the same
    // length.
    char16_t onStack[64] = {};
    std::u16string onHeap(n > qsizetype(std::size(onStack)) ? size_t(n) : 0, u'\0');
    char16_t *folded = onHeap.empty() ? onStack : onHeap.data();
    const char16_t *q = p, *end = p + n;
    qsizetype k = 0;
    while (q < end) {
        const char32_t c = NextFolded(q, end);
        // A folded code point outside the BMP is written back as a surrogate pair, so the units
        // hashed are the folded UTF-16 text.
        if (QChar::requiresSurrogates(c)) {
            folded[k++] = QChar::highSurrogate(c);
            folded[k++] = QChar::lowSurrogate(c);
        } else {
            folded[k++] = char16_t(c);
        }
    }
    return HashFoldedUnits(folded, k, false);
}

// Characters every Windows-1251 round trip keeps: ASCII and the basic Cyrillic block.
bool Win1251Safe(QStringView text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // U+0410..U+044F is the range from "А" to "я". Any other non-ASCII character, "Ё"
        // included, sends the text through the code-page round trip.
        if (u >= 0x80 && (u < 0x0410 || u > 0x044F))
            return false;
    }
    return true;
}

// The text an 8-bit Windows-1251 string holds for the given text.
QString AnsiText(const QString &text)
{
    // Text that passes Win1251Safe is returned as the same QString. Anything else comes back as
    // whatever the 8-bit page maps it to and from.
    return Win1251Safe(text) ? text : Platform::FromWin1251(Platform::ToWin1251(text));
}

// ---- Numbers and dates ------------------------------------------------------

// The XML layer's conversion is the library's: "," or "." as the separator in
// any locale, empty, malformed or overflowing text refused.
bool TryStrToFloatAnySep(QStringView text, double &value)
{
    return TryXMLStrToFloat(text, value);
}

// Leading spaces, an optional sign and decimal digits, within 32 bits.
bool TryStrToInt(QStringView text, int32_t &value)
{
    // Only leading spaces are skipped. A trailing space or any other character after the digits
    // makes the text invalid.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // This refuses empty text, all-space text and a lone sign.
    if (i == text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // INT32_MAX + 1 is still accepted so that "-2147483648" parses. The digits run to
        // 2147483648, the sign makes it -2147483648, and "2147483648" without a sign fails the
        // check below.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

int32_t StrToInt(QStringView text)
{
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int32_t StrToIntDef(QStringView text, int32_t fallback)
{
    int32_t value = 0;
    return TryStrToInt(text, value) ? value : fallback;
}

// EncodeDate and LibraryToday count whole days from this Julian day, so that day encodes as 0 and
// the next day as 1.
constexpr qint64 kDateBase = 2415019; // Julian day of 30 December 1899

double EncodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // Only years 1..9999 and real calendar dates pass. Anything else throws EConvertError, which
    // ReadAdded catches.
    return double(QDate(year, month, day).toJulianDay() - kDateBase);
}

// When set, LibraryToday returns this value instead of the clock; SetLibraryTodayForTesting sets
// and clears it.
std::optional<double> gTodayOverride;

// ---- Sorting ----------------------------------------------------------------

// Beyond this many elements the quadratic exchange sort would stall the load.
constexpr size_t kExchangeSortLimit = 2048;

// The loaders' exchange sort: at each position i, every later element that is
// smaller than the one held at i is swapped in. Equal elements end in the order
// this gives, which users see (which of two equal bins is listed first), so it is
// kept; only a huge table falls back to a stable sort. With steps given, only the
// first positions are settled (enough for a cut list).
template<typename T, typename Less> void ExchangeSort(std::vector<T> &items, Less less, size_t steps = SIZE_MAX)
{
    const size_t n = items.size();
    // The stable fallback runs only for a full sort of a large table. A partial sort (steps below
    // the size) keeps the exchange order at any size, at a cost of about steps × n comparisons.
    if (steps >= n && n > kExchangeSortLimit) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
    }
    // Trace [2a, 2b, 1]: at i = 0, 1 is swapped in, giving [1, 2b, 2a], and i = 1 keeps that
    // order. Equal elements can end reversed, which a stable sort would not do.
    for (size_t i = 0; i < n && i < steps; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (less(items[j], items[i]))
                std::swap(items[i], items[j]);
        }
    }
}

// ---- XML helpers ------------------------------------------------------------

bool IsNamed(const TXMLDoc &node, QStringView name)
{
    // Text, comments and other non-element nodes never match, whatever their name.
    return node.IsElement() && SameText(node.Name, name);
}

// A large library lies far outside the cache: while child i is read, the
// nodes a few places on and the attributes of the next are asked for.
void PrefetchAhead(const TXMLDoc &node, int i)
{
    constexpr int kNodesAhead = 4;
    const int count = node.ChildCount();
    // Both prefetches are guarded by the child count, so the last children ask for nothing out of
    // range.
    if (i + kNodesAhead < count)
        __builtin_prefetch(node.Child(i + kNodesAhead));
    if (i + 1 < count)
        __builtin_prefetch(node.Child(i + 1)->Attributes.begin());
}

template<typename F> void ForEachChild(const TXMLDoc &node, QStringView name, F f)
{
    // Calls f only for element children whose name matches without regard to case. The order is
    // the document order.
    const int count = node.ChildCount();
    for (int i = 0; i < count; ++i) {
        PrefetchAhead(node, i);
        const TXMLDoc &child = *node.Child(i);
        if (IsNamed(child, name))
            f(child);
    }
}

// A comment beside the document element leaves a nameless root holding both;
// the library is then that one element.
const TXMLDoc &LibraryRoot(const TXMLDoc &doc)
{
    // A named document is already the library element.
    if (!doc.Name.isEmpty())
        return doc;
    // Counts element children. A second element means the nameless root is itself the library.
    const TXMLDoc *only = nullptr;
    for (const TXMLDoc *child : doc.Children) {
        if (!child->IsElement())
            continue;
        if (only)
            return doc;
        only = child;
    }
    if (!only)
        return doc;
    // A lone element that is itself a section means the sections sit directly under the nameless
    // root, which is then used as the library.
    for (const auto section : { u"tags", u"bins-library", u"groups", u"leds" }) {
        if (only->IsNamed(section))
            return doc;
    }
    return *only;
}

// Presence and value in one look-up, without a copy of the name or the value:
// null when absent. Keys are unique without regard to case, so the first
// match is the one.
const QString *FindAttribute(const TXMLDoc &node, QStringView name)
{
    // Returns a pointer into the node's own attribute list. It is valid only while the node lives.
    for (const TKeyValue &pair : node.Attributes) {
        if (SameText(pair.Key, name))
            return &pair.Value;
    }
    return nullptr;
}

// A value kept: a copy sharing the stored text, empty when absent.
QString AttributeText(const TXMLDoc &node, QStringView name)
{
    const QString *value = FindAttribute(node, name);
    // An absent attribute gives a null QString, which reads as empty.
    return value ? *value : QString();
}

// A value only read or converted: empty when absent.
QStringView AttributeView(const TXMLDoc &node, QStringView name)
{
    const QString *value = FindAttribute(node, name);
    return value ? QStringView(*value) : QStringView();
}

// The caption attribute when present, else the name.
QString CaptionOf(const TXMLDoc &node, const QString &name)
{
    const QString *caption = FindAttribute(node, u"caption");
    // A caption goes through AnsiText. The fallback name is returned as given, and callers pass it
    // already converted.
    return caption ? AnsiText(*caption) : name;
}

QStringList SplitList(const QString &text)
{
    // Empty pieces are dropped, so "a;;b;" gives two names.
    return text.split(u';', Qt::SkipEmptyParts);
}

} // namespace

// ---- TNameIndex ---------------------------------------------------------------

void TNameIndex::Clear()
{
    // Slots and names are dropped together. EntryOf then reports -1 until Add or Reserve makes
    // slots again.
    FSlots.clear();
    FNames.clear();
}

uint32_t TNameIndex::HashOf(QStringView name)
{
    return FoldedHash(name);
}

void TNameIndex::Prefetch(uint32_t hash) const
{
    // Touches the slot where probing for this hash starts. It is a no-op while the table has no
    // slots.
    if (!FSlots.empty())
        __builtin_prefetch(&FSlots[hash & (FSlots.size() - 1)]);
}

size_t TNameIndex::SlotOf(QStringView name, uint32_t hash) const
{
    // The slot count is always a power of two, so masking replaces a modulus. Callers must make
    // sure there are slots.
    const size_t mask = FSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t slot = FSlots[i];
        // A zero slot is empty, and probing ends there. Add keeps at most half the slots used, so
        // every probe run meets an empty slot.
        if (slot == 0)
            return i;
        // Slot layout: the 32-bit hash sits in the top half, and the 1-based index into FNames
        // sits in the bottom half. The hash is compared first so that most mismatches skip the
        // text comparison.
        if (uint32_t(slot >> 32) == hash) {
            const QStringView key = FNames[uint32_t(slot) - 1].Key;
            if (key.size() == name.size() && SameText(key, name))
                return i;
        }
    }
}

void TNameIndex::Rehash(size_t slotCount)
{
    // The new zeroed table is swapped in, and the old slots are placed again by their stored hash.
    // No name is hashed or compared again.
    std::vector<uint64_t> old(slotCount);
    old.swap(FSlots);
    const size_t mask = FSlots.size() - 1;
    for (const uint64_t slot : old) {
        if (slot == 0)
            continue;
        // The same linear probing as SlotOf. Keys are already unique, so the first empty slot is
        // taken.
        size_t i = size_t(slot >> 32) & mask;
        while (FSlots[i] != 0)
            i = (i + 1) & mask;
        FSlots[i] = slot;
    }
}

void TNameIndex::Reserve(size_t count)
{
    FNames.reserve(count);
    // The slot count is the smallest power of two, at least 16, that keeps count names at most
    // half full. For example, 100 names give 256 slots. The table only grows here.
    size_t slotCount = 16;
    while (slotCount < count * 2)
        slotCount *= 2;
    if (slotCount > FSlots.size())
        Rehash(slotCount);
}

void TNameIndex::Add(QStringView name, int position, uint32_t hash)
{
    // The table doubles before the new name would fill more than half the slots. The first Add
    // makes 16 slots.
    if ((FNames.size() + 1) * 2 > FSlots.size())
        Rehash(std::max<size_t>(16, FSlots.size() * 2));
    uint64_t &slot = FSlots[SlotOf(name, hash)];
    // A name already present, ignoring case, keeps its First position and moves Last to the new
    // position. FNames keeps the first spelling's view.
    if (slot != 0) {
        FNames[uint32_t(slot) - 1].Entry.Last = position;
        return;
    }
    FNames.push_back({ name, { position, position } });
    // FNames has just grown, so its size is the new name's 1-based index. Zero therefore stays
    // free to mean an empty slot.
    slot = uint64_t(hash) << 32 | uint64_t(FNames.size());
}

int TNameIndex::EntryOf(QStringView name) const
{
    if (FSlots.empty())
        return -1;
    // When the name is absent, SlotOf lands on an empty slot. Its low half is 0, which turns into
    // -1 below.
    const uint64_t slot = FSlots[SlotOf(name, FoldedHash(name))];
    return int(uint32_t(slot)) - 1;
}

const TNameIndex::TEntry *TNameIndex::Find(QStringView name) const
{
    const int entry = EntryOf(name);
    // Returns a pointer into FNames, which stays valid until the next Add that grows FNames.
    return entry >= 0 ? &FNames[size_t(entry)].Entry : nullptr;
}

// ---- Numbers ------------------------------------------------------------------

double StrToFloatAnySep(QStringView text)
{
    // The public form of the separator-agnostic conversion used for bin values and LED numbers.
    return XMLStrToFloat(text);
}

// ---- Tags ---------------------------------------------------------------------

void TTagsLibrary::Load(const TXMLDoc &root)
{
    // Tags are numbered in document order across all "tags" sections and groups. That index is
    // what links, FindTag and LED tag lists use.
    ForEachChild(root, u"tags", [this](const TXMLDoc &tags) {
        for (const TXMLDoc *child : tags.Children) {
            if (IsNamed(*child, u"tag-group")) {
                TTagGroup group;
                group.Name = AnsiText(AttributeText(*child, u"name"));
                group.Caption = CaptionOf(*child, group.Name);
                TagGroups.push_back(std::move(group));
                const auto groupIndex = int32_t(TagGroups.size() - 1);
                // The group index is taken after the push_back, so it is the position of this
                // group in TagGroups.
                ForEachChild(*child, u"tag", [&](const TXMLDoc &tag) { AddTag(tag, groupIndex); });
            } else if (IsNamed(*child, u"tag")) {
                // A tag placed directly under "tags" belongs to no group (-1).
                AddTag(*child, -1);
            }
        }
    });
    // Links are resolved only after every tag is read, so an include may name a tag that comes
    // later in the document.
    ResolveLinks();
}

void TTagsLibrary::AddTag(const TXMLDoc &node, int32_t group)
{
    TTag tag;
    tag.Index = int32_t(Tags.size());
    tag.Group = group;
    tag.Name = AnsiText(AttributeText(node, u"name"));
    tag.Image = AnsiText(AttributeText(node, u"image"));
    tag.Includes = AnsiText(AttributeText(node, u"includes"));
    tag.Caption = CaptionOf(node, tag.Name);
    FIndex.Add(tag.Name, tag.Index);
    Tags.push_back(std::move(tag));
}

void TTagsLibrary::ResolveLinks()
{
    for (TTag &tag : Tags) {
        if (tag.Includes.isEmpty())
            continue;
        // Each ";"-separated name links to the first tag of that name, without regard to case.
        for (const QString &piece : SplitList(tag.Includes)) {
            int32_t found = -1;
            if (const TNameIndex::TEntry *entry = FIndex.Find(piece)) {
                found = entry->First;
                // A tag never links to itself: take the next tag of that name.
                if (found == tag.Index) {
                    found = -1;
                    // The scan starts after this tag and runs only when the index shows a later
                    // tag of that name. For example, with tags 3 and 7 both named "x", tag 3
                    // including "x" links to 7, while tag 7 including "x" links to 3.
                    for (size_t i = size_t(tag.Index) + 1; i < Tags.size() && entry->Last > tag.Index; ++i) {
                        if (SameText(Tags[i].Name, piece)) {
                            found = int32_t(i);
                            break;
                        }
                    }
                }
            }
            // Unresolved names are reported and skipped. A tag may still end up with no links.
            if (found >= 0)
                tag.Links.push_back(found);
            else
                DebugMessage(QStringLiteral("Tag link for tag ") + tag.Name + QStringLiteral(" with name ") + piece
                    + QStringLiteral(" not found!"));
        }
    }
}

int32_t TTagsLibrary::FindTag(QStringView name) const
{
    const TNameIndex::TEntry *entry = FIndex.Find(name);
    return entry ? entry->First : -1;
}

// ---- Bins ---------------------------------------------------------------------

void TBins::LoadFrom(const TXMLDoc &node)
{
    const QStringView type = AttributeView(node, u"values-type");
    // values-type is compared without regard to case. Any other value, or none, reads a single
    // "value" per bin.
    const bool range = SameText(type, u"range");
    const bool byMin = SameText(type, u"min");
    // Reserves for every child, not only "bin" elements, on top of any items already held.
    Items.reserve(Items.size() + size_t(node.ChildCount()));
    ForEachChild(node, u"bin", [&](const TXMLDoc &bin) {
        TBin item;
        item.Name = AttributeText(bin, u"name");
        // A "range" bin is placed at the middle of low and high. For example, 100 and 120 give
        // 110.
        if (range) {
            const double low = StrToFloatAnySep(AttributeView(bin, u"low"));
            const double high = StrToFloatAnySep(AttributeView(bin, u"high"));
            item.Flux = float((low + high) / 2);
        } else {
            item.Flux = float(StrToFloatAnySep(AttributeView(bin, u"value")));
        }
        Items.push_back(std::move(item));
    });
    // The sort covers every item the table holds, ones from earlier calls included.
    ExchangeSort(Items, [](const TBin &a, const TBin &b) { return a.Flux < b.Flux; });
    // "min" values are lower edges: each bin is taken at its middle, the last
    // one as wide as the one before it.
    if (byMin && Items.size() >= 2) {
        float d = 0;
        for (size_t i = 0; i + 1 < Items.size(); ++i) {
            // Items[i + 1] is not yet shifted when it is read, so each gap is measured between
            // original lower edges. For example, edges 10, 20 and 40 become 15, 30 and 50.
            d = Items[i + 1].Flux - Items[i].Flux;
            Items[i].Flux = float(double(Items[i].Flux) + double(d) / 2);
        }
        // d still holds the last gap (20 in the example), so the last bin gets the same half-width
        // as the one before it. With one bin, nothing moves.
        Items.back().Flux = float(double(Items.back().Flux) + double(d) / 2);
    }
}

const TBin *TBins::FindBin(QStringView name) const
{
    // A linear scan in flux order, ignoring case. The first bin of that name wins.
    for (const TBin &bin : Items) {
        if (SameText(bin.Name, name))
            return &bin;
    }
    return nullptr;
}

void TBins::GetBinNames(QStringList &strings) const
{
    strings.clear();
    strings.reserve(Items.size());
    for (const TBin &bin : Items)
        strings.append(bin.Name);
}

QString TBins::Id() const
{
    // Tables read inline for an LED are known as "<LED name>.bins". Shared tables keep their
    // library id as it stands.
    return FOwn ? FIdStem + QStringLiteral(".bins") : FIdStem;
}

const TBins &TBinsLibrary::Add(TBins &&table, const QString &idStem, bool own)
{
    // The returned reference is what LEDs keep as Bins.
    TBins &bins = Bins.emplace_back(std::move(table));
    bins.FIdStem = idStem;
    bins.FOwn = own;
    (own ? FOwnIndex : FIndex).Add(bins.FIdStem, int(Bins.size() - 1));
    return bins;
}

void TBinsLibrary::Reserve(size_t count)
{
    // Only the own-table index is sized, for the inline tables LEDs may add.
    FOwnIndex.Reserve(size_t(FOwnIndex.Count()) + count);
}

const TBins *TBinsLibrary::FindById(QStringView id) const
{
    const TNameIndex::TEntry *entry = FIndex.Find(id);
    // "X.bins" without regard to case: five units that fold to ASCII, so the
    // stem ends on a whole character.
    constexpr QStringView kOwnSuffix = u".bins";
    // The suffix is tried only after a shared id was not found, so a shared id that happens to end
    // in ".bins" wins. For example, "Led1.BINS" falls back to the own table stemmed "Led1".
    if (!entry && id.size() >= kOwnSuffix.size() && SameText(id.last(kOwnSuffix.size()), kOwnSuffix))
        entry = FOwnIndex.Find(id.chopped(kOwnSuffix.size()));
    // Position First is the first table added under that id.
    return entry ? &Bins[size_t(entry->First)] : nullptr;
}

void TBinsLibrary::Load(const TXMLDoc &root)
{
    ForEachChild(root, u"bins-library", [this](const TXMLDoc &library) {
        ForEachChild(library, u"library", [this](const TXMLDoc &table) {
            // All "bins" tables under one "library" element share its id, so FindById reaches only
            // the first of them.
            const QString id = AttributeText(table, u"id");
            ForEachChild(table, u"bins", [&](const TXMLDoc &node) {
                TBins bins;
                bins.LoadFrom(node);
                Add(std::move(bins), id, false);
            });
        });
    });
}

// ---- Groups -------------------------------------------------------------------

void TGroup::SplitFavorites()
{
    // The split lists hold pointers into Items. It must be run again after Items changes, which
    // FillNewsGroups does.
    FavoriteItems.clear();
    OtherItems.clear();
    // Order within each list follows Items.
    for (const TGroupItem &item : Items)
        (item.Favorite ? FavoriteItems : OtherItems).push_back(&item);
}

void TGroupLibrary::Load(const TXMLDoc &root)
{
    ForEachChild(root, u"groups", [this](const TXMLDoc &groups) {
        ForEachChild(groups, u"group", [this](const TXMLDoc &node) {
            auto group = std::make_unique<TGroup>();
            group->Name = AttributeText(node, u"name");
            const QStringView special = AttributeView(node, u"special");
            // A special group gets a fixed name, whatever its name attribute says. "special" is
            // compared without regard to case.
            if (SameText(special, u"news")) {
                group->Special = TGroup::News;
                group->Name = QStringLiteral("News");
            } else if (SameText(special, u"favorites")) {
                group->Special = TGroup::Favorites;
                group->Name = QStringLiteral("Favorites");
            }
            bool anyFavorite = false;
            ForEachChild(node, u"led", [&](const TXMLDoc &led) {
                group->Items.push_back({ AttributeText(led, u"name"), led.GetAttributeB(u"favorite") });
                anyFavorite = anyFavorite || group->Items.back().Favorite;
            });
            // A group where no LED is marked favorite counts every LED as favorite, so
            // FavoriteItems is never empty for a group with items.
            if (!anyFavorite) {
                for (TGroupItem &item : group->Items)
                    item.Favorite = true;
            }
            group->SplitFavorites();
            Groups.push_back(std::move(group));
        });
    });
}

// ---- TLedData -----------------------------------------------------------------

bool TLedData::HasName(QStringView name) const
{
    // Names hold 8-bit text, so the query is converted the same way. The conversion is skipped
    // when it would change nothing.
    const QString ansi = Win1251Safe(name) ? QString() : AnsiText(name.toString());
    const QStringView key = ansi.isNull() ? name : QStringView(ansi);
    return std::any_of(Names.cbegin(), Names.cend(), [key](const QString &n) { return SameText(n, key); });
}

void TLedData::FillInfo(const TBin &bin, TBinInfo &info) const
{
    info.Name = bin.Name;
    info.Flux = bin.Flux;
    // Both limits are inclusive. ReadKnownLimits widens them by 0.001 for that reason.
    info.Known = LowestKnown <= bin.Flux && bin.Flux <= HighestKnown;
}

bool TLedData::BinInfoAt(int index, TBinInfo &info) const
{
    // An index out of range clears info and reports false. In range, the result is whether that
    // bin is known.
    if (index < 0 || index >= BinCount()) {
        info = TBinInfo();
        return false;
    }
    FillInfo(Bins->Items[size_t(index)], info);
    return info.Known;
}

void TLedData::GetBinInfo(QStringView name, TBinInfo &info) const
{
    const TBin *bin = Bins ? Bins->FindBin(name) : nullptr;
    if (bin)
        FillInfo(*bin, info);
    else
        info = TBinInfo();
}

QString NormalizeBinName(QStringView name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c == '*' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            result.append(ch);
    }
    return result;
}

bool TLedData::FindBinLoose(QStringView name, TBinInfo &info) const
{
    GetBinInfo(name, info);
    // An exact name match, or having no table at all, decides at once. Only a miss on a real table
    // tries the loose form.
    if (!info.Name.isEmpty() || !Bins)
        return !info.Name.isEmpty();
    // Keeps only "*", ASCII letters and ASCII digits. For example, "K2-A" and "k2a" both reduce to
    // letters and digits that SameText then compares without regard to case.
    const QString wanted = NormalizeBinName(name);
    for (const TBin &bin : Bins->Items) {
        if (SameText(NormalizeBinName(bin.Name), wanted)) {
            FillInfo(bin, info);
            return true;
        }
    }
    return false;
}

QString TLedData::HighestKnownBinName() const
{
    QString result;
    if (!Bins)
        return result;
    // Starting at 0 means a bin with negative flux is never chosen.
    float highest = 0;
    for (const TBin &bin : Bins->Items) {
        // ">=" makes the later of two bins with equal flux win. Bins above HighestKnown are
        // skipped, and the result is empty when nothing qualifies.
        if (bin.Flux >= highest && bin.Flux <= HighestKnown) {
            highest = bin.Flux;
            result = bin.Name;
        }
    }
    return AnsiText(result);
}

// ---- TLedLibrary --------------------------------------------------------------

void TLedLibrary::Queue(int position)
{
    // Each name's hash is computed and its slot prefetched now. The names are added one LED later
    // in IndexQueued, giving the prefetch time to arrive.
    for (const QString &name : Leds[size_t(position)].Names) {
        const uint32_t hash = TNameIndex::HashOf(name);
        FIndex.Prefetch(hash);
        FQueued.push_back({ name, position, hash });
    }
}

void TLedLibrary::IndexQueued()
{
    // The views point into the LED's Names. This is why Leds must not reallocate while names are
    // queued, which Reserve provides.
    for (const TQueued &queued : FQueued)
        FIndex.Add(queued.Name, queued.Position, queued.Hash);
    FQueued.clear();
}

void TLedLibrary::Reserve(size_t count)
{
    // A name and a synonym or two each.
    constexpr size_t kNamesPerLed = 3;
    Leds.reserve(count);
    // Sizes the index for three names per LED, so most libraries fill it without a rehash.
    FIndex.Reserve(count * kNamesPerLed);
}

int TLedLibrary::IndexOf(QStringView name, bool last) const
{
    const TNameIndex::TEntry *entry = FIndex.Find(name);
    // With last set, the position is that of the last LED that listed the name, otherwise the
    // first.
    return entry ? (last ? entry->Last : entry->First) : -1;
}

const TLedData *TLedLibrary::FindByName(QStringView name) const
{
    const int index = IndexOf(name, false);
    // The pointer stays valid while Leds is not resized.
    return index < 0 ? nullptr : &Leds[size_t(index)];
}

const TLedData *TLedLibrary::FindLast(QStringView name) const
{
    const int index = IndexOf(name, true);
    return index < 0 ? nullptr : &Leds[size_t(index)];
}

namespace {

bool IsAsciiAlnum(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// How long a beginning of query occurs in order among the letters and digits of name.
int FuzzyScore(QStringView name, const std::u16string &query)
{
    size_t k = 0;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        // Greedy matching: each letter or digit of name that equals the next query unit advances
        // k. For example, name "XP-G2" against query "xpg3" matches x, p and g, then "2" is not
        // "3", so the score is 3.
        if (IsAsciiAlnum(c) && FoldAscii(c) == query[k] && ++k == query.size())
            break;
    }
    return int(k);
}

// The first LED with the highest score over all its names.
const TLedData *BestFuzzyMatch(const std::vector<TLedData> &leds, const std::u16string &query, int &bestScore)
{
    const TLedData *best = nullptr;
    bestScore = 0;
    for (const TLedData &led : leds) {
        for (const QString &name : led.Names) {
            const int score = FuzzyScore(name, query);
            // Only a strictly higher score replaces the best, so among equal scores the earliest
            // LED wins.
            if (score > bestScore) {
                bestScore = score;
                best = &led;
                // A full-length match ends the search. No score can exceed the query's length.
                if (size_t(score) == query.size()) // nothing later can do better
                    return best;
            }
        }
    }
    return best;
}

} // namespace

const TLedData *TLedLibrary::FindLEDFuzzy(QStringView text, bool allowPrefix, int &matchLength) const
{
    matchLength = 0;
    if (const TLedData *led = FindByName(text)) {
        matchLength = int(text.size());
        return led;
    }
    if (allowPrefix) {
        // The longest name that text begins with, followed by a space.
        for (qsizetype n = text.size() - 1; n >= 0; --n) {
            if (text[n] != u' ')
                continue;
            if (const TLedData *led = FindByName(text.left(n))) {
                matchLength = int(n);
                return led;
            }
        }
    }
    // The fuzzy query keeps only ASCII letters and digits, folded to lower case. Anything else in
    // text is ignored.
    std::u16string query;
    for (const QChar ch : text) {
        if (IsAsciiAlnum(ch.unicode()))
            query.push_back(FoldAscii(ch.unicode()));
    }
    constexpr int kMinScore = 3;
    // Fewer than three letters and digits are too little to guess from, so no fuzzy match is
    // tried.
    if (query.size() < size_t(kMinScore))
        return nullptr;
    int bestScore = 0;
    const TLedData *best = BestFuzzyMatch(Leds, query, bestScore);
    if (bestScore < kMinScore)
        return nullptr;
    // For a fuzzy match, matchLength is the number of query letters matched, not a length within
    // text.
    matchLength = bestScore;
    return best;
}

// ---- TQuarvelLibrary ----------------------------------------------------------

TQuarvelLibrary::TQuarvelLibrary() = default;
TQuarvelLibrary::~TQuarvelLibrary() = default;

void TQuarvelLibrary::Load(const TXMLDoc &doc)
{
    // Every part is reset first, so calling Load again does not mix two documents.
    BinsLibrary = TBinsLibrary();
    GroupLibrary = TGroupLibrary();
    LedLibrary = TLedLibrary();
    TagsLibrary = TTagsLibrary();
    FSequence.clear();
    FSequenceOfName.clear();
    // The kind cache is keyed by character addresses, which a new document may reuse for other
    // names. The reset must leave entries that LedChildKind treats as free (negative Size).
    std::fill(std::begin(FKindCache), std::end(FKindCache), TKindCacheEntry());

    // The order below matters. LEDs look up tags and shared bin tables, the news groups need LED
    // dates, and group indexes need the LED name index.
    const TXMLDoc &root = LibraryRoot(doc);
    TagsLibrary.Load(root);
    BinsLibrary.Load(root);
    GroupLibrary.Load(root);
    LoadLeds(root);
    FillNewsGroups();
    AssignGroupIndexes();
    // The duplicate and missing-name report runs only under a debugger.
    if (Platform::IsDebuggerPresent())
        CheckForAuthor();
}

bool TQuarvelLibrary::DescribesLeds(const TXMLDoc &doc)
{
    bool found = false;
    // Found is set if any "leds" section holds at least one "led" element. All sections are
    // visited either way.
    ForEachChild(LibraryRoot(doc), u"leds",
        [&found](const TXMLDoc &leds) { ForEachChild(leds, u"led", [&found](const TXMLDoc &) { found = true; }); });
    return found;
}

void TQuarvelLibrary::LoadLeds(const TXMLDoc &root)
{
    // The indexes sized once for all records (at most one per child of "leds"):
    // each LED may add an inline bin table.
    size_t records = 0;
    // Counts every child, text and comments included, so this is an upper bound on the number of
    // LEDs.
    ForEachChild(root, u"leds", [&records](const TXMLDoc &leds) { records += size_t(leds.ChildCount()); });
    LedLibrary.Reserve(records);
    // Adds room in the own-table index for one inline table per record.
    BinsLibrary.Reserve(records);
    std::vector<TLedData> &leds = LedLibrary.Leds;
    try {
        ForEachChild(root, u"leds", [&](const TXMLDoc &list) {
            ForEachChild(list, u"led", [&](const TXMLDoc &node) {
                // Read in place (within the room reserved, nothing moves); an
                // LED that fails is dropped.
                try {
                    // emplace_back fills the new LED directly. On a failure it is popped and the
                    // exception is rethrown, which ends the whole load with the earlier LEDs kept.
                    ReadLed(leds.emplace_back(), node);
                } catch (...) {
                    leds.pop_back();
                    throw;
                }
                // Indexes the previous LED's names, then queues this one. Each LED becomes
                // findable once the next one has been read.
                LedLibrary.IndexQueued();
                LedLibrary.Queue(int(leds.size() - 1));
            });
        });
    } catch (...) {
        // What was read stays searchable.
        LedLibrary.IndexQueued();
        throw;
    }
    LedLibrary.IndexQueued();
}

namespace {

// Children that need more than copying one attribute into one field.
enum class TLedChild {
    Synonym,
    ColorBinsImage,
    FluxMultiplier,
    BinningTemperature,
    MaxReasonableCurrent,
    Tags,
    CurveVoltageTemp,
    Added,
    Bins,
    FirstTextField, // then the entries of kTextFields, in order
};

// Children whose one attribute becomes a field as it stands.
struct TTextField
{
    const char16_t *Element;
    const char16_t *Attribute;
    // A pointer to the QString member that receives the attribute text.
    QString TLedData::*Field;
};

// The position in this array plus FirstTextField is the kind stored in LedChildKinds, so the order
// here is the order of kinds.
constexpr TTextField kTextFields[] = {
    { u"picture", u"filename", &TLedData::Picture },
    { u"png-picture", u"filename", &TLedData::PngPicture },
    { u"units", u"value", &TLedData::Units },
    { u"url", u"value", &TLedData::Url },
    { u"curve-current-voltage", u"filename", &TLedData::CurveCurrentVoltage },
    { u"curve-lux-current", u"filename", &TLedData::CurveLuxCurrent },
    { u"curve-lux-temp", u"filename", &TLedData::CurveLuxTemp },
    { u"curve-lux-angle", u"filename", &TLedData::CurveLuxAngle },
    { u"thermal-resistance", u"value", &TLedData::ThermalResistance },
    { u"max-junction-temperature", u"value", &TLedData::MaxJunctionTemp },
    { u"curves-temperature", u"value", &TLedData::CurvesTemperature },
    { u"radiation-efficacy", u"value", &TLedData::RadiationEfficacy },
};

// Element name -> kind, one hash look-up per child instead of a chain of comparisons.
const TNameIndex &LedChildKinds()
{
    // A function-local static, built once on first use, thread-safe under C++11 rules. Each kind
    // is stored as the entry's First position.
    static const TNameIndex index = [] {
        TNameIndex result;
        const std::pair<const char16_t *, TLedChild> kinds[] = {
            { u"synonym", TLedChild::Synonym },
            { u"color-bins-image", TLedChild::ColorBinsImage },
            { u"flux-multiplier", TLedChild::FluxMultiplier },
            { u"binning-temperature", TLedChild::BinningTemperature },
            { u"max-reasonable-current", TLedChild::MaxReasonableCurrent },
            { u"tags", TLedChild::Tags },
            { u"curve-voltage-temp", TLedChild::CurveVoltageTemp },
            { u"added", TLedChild::Added },
            { u"bins", TLedChild::Bins },
        };
        for (const auto &[name, kind] : kinds)
            result.Add(QStringView(name), int(kind)); // literals: the index may view them
        // Text fields are numbered after the special kinds, matching the lookup in ReadLed's
        // default case.
        int kind = int(TLedChild::FirstTextField);
        for (const TTextField &field : kTextFields)
            result.Add(QStringView(field.Element), kind++);
        return result;
    }();
    return index;
}

// The name fields a synonym gave: their default, the LED's name, is set once
// after the children instead of set and then replaced.
struct TNamesGiven
{
    // Each flag is set when a synonym's "using-as" claims that role. ReadLed then leaves that
    // field alone.
    bool Id = false;
    bool FullName = false;
    bool InGroupName = false;
};

void ReadSynonym(TLedData &led, const TXMLDoc &node, TNamesGiven &given)
{
    const QString value = AttributeText(node, u"value");
    // Names receives the 8-bit form, while Id, FullName and InGroupName below receive the value as
    // written.
    led.Names.append(AnsiText(value));
    // Roles are space-separated and compared without regard to case, and unknown roles are
    // ignored. One synonym may fill several roles, and a later synonym replaces an earlier one's
    // value.
    for (const QStringView role : AttributeView(node, u"using-as").tokenize(u' ', Qt::SkipEmptyParts)) {
        if (SameText(role, u"id")) {
            led.Id = value;
            given.Id = true;
        } else if (SameText(role, u"full")) {
            led.FullName = value;
            given.FullName = true;
        } else if (SameText(role, u"in-group")) {
            led.InGroupName = value;
            given.InGroupName = true;
        }
    }
}

void ReadAdded(TLedData &led, const TXMLDoc &node)
{
    const QStringView value = AttributeView(node, u"date");
    // The date must be exactly eight units, day, month and year as DDMMYYYY. Any other length is
    // skipped silently and leaves AddedDate as ReadLed set it.
    if (value.size() != 8)
        return;
    try {
        // Each piece goes through TryStrToInt, so a sign or leading spaces inside a piece still
        // parse.
        const int year = StrToInt(value.mid(4, 4));
        const int month = StrToInt(value.mid(2, 2));
        const int day = StrToInt(value.left(2));
        led.AddedDate = EncodeDate(year, month, day);
    } catch (const EConvertError &error) {
        DebugMessage(QStringLiteral("SetAddDate \"") + value.toString() + QStringLiteral("\": ") + error.Message());
    }
}

void ReadVoltageTemp(TLedData &led, const TXMLDoc &node)
{
    led.CurveVoltageTemp = AttributeText(node, u"filename");
    const QStringView mode = AttributeView(node, u"mode");
    if (SameText(mode, u"linear")) {
        // The modes are numbered 1 for linear (with k and t read), 2 for multiply and 3 for add.
        // An unknown or missing mode leaves VoltageTempMode as it was.
        led.VoltageTempMode = 1;
        led.VoltageTempK = float(StrToFloatAnySep(AttributeView(node, u"k")));
        led.VoltageTempT = float(StrToFloatAnySep(AttributeView(node, u"t")));
    } else if (SameText(mode, u"multiply")) {
        led.VoltageTempMode = 2;
    } else if (SameText(mode, u"add")) {
        led.VoltageTempMode = 3;
    }
}

void ReadLedTags(TLedData &led, const TXMLDoc &node, const TTagsLibrary &tags)
{
    // Built in a buffer kept between LEDs, then copied once: one allocation
    // of the final size per LED.
    thread_local std::vector<TLedTag> found;
    // One buffer per thread is reused, so it must be cleared for each LED.
    found.clear();
    const QStringView given = AttributeView(node, u"value");
    const QString ansi = Win1251Safe(given) ? QString() : AnsiText(given.toString());
    for (const QStringView piece : (ansi.isNull() ? given : QStringView(ansi)).tokenize(u';', Qt::SkipEmptyParts)) {
        const int32_t index = tags.FindTag(piece);
        if (index >= 0)
            found.push_back({ index, false });
        else
            DebugMessage(QStringLiteral("Tag for LED ") + led.Name + QStringLiteral(" with name ") + piece.toString()
                + QStringLiteral(" not found!"));
    }
    // Tags included by the given ones, one level deep: a given tag that another
    // includes becomes implied, any other is added as implied. The marks are
    // kept between LEDs (one allocation per library size, not per LED) and
    // cleared entry by entry.
    enum : uint8_t { Present = 1, Included = 2 };
    thread_local std::vector<uint8_t> marks;
    // The marks only ever grow, to the size of the largest tag list seen. Every mark is zero
    // between calls.
    marks.resize(std::max(marks.size(), tags.Tags.size()));
    for (const TLedTag &tag : found)
        marks[size_t(tag.TagIndex)] = Present;
    const size_t count = found.size();
    for (size_t i = 0; i < count; ++i) {
        // Only the given tags, the first count entries, are expanded, so a link's own links are
        // not followed. For example, given A and B where A links to B and C: B gets marked
        // included, and C is appended as implied.
        for (const int32_t link : tags.Tags[size_t(found[i].TagIndex)].Links) {
            // A link already present, given or appended, is not added twice. A tag given twice
            // still appears twice.
            if (!(marks[size_t(link)] & Present))
                found.push_back({ link, true });
            marks[size_t(link)] = Present | Included;
        }
    }
    // A given tag that another given tag includes is marked implied here. In the example, B ends
    // implied while A stays explicit.
    for (TLedTag &tag : found)
        tag.Implied = tag.Implied || (marks[size_t(tag.TagIndex)] & Included);
    // Only the entries set for this LED are cleared, so the marks stay all zero without clearing
    // the whole vector.
    for (const TLedTag &tag : found)
        marks[size_t(tag.TagIndex)] = 0;
    // The list is ordered by tag index, so tags follow library order whatever order the LED gave
    // them in.
    ExchangeSort(found, [](const TLedTag &a, const TLedTag &b) { return a.TagIndex < b.TagIndex; });
    led.Tags.assign(found.begin(), found.end());
}

// Returns whether the element gives a limit of its own.
bool ReadKnownLimits(TLedData &led, const TXMLDoc &node)
{
    double v = 0;
    const QString *lowest = FindAttribute(node, u"lowest-known");
    if (lowest) {
        // Needs led.Bins already set, which ReadBins does before calling. A value that is neither
        // a number nor a bin name leaves LowestKnown unchanged.
        if (TryStrToFloatAnySep(*lowest, v))
            led.LowestKnown = float(v - 0.001);
        else if (const TBin *bin = led.Bins->FindBin(*lowest))
            led.LowestKnown = float(double(bin->Flux) - 0.001);
    }
    const QString *highest = FindAttribute(node, u"highest-known");
    // The limits are widened by 0.001 each way, so a bin sitting exactly on a limit passes
    // FillInfo's inclusive test despite float rounding.
    if (highest) {
        // A number below the lower limit can only be a bin name.
        if (TryStrToFloatAnySep(*highest, v) && v >= double(led.LowestKnown))
            led.HighestKnown = float(v + 0.001);
        else if (const TBin *bin = led.Bins->FindBin(*highest))
            led.HighestKnown = float(double(bin->Flux) + 0.001);
    }
    // An attribute counts even when its value could not be used. known="all" is compared
    // case-sensitively.
    return lowest || highest || AttributeView(node, u"known") == u"all";
}

} // namespace

int TQuarvelLibrary::LedChildKind(const QString &name)
{
    // A few probes from the address's slot; names that find no room (many
    // distinct copies of names) are looked up every time.
    constexpr size_t kProbes = 4;
    // Masking assumes FKindCache has a power-of-two size.
    const size_t mask = std::size(FKindCache) - 1;
    const auto address = uint64_t(reinterpret_cast<uintptr_t>(name.constData()));
    // Keys by the address of the name's characters. Names that share one character buffer, as
    // repeated element names may, hit the same entry.
    size_t i = size_t((address * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    for (size_t probe = 0; probe < kProbes; ++probe, i = (i + 1) & mask) {
        TKindCacheEntry &cached = FKindCache[i];
        // A hit needs both the same address and the same length.
        if (cached.Chars == name.constData() && cached.Size == name.size())
            return cached.Kind;
        // The first free entry within the probes is filled, with -1 cached for names that are not
        // known kinds.
        if (cached.Size < 0) {
            const TNameIndex::TEntry *kind = LedChildKinds().Find(name);
            cached = { name.constData(), name.size(), kind ? kind->First : -1 };
            return cached.Kind;
        }
    }
    // All probed entries hold other names, so the result is looked up without caching.
    const TNameIndex::TEntry *kind = LedChildKinds().Find(name);
    return kind ? kind->First : -1;
}

void TQuarvelLibrary::ReadLed(TLedData &led, const TXMLDoc &node)
{
    // The source is looked up by its 8-bit name, first LED of that name. Pending names are indexed
    // first, so the LED just before can be the source.
    if (const QString *source = FindAttribute(node, u"copy-of")) {
        LedLibrary.IndexQueued();
        const int index = LedLibrary.IndexOf(AnsiText(*source), false);
        if (index < 0)
            throw Exception(QStringLiteral("LED declared as ") + *source + QStringLiteral(", but source not found"));
        // The copy takes every field, Bins and Tags included. Names is then rebuilt from this
        // LED's own name and synonyms.
        led = LedLibrary.Leds[size_t(index)];
        led.Names.clear();
    }
    led.Name = AttributeText(node, u"name");
    led.Names.reserve(4); // the name and a few synonyms in one allocation
    led.Names.append(AnsiText(led.Name));
    // The added date is not inherited. Only an "added" child sets it.
    led.AddedDate = 0;
    TNamesGiven given;

    const int childCount = node.ChildCount();
    for (int i = 0; i < childCount; ++i) {
        const TXMLDoc *child = node.Child(i);
        PrefetchAhead(node, i);
        // Text and comment children are skipped, and so are elements with no known kind.
        if (!child->IsElement())
            continue;
        const int kind = LedChildKind(child->Name);
        if (kind < 0)
            continue;
        switch (TLedChild(kind)) {
        case TLedChild::Synonym:
            ReadSynonym(led, *child, given);
            break;
        case TLedChild::ColorBinsImage:
            led.ColorBinsImages.append(AnsiText(AttributeText(*child, u"filename")));
            break;
        case TLedChild::FluxMultiplier:
            led.FluxMultiplier = float(StrToFloatAnySep(AttributeView(*child, u"value")));
            break;
        case TLedChild::BinningTemperature: {
            const QStringView value = AttributeView(*child, u"value");
            // "-" means no value and keeps whatever was there, default or copied.
            if (value != u"-")
                led.BinningTemperature = float(StrToFloatAnySep(value));
            break;
        }
        case TLedChild::MaxReasonableCurrent: {
            const QStringView value = AttributeView(*child, u"value");
            // A malformed number becomes 0 here rather than an exception.
            if (value != u"-")
                led.MaxReasonableCurrent = StrToIntDef(value, 0);
            break;
        }
        case TLedChild::Tags:
            ReadLedTags(led, *child, TagsLibrary);
            break;
        case TLedChild::CurveVoltageTemp:
            ReadVoltageTemp(led, *child);
            break;
        case TLedChild::Added:
            ReadAdded(led, *child);
            break;
        case TLedChild::Bins:
            ReadBins(led, *child);
            break;
        default: {
            // Every kind from FirstTextField on maps into kTextFields. A repeated element
            // overwrites the earlier value.
            const TTextField &text = kTextFields[kind - int(TLedChild::FirstTextField)];
            led.*text.Field = AttributeText(*child, text.Attribute);
            break;
        }
        }
    }
    // Roles no synonym claimed default to the LED's name as written.
    if (!given.FullName)
        led.FullName = led.Name;
    if (!given.Id)
        led.Id = led.Name;
    if (!given.InGroupName)
        led.InGroupName = led.Name;
    // Every LED must end with a bin table, its own, referenced or copied. Otherwise LoadLeds gets
    // this exception.
    if (!led.Bins)
        throw Exception(QStringLiteral("No binning found : ") + led.Name);
}

void TQuarvelLibrary::ReadBins(TLedData &led, const TXMLDoc &node)
{
    const QString *reference = FindAttribute(node, u"reference");
    const bool isReference = reference != nullptr;
    // A reference is resolved through FindById, so either a shared id or "<LED name>.bins" of an
    // earlier LED works.
    if (isReference) {
        led.Bins = BinsLibrary.FindById(*reference);
        if (!led.Bins)
            throw Exception(led.Name + QStringLiteral(" - binning not found"));
    } else {
        // Indexed by the LED's name, so later LEDs can refer to it by name + ".bins".
        TBins bins;
        bins.LoadFrom(node);
        led.Bins = &BinsLibrary.Add(std::move(bins), led.Name, true);
    }
    // The limits are read from the same "bins" element after Bins is set. Only a referenced table
    // without limits is reported.
    if (!ReadKnownLimits(led, node) && isReference)
        DebugMessage(QStringLiteral("Reference w/o range : ") + led.Name);
}

void TQuarvelLibrary::FillNewsGroups()
{
    // LED dates count from kDateBase, so this cuts off 30 days back. Only LEDs added strictly
    // after it count as recent.
    const double since = LibraryToday() - 30;
    constexpr size_t kNewsCount = 4;
    for (const auto &group : GroupLibrary.Groups) {
        if (group->Special != TGroup::News)
            continue;
        std::vector<const TLedData *> recent;
        // Pointers to LEDs are collected in library order, so ties in date keep the order the
        // exchange sort gives them.
        for (const TLedData &led : LedLibrary.Leds) {
            if (led.AddedDate > since)
                recent.push_back(&led);
        }
        // Newest first; only the positions kept need settling.
        ExchangeSort(
            recent, [](const TLedData *a, const TLedData *b) { return a->AddedDate > b->AddedDate; }, kNewsCount);
        // At most four entries are kept, the newest ones after the partial sort.
        recent.resize(std::min(recent.size(), kNewsCount));
        group->Items.clear();
        for (const TLedData *led : recent)
            group->Items.push_back({ led->Id, false });
        // Items changed, so the favorite lists must be rebuilt to drop stale pointers.
        group->SplitFavorites();
    }
}

int TQuarvelLibrary::MissingGroupLeds() const
{
    // Items counted here are those in ordinary groups whose 8-bit name matched no LED.
    return int(
        std::count_if(FSequence.begin(), FSequence.end(), [](const TSequenceItem &item) { return !item.Found; }));
}

void TQuarvelLibrary::AssignGroupIndexes()
{
    const TNameIndex &names = LedLibrary.FIndex;
    // One entry per distinct LED name, indexed by the name's position in the LED index.
    FSequenceOfName.assign(size_t(names.Count()), TNameIndex::TEntry());
    size_t items = 0;
    for (const auto &group : GroupLibrary.Groups)
        items += group->Special == TGroup::Ordinary ? group->Items.size() : 0;
    FSequence.reserve(items);
    int32_t counter = 0;
    for (const auto &group : GroupLibrary.Groups) {
        if (group->Special != TGroup::Ordinary)
            continue;
        for (const TGroupItem &item : group->Items) {
            // The group index follows FindByName on the name as written;
            // FindLED and the neighbours take its 8-bit text, the same name
            // unless it holds characters that page cannot carry.
            const int entry = names.EntryOf(item.Name);
            if (entry >= 0) {
                TLedData &led = LedLibrary.Leds[size_t(names.EntryAt(entry).First)];
                // Only an LED still at -1 takes the counter, so an LED listed in several groups
                // keeps its first group's index.
                if (led.GroupIndex == -1)
                    led.GroupIndex = counter;
            }
            // The second lookup is skipped when the 8-bit form equals the name.
            const int ansiEntry = Win1251Safe(item.Name) ? entry : names.EntryOf(AnsiText(item.Name));
            const int position = int(FSequence.size());
            if (ansiEntry >= 0) {
                // Records the first and last sequence positions where any item with this name
                // appears.
                TNameIndex::TEntry &positions = FSequenceOfName[size_t(ansiEntry)];
                if (positions.First < 0)
                    positions.First = position;
                positions.Last = position;
            }
            // Found reflects the 8-bit lookup that FindLED would use.
            FSequence.push_back({ &item, ansiEntry >= 0 });
        }
        // The counter rises once per ordinary group, even an empty one, so indexes follow group
        // order.
        ++counter;
    }
}

void TQuarvelLibrary::CheckForAuthor() const
{
    const auto quoted = [](const QString &text) { return QStringLiteral("\"") + text + QStringLiteral("\""); };
    const auto &groups = TagsLibrary.TagGroups;
    // Every pair is compared, so a name used three times is reported three times.
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = i + 1; j < groups.size(); ++j) {
            if (SameText(groups[i].Name, groups[j].Name))
                DebugMessage(QStringLiteral("Tag group Name duplicate: ") + quoted(groups[i].Name));
        }
    }
    const auto &tags = TagsLibrary.Tags;
    for (size_t i = 0; i < tags.size(); ++i) {
        for (size_t j = i + 1; j < tags.size(); ++j) {
            if (SameText(tags[i].Name, tags[j].Name))
                DebugMessage(QStringLiteral("Tag Name duplicate: ") + quoted(tags[i].Name));
        }
    }
    for (const auto &group : GroupLibrary.Groups) {
        if (group->Special != TGroup::Ordinary)
            continue;
        for (const TGroupItem &item : group->Items) {
            // Uses FindLED, the 8-bit lookup, so this report matches MissingGroupLeds.
            if (!FindLED(item.Name))
                DebugMessage(
                    QStringLiteral("NOT FOUND LED in Group ") + group->Name + QStringLiteral(" named ") + item.Name);
        }
    }
    const auto &leds = LedLibrary.Leds;
    for (size_t i = 0; i < leds.size(); ++i) {
        for (const QString &name : leds[i].Names) {
            // A later LED using the same name makes the last position exceed i. Each earlier
            // holder of a shared name is reported.
            if (LedLibrary.IndexOf(name, true) > int(i))
                DebugMessage(QStringLiteral("LED NAME DUPLICATE ") + name);
        }
    }
}

const TLedData *TQuarvelLibrary::FindLED(QStringView name) const
{
    // Looks up the last LED of that name, whereas FindByName gives the first.
    if (Win1251Safe(name))
        return LedLibrary.FindLast(name);
    return LedLibrary.FindLast(AnsiText(name.toString()));
}

const TNameIndex::TEntry *TQuarvelLibrary::SequenceOfName(QStringView name) const
{
    const int entry = LedLibrary.FIndex.EntryOf(name);
    // Gives null for a name with no LED, and also before AssignGroupIndexes has filled
    // FSequenceOfName.
    return entry >= 0 && size_t(entry) < FSequenceOfName.size() ? &FSequenceOfName[size_t(entry)] : nullptr;
}

QString TQuarvelLibrary::NextLEDName(QStringView name) const
{
    const TLedData *led = FindLED(name);
    if (!led)
        return {};
    int last = -1;
    // All names of the LED are tried, so the step starts after the latest place any of them
    // appears in the groups.
    for (const QString &n : led->Names) {
        if (const TNameIndex::TEntry *positions = SequenceOfName(n))
            last = std::max(last, positions->Last);
    }
    // Empty when the LED never appears or its last appearance ends the sequence.
    return last >= 0 && size_t(last) + 1 < FSequence.size() ? AnsiText(FSequence[size_t(last) + 1].Item->Name)
                                                            : QString();
}

QString TQuarvelLibrary::PrevLEDName(QStringView name) const
{
    const TLedData *led = FindLED(name);
    if (!led)
        return {};
    // The earliest appearance over all the LED's names is the one stepped back from.
    int first = INT_MAX;
    for (const QString &n : led->Names) {
        const TNameIndex::TEntry *positions = SequenceOfName(n);
        if (positions && positions->First >= 0)
            first = std::min(first, positions->First);
    }
    // Empty when the LED never appears or appears first in the sequence.
    return first != INT_MAX && first > 0 ? AnsiText(FSequence[size_t(first) - 1].Item->Name) : QString();
}

// ---- Global -------------------------------------------------------------------

TQuarvelLibrary *GlobalLibrary = nullptr;

namespace {
std::unique_ptr<TQuarvelLibrary> gOwnedLibrary;
}

void CreateGlobalLibrary(const TXMLDoc &doc)
{
    // A second call does nothing, and its document is not read.
    if (GlobalLibrary)
        return;
    gOwnedLibrary = std::make_unique<TQuarvelLibrary>();
    // GlobalLibrary is set before Load runs, so code reached during the load already sees it.
    GlobalLibrary = gOwnedLibrary.get();
    GlobalLibrary->Load(doc);
}

void AdoptGlobalLibrary(std::unique_ptr<TQuarvelLibrary> library)
{
    // Both an existing library and a null argument make this a no-op. The argument's library is
    // then destroyed on return.
    if (GlobalLibrary || !library)
        return;
    gOwnedLibrary = std::move(library);
    GlobalLibrary = gOwnedLibrary.get();
}

bool IsGlobalLibraryCreated()
{
    return GlobalLibrary != nullptr;
}

void ResetGlobalLibraryForTesting()
{
    // The raw pointer is cleared before the library it points to is destroyed.
    GlobalLibrary = nullptr;
    gOwnedLibrary.reset();
}

double LibraryToday()
{
    if (gTodayOverride)
        return *gTodayOverride;
    // Days since kDateBase, the same scale as EncodeDate and AddedDate.
    return double(QDate::currentDate().toJulianDay() - kDateBase);
}

void SetLibraryTodayForTesting(std::optional<double> today)
{
    // Passing an empty optional returns to the clock.
    gTodayOverride = today;
}
