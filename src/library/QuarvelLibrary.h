#pragma once

// The LED library: the program's read-only database of LED types, built once
// from the parsed "bins.xml" of the data container and kept until the end.
//
// Load order matters: tags, shared bin tables, groups, LEDs (which resolve
// tags, bin tables and copy-of against what is already loaded), the news group,
// group indexes, then the author diagnostics (only under a debugger).
//
// Names are compared without regard to case (Unicode case folding, Cyrillic
// included). The library's 8-bit strings (the LEDs' Names, tag and tag-group
// fields, colour-bin image names) are held as QString, but as the text an 8-bit
// Windows-1251 string would hold: characters that page cannot carry read "?".
// Look-ups taking an 8-bit name (FindLED, HasName, NextLEDName, PrevLEDName)
// reduce their argument the same way, and 8-bit results (NextLEDName,
// PrevLEDName, HighestKnownBinName) are reduced too; FindByName and
// FindLEDFuzzy take wide text.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class TXMLDoc;

// "," and "." both taken as the decimal separator, whatever the locale. Empty or
// malformed text raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloatAnySep(QStringView text);

// Case-insensitive index of names to the first and the last position that carry
// them; positions are added in ascending order. Open addressing: the library
// holds thousands of names and is built on every start. The probed table holds
// only a 32-bit hash and an entry number per slot, so that a probe touches
// little memory even when the library is far larger than the cache; the names
// lie in a dense array in the order they were first added (entry numbers), and
// a name's text is compared only when its hash and length match. The index
// keeps views of the names, not copies: their text must stay in place,
// unchanged, while the index is used (the library's own strings do).
class TNameIndex
{
public:
    struct TEntry
    {
        int First = -1;
        int Last = -1;
    };

    TNameIndex() = default;
    // A copy would view the other's names.
    TNameIndex(const TNameIndex &) = delete;
    TNameIndex &operator=(const TNameIndex &) = delete;
    TNameIndex(TNameIndex &&) = default;
    TNameIndex &operator=(TNameIndex &&) = default;

    void Add(QStringView name, int position) { Add(name, position, HashOf(name)); }
    // With the name's HashOf computed ahead (see Prefetch).
    void Add(QStringView name, int position, uint32_t hash);
    const TEntry *Find(QStringView name) const;
    // The entry number of the name, -1 when absent.
    int EntryOf(QStringView name) const;
    const TEntry &EntryAt(int entry) const { return FNames[size_t(entry)].Entry; }
    int Count() const { return int(FNames.size()); }
    // Room for that many names without growing.
    void Reserve(size_t count);
    void Clear();

    // The hash a name is filed under (equal without regard to case, equal hash).
    static uint32_t HashOf(QStringView name);
    // Asks for the slot of that hash ahead of its Add, so that the Add need
    // not wait for memory.
    void Prefetch(uint32_t hash) const;

private:
    struct TNamed
    {
        QStringView Key;
        TEntry Entry;
    };

    // The slot of name: the one holding it, or the free one where it belongs.
    size_t SlotOf(QStringView name, uint32_t hash) const;
    void Rehash(size_t slotCount);

    // Zero when free, else the hash in the high half and the entry number + 1
    // in the low half. Size zero or a power of two, at most half used.
    std::vector<uint64_t> FSlots;
    std::vector<TNamed> FNames;
};

// ---- Tags -----------------------------------------------------------------

using TTagLinks = std::vector<int32_t>;

struct TTag
{
    QString Includes; // other tag names separated by ";"
    int32_t Index = 0; // own position in TTagsLibrary::Tags
    int32_t Group = -1; // index of its TTagGroup, -1 directly under "tags"
    QString Name;
    QString Image;
    QString Caption;
    TTagLinks Links; // tags named in Includes
};
using TTags = std::vector<TTag>;

struct TTagGroup
{
    QString Name;
    QString Caption;
};
using TTagGroups = std::vector<TTagGroup>;

class TTagsLibrary
{
public:
    TTagGroups TagGroups;
    TTags Tags;

    void Load(const TXMLDoc &root);
    // Index of the first tag of that name, -1 when none.
    int32_t FindTag(QStringView name) const;

private:
    void AddTag(const TXMLDoc &node, int32_t group);
    void ResolveLinks();

    TNameIndex FIndex;
};

struct TLedTag
{
    int32_t TagIndex = 0;
    bool Implied = false; // included by another tag of the LED
};

// ---- Bins -----------------------------------------------------------------

struct TBinInfo
{
    QString Name;
    float Flux = 0;
    bool Known = false; // LowestKnown <= Flux <= HighestKnown
};

struct TBin
{
    QString Name;
    float Flux = 0; // representative value in the LED's units
};

class TBins
{
public:
    std::vector<TBin> Items; // ascending by Flux

    // The table's id: its library's id, or for an LED's own table the LED's
    // name + ".bins" (made when asked: nothing but tests and messages read it).
    QString Id() const;
    // Reads the bin elements of a "bins" element and sorts them; bad numbers raise.
    void LoadFrom(const TXMLDoc &node);
    int Count() const { return int(Items.size()); }
    const TBin *FindBin(QStringView name) const; // first of that name, any case
    void GetBinNames(QStringList &strings) const; // cleared, then ascending

private:
    friend class TBinsLibrary;
    QString FIdStem; // the library's id, or the LED's name
    bool FOwn = false; // an LED's own table: the id is FIdStem + ".bins"
};

class TBinsLibrary
{
public:
    // Creation order; a deque, so that the LEDs' pointers to tables stay valid.
    std::deque<TBins> Bins;

    // Appends a table read whole: one of a library of that id, or (own) an
    // LED's own table, idStem then being the LED's name.
    const TBins &Add(TBins &&table, const QString &idStem, bool own);
    // The first table of that id, without regard to case.
    const TBins *FindById(QStringView id) const;
    // Room in the indexes for that many more tables.
    void Reserve(size_t count);
    void Load(const TXMLDoc &root);

private:
    // The libraries' tables by id, the LEDs' own tables by the LED's name: an
    // id is matched against the first, then (ending in ".bins") its stem
    // against the second, which is the order of creation since every library
    // table comes before any LED's.
    TNameIndex FIndex;
    TNameIndex FOwnIndex;
};

// ---- Groups ---------------------------------------------------------------

struct TGroupItem
{
    QString Name; // any name of an LED
    bool Favorite = false;
};

class TGroup
{
public:
    enum : uint8_t { Ordinary = 0, News = 1, Favorites = 2 };

    QString Name;
    uint8_t Special = Ordinary;
    std::vector<TGroupItem> Items;
    // The same items split by their flag, in item order.
    std::vector<const TGroupItem *> FavoriteItems;
    std::vector<const TGroupItem *> OtherItems;

    void SplitFavorites();
};

class TGroupLibrary
{
public:
    std::vector<std::unique_ptr<TGroup>> Groups; // file order, owned

    void Load(const TXMLDoc &root);
};

// ---- LEDs -----------------------------------------------------------------

class TLedData
{
public:
    double AddedDate = 0; // days since 30 December 1899
    QStringList Names; // Name first, then the synonyms in file order (8-bit text)
    QString Name;
    QString FullName;
    QString Id; // picture cache key, name of group items built by the loader
    QString InGroupName;
    QStringList ColorBinsImages; // 8-bit text
    QString CurveCurrentVoltage;
    QString CurveLuxCurrent;
    QString CurveLuxTemp;
    QString CurveLuxAngle;
    QString CurveVoltageTemp;
    QString Url;
    uint8_t VoltageTempMode = 0; // 0 none, 1 linear, 2 multiply, 3 add
    float VoltageTempK = 0;
    float VoltageTempT = 25;
    int32_t MaxReasonableCurrent = 0;
    const TBins *Bins = nullptr; // owned by TBinsLibrary
    QString Units = QStringLiteral("lm");
    QString Picture;
    QString PngPicture;
    float FluxMultiplier = 1.0f;
    float BinningTemperature = 25.0f;
    float LowestKnown = -1.0f; // lower limit of the known bins - 0.001
    float HighestKnown = 1.0e10f; // upper limit of the known bins + 0.001
    int32_t GroupIndex = -1; // first ordinary group listing the LED
    std::vector<TLedTag> Tags; // ascending by TagIndex
    // Thermal data as written, read and checked by LedThermal; empty when absent.
    QString ThermalResistance; // K/W, junction to solder point
    QString MaxJunctionTemp; // °C
    QString CurvesTemperature; // "junction" or "solder-point"
    QString RadiationEfficacy; // lm per optical W

    bool HasName(QStringView name) const;
    int BinCount() const { return Bins ? Bins->Count() : 0; }
    // Fills info for the bin at index (ascending flux); returns its Known flag.
    // An index out of range gives the initial TBinInfo and false.
    bool BinInfoAt(int index, TBinInfo &info) const;
    // The bin of that name (any case); an unknown name gives the initial TBinInfo.
    void GetBinInfo(QStringView name, TBinInfo &info) const;
    // GetBinInfo, then a comparison of the names reduced to "*", digits and ASCII letters.
    bool FindBinLoose(QStringView name, TBinInfo &info) const;
    // The highest non-negative bin within HighestKnown; empty when none (8-bit text).
    QString HighestKnownBinName() const;

private:
    void FillInfo(const TBin &bin, TBinInfo &info) const;
};

// Keeps only "*", the digits and the ASCII letters.
QString NormalizeBinName(QStringView name);

class TLedLibrary
{
public:
    // File order. Room for every record is reserved before the first is read
    // and the library never grows after loading, so an LED stays where it is:
    // callers keep pointers to it.
    std::vector<TLedData> Leds;

    int Count() const { return int(Leds.size()); }
    // The first LED in library order with a matching name.
    const TLedData *FindByName(QStringView name) const;
    // The last LED in library order with a matching name.
    const TLedData *FindLast(QStringView name) const;
    // Exact name, then (allowPrefix) the longest name followed by a space in
    // text, then the best in-order match of letters and digits (score >= 3).
    const TLedData *FindLEDFuzzy(QStringView text, bool allowPrefix, int &matchLength) const;

private:
    friend class TQuarvelLibrary;
    // Position of the first or last LED carrying the name, -1 when none.
    int IndexOf(QStringView name, bool last) const;
    // The index is far larger than the cache, so a new LED's names are hashed
    // while their text is at hand and their slots asked for (Queue), and
    // filed once those have had time to arrive: after the next LED is read,
    // or before any look-up (IndexQueued).
    void Queue(int position);
    void IndexQueued();
    // Room for that many LEDs: reserved once, before the first is read.
    void Reserve(size_t count);

    TNameIndex FIndex;
    struct TQueued
    {
        QStringView Name;
        int Position;
        uint32_t Hash;
    };
    std::vector<TQueued> FQueued;
};

// ---- The library ----------------------------------------------------------

class TQuarvelLibrary
{
public:
    TQuarvelLibrary();
    ~TQuarvelLibrary();
    TQuarvelLibrary(const TQuarvelLibrary &) = delete;
    TQuarvelLibrary &operator=(const TQuarvelLibrary &) = delete;

    TBinsLibrary BinsLibrary;
    TGroupLibrary GroupLibrary;
    TLedLibrary LedLibrary;
    TTagsLibrary TagsLibrary;

    // Builds everything from the library document. Aborting errors raise
    // Exception (or EConvertError for a bad number) and leave what was read.
    void Load(const TXMLDoc &doc);

    // Whether the library document describes any LED at all: one that does
    // not is no library but a damaged or cut file.
    static bool DescribesLeds(const TXMLDoc &doc);

    // The LED carrying that name; the last one when several do.
    const TLedData *FindLED(QStringView name) const;
    // How many items of the ordinary groups no LED answers: a library cut
    // short names more LEDs in its groups than it holds.
    int MissingGroupLeds() const;
    // Neighbours through the ordinary groups' items (their names as 8-bit text, to
    // be resolved with FindLED); empty when none.
    QString NextLEDName(QStringView name) const;
    QString PrevLEDName(QStringView name) const;

private:
    void LoadLeds(const TXMLDoc &root);
    void ReadLed(TLedData &led, const TXMLDoc &node);
    // The kind of an LED's child element by its name, -1 for none.
    int LedChildKind(const QString &name);
    void ReadBins(TLedData &led, const TXMLDoc &node);
    void FillNewsGroups();
    // Where items of the LED name's entry stand in FSequence; null for a name no LED carries.
    const TNameIndex::TEntry *SequenceOfName(QStringView name) const;
    void AssignGroupIndexes();
    void CheckForAuthor() const;

    // Items of the ordinary groups, in order, each with whether FindLED
    // answers it, resolved once while the group indexes are assigned.
    struct TSequenceItem
    {
        const TGroupItem *Item;
        bool Found;
    };
    std::vector<TSequenceItem> FSequence;
    // By entry of the LEDs' name index: the first and the last position in
    // FSequence of an item of that name. Only names an LED carries matter to
    // NextLEDName and PrevLEDName, so only those are kept.
    std::vector<TNameIndex::TEntry> FSequenceOfName;

    // LedChildKind's answers by the address and length of the name's
    // characters: the reader keeps one copy of each element name, so a name is
    // looked up once per load instead of once per element. Valid for one load
    // only (the addresses are the document's), so Load clears it.
    struct TKindCacheEntry
    {
        const QChar *Chars = nullptr;
        qsizetype Size = -1;
        int Kind = -1;
    };
    TKindCacheEntry FKindCache[64]; // open addressing, a power of two
};

// The one library of the process; null until CreateGlobalLibrary.
extern TQuarvelLibrary *GlobalLibrary;

// Creates GlobalLibrary (assigned before loading) and loads it from doc; does
// nothing when it exists. A load error propagates and leaves it partly filled.
void CreateGlobalLibrary(const TXMLDoc &doc);
// Makes a library loaded ahead of time (see PreloadDataContainer)
// GlobalLibrary; drops it when GlobalLibrary exists.
void AdoptGlobalLibrary(std::unique_ptr<TQuarvelLibrary> library);
bool IsGlobalLibraryCreated();
// Tests only: destroys GlobalLibrary so that the next CreateGlobalLibrary builds anew.
void ResetGlobalLibraryForTesting();

// Today's local date as whole days since 30 December 1899: the news group takes
// the LEDs added within 30 days of it. Tests fix it; std::nullopt restores the clock.
double LibraryToday();
void SetLibraryTodayForTesting(std::optional<double> today);
