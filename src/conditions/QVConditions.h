#pragma once

// The condition tree: conditions with inversion, combined by OR, XOR, AND and
// NOT under a root, evaluated against an environment the caller gives, saved
// as XML under the registered identifiers of their classes.

#include "app/Exceptions.h"
#include "conditions/NamedClassesList.h"
#include "library/Callbacks.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class TXMLDoc;
class TBasicCustomCondition;
class TCustomContainerCondition;
class TConditionRoot;

class EConditionsError : public Exception
{
public:
    using Exception::Exception;
};

// A loaded tree deeper than this is refused: evaluation, saving and freeing
// recurse once per level.
constexpr int MaxConditionDepth = 500;

// The objects passed to evaluation; leaves accept the kinds they understand.
class TCustomConditionEnvironment
{
public:
    virtual ~TCustomConditionEnvironment() = default;
    static const TMetaClass &StaticClass();
    virtual const TMetaClass &ClassType() const { return StaticClass(); }
};

// What a condition class answers without an object.
struct TConditionClassTraits
{
    QString CategoryCaption; // empty: the class's Caption
    const class TConditionClass *CategoryClass = nullptr;
    bool DescribesInversion = false;
    bool HasSubCategory = false;
    bool NeedsEditing = true;
};

class TConditionClass : public TMetaClass
{
public:
    using TFactory = TBasicCustomCondition *(*)();
    TConditionClass(QString name, const TConditionClass *parent, TFactory factory, TConditionClassTraits traits)
        : TMetaClass(std::move(name), parent)
        , Factory(factory)
        , Traits(std::move(traits))
    { }

    // The virtual constructor: a new condition of this class, initialised.
    TBasicCustomCondition *Create() const;
    bool IsAbstract() const { return Factory == nullptr; }

    // The registered caption; else the registered id; else the class name.
    QString Caption() const;
    QString CategoryCaption() const { return Traits.CategoryCaption.isEmpty() ? Caption() : Traits.CategoryCaption; }
    const TConditionClass *CategoryClass() const { return Traits.CategoryClass; }
    bool DescribesInversion() const { return Traits.DescribesInversion; }
    bool HasSubCategory() const { return Traits.HasSubCategory; }
    bool NeedsEditing() const { return Traits.NeedsEditing; }

    const TFactory Factory;
    const TConditionClassTraits Traits;
};

// The registry of condition classes, filled at start-up.
TClassesList &ConditionClasses();
// An empty id means the class name, an empty caption the id.
void RegisterConditionClass(const TConditionClass &cls, QString id = {}, QString caption = {});
// The generic classes, in their order: root, or, xor, and, true, false, not.
void RegisterConditionClasses();

#define QV_CONDITION_CLASS                                                                                             \
public:                                                                                                                \
    static const TConditionClass &StaticClass();                                                                       \
    const TConditionClass &ClassType() const override                                                                  \
    {                                                                                                                  \
        return StaticClass();                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:

class TBasicCustomCondition
{
public:
    TBasicCustomCondition();
    virtual ~TBasicCustomCondition();
    TBasicCustomCondition(const TBasicCustomCondition &) = delete;
    TBasicCustomCondition &operator=(const TBasicCustomCondition &) = delete;

    static const TConditionClass &StaticClass();
    virtual const TConditionClass &ClassType() const { return StaticClass(); }

    bool Reversed() const { return FReversed; }
    // The container or NOT holding this condition; null for a root.
    TBasicCustomCondition *Parent() const { return FParent; }
    uint32_t Serial() const { return FSerial; }

    TCallbacks<TBasicCustomCondition> OnStructureChange;
    TCallbacks<TBasicCustomCondition> OnChange;

    virtual void SetReversed(bool value);
    virtual bool Evaluate(TCustomConditionEnvironment *environment) = 0;
    virtual void Changed();
    virtual void StructureChanged();
    virtual void Initialize() { }
    virtual void LoadFromXML(TXMLDoc &node);
    virtual void SaveToXML(TXMLDoc &node);
    virtual void Assign(const TBasicCustomCondition &source) = 0;

    // Evaluate, negated when Reversed.
    bool Check(TCustomConditionEnvironment *environment);
    // Raises unless the environment exists and is of one of the classes.
    void CheckEnvironment(
        TCustomConditionEnvironment *environment, std::initializer_list<const TMetaClass *> accepted) const;

private:
    friend class TCustomConditionList;
    friend class TCustomSingleChildCondition;

    bool FReversed = false;
    TBasicCustomCondition *FParent = nullptr;
    uint32_t FSerial = 0;
};

class TCustomCondition : public TBasicCustomCondition
{
    QV_CONDITION_CLASS
public:
    QString Caption() const { return ClassType().Caption(); }
    QString CategoryCaption() const { return ClassType().CategoryCaption(); }
    bool DescribesInversion() const { return ClassType().DescribesInversion(); }
    const TConditionClass *CategoryClass() const { return ClassType().CategoryClass(); }
    bool HasSubCategory() const { return ClassType().HasSubCategory(); }
    bool NeedsEditing() const { return ClassType().NeedsEditing(); }

    virtual QString Description() const { return Caption(); }
    virtual QString SubCategory() const { return {}; }
    // True when editing succeeded; false removes a condition just added.
    virtual bool StartVisualEditing();
};

// The text the editor shows: the description, wrapped in "НЕ (" ... ")" when
// the condition is inverted and its description does not say so itself.
QString DisplayText(const TCustomCondition &condition);

class TCustomConditionConstant : public TCustomCondition
{
    QV_CONDITION_CLASS
public:
    bool StartVisualEditing() override { return true; }
    void Assign(const TBasicCustomCondition &) override { }
};

class TConditionTRUE : public TCustomConditionConstant
{
    QV_CONDITION_CLASS
public:
    bool Evaluate(TCustomConditionEnvironment *) override { return true; }
};

class TConditionFALSE : public TCustomConditionConstant
{
    QV_CONDITION_CLASS
public:
    bool Evaluate(TCustomConditionEnvironment *) override { return false; }
};

class TCustomContainerCondition;

class TCustomConditionList
{
public:
    explicit TCustomConditionList(TCustomContainerCondition *owner = nullptr, bool ownsConditions = true)
        : OwnsConditions(ownsConditions)
        , FOwner(owner)
    { }
    ~TCustomConditionList();
    TCustomConditionList(const TCustomConditionList &) = delete;
    TCustomConditionList &operator=(const TCustomConditionList &) = delete;

    void Add(TBasicCustomCondition *condition);
    // Takes the condition out without freeing it.
    void Remove(TBasicCustomCondition *condition);
    void Clear();
    int Count() const { return int(FItems.size()); }
    TBasicCustomCondition *Items(int index) const { return FItems[size_t(index)]; }
    int IndexOf(const TBasicCustomCondition *condition) const;
    TCustomContainerCondition *Owner() const { return FOwner; }

    bool OwnsConditions;
    std::function<void()> OnChange;

private:
    void Notify();

    TCustomContainerCondition *FOwner;
    std::vector<TBasicCustomCondition *> FItems;
};

class TCustomSingleChildCondition : public TCustomCondition
{
    QV_CONDITION_CLASS
public:
    ~TCustomSingleChildCondition() override;
    TBasicCustomCondition *Child() const { return FChild; }
    // Replaces (and frees) the child; null leaves none.
    void SetChild(TBasicCustomCondition *child);
    // Hands the child over to the caller.
    TBasicCustomCondition *TakeChild();
    void LoadFromXML(TXMLDoc &node) override;
    void SaveToXML(TXMLDoc &node) override;

private:
    TBasicCustomCondition *FChild = nullptr;
};

class TConditionNOT : public TCustomSingleChildCondition
{
    QV_CONDITION_CLASS
public:
    bool Evaluate(TCustomConditionEnvironment *environment) override;
    QString Description() const override { return QCoreApplication::translate("QVConditions", "НЕ (Инверсия)"); }
    void Assign(const TBasicCustomCondition &) override { }
};

class TCustomContainerCondition : public TCustomCondition
{
    QV_CONDITION_CLASS
public:
    TCustomContainerCondition();
    TCustomConditionList Conditions;
    bool IsEmpty() const { return Conditions.Count() == 0; }
    void LoadFromXML(TXMLDoc &node) override;
    void SaveToXML(TXMLDoc &node) override;
    bool StartVisualEditing() override { return true; }
};

class TConditionSimpleContainer : public TCustomContainerCondition
{
    QV_CONDITION_CLASS
public:
    void Assign(const TBasicCustomCondition &source) override;
};

class TConditionOR : public TConditionSimpleContainer
{
    QV_CONDITION_CLASS
public:
    bool Evaluate(TCustomConditionEnvironment *environment) override;
    QString Description() const override;
};

class TConditionXOR : public TConditionSimpleContainer
{
    QV_CONDITION_CLASS
public:
    bool Evaluate(TCustomConditionEnvironment *environment) override;
    QString Description() const override;
};

class TConditionAND : public TConditionSimpleContainer
{
    QV_CONDITION_CLASS
public:
    bool Evaluate(TCustomConditionEnvironment *environment) override;
    QString Description() const override;
};

class TConditionRoot : public TConditionAND
{
    QV_CONDITION_CLASS
public:
    TConditionRoot();
    // Inversion of the root is refused: a nested container says it instead.
    void SetReversed(bool value) override;

    std::vector<const TConditionClass *> AllowedClasses;
    void AllowClass(const TConditionClass &cls);
    bool IsAllowed(const TConditionClass &cls) const;

    // Clears the conditions, then loads the file when it exists.
    void LoadFromFile(const QString &fileName);
    // A fresh document whose element is this root, UTF-8 with a byte-order mark.
    void SaveToFile(const QString &fileName);
};

// A condition of the class registered under the node's name, loaded from it.
TBasicCustomCondition *CreateConditionFromXML(TXMLDoc &node);

// ---- Editing rules, shared by the tree editor ---------------------------------

// Where a new condition goes: the selected container, else the container
// holding the selected condition, else the root.
TCustomContainerCondition *AddDestination(TBasicCustomCondition *selected, TConditionRoot *root);

enum class TDropPlace { OnNode, Above, Below, Empty };
// The container a dragged condition may be dropped into; null when refused
// (never into itself or anything inside it).
TCustomContainerCondition *DropDestination(
    TBasicCustomCondition *dragged, TBasicCustomCondition *target, TDropPlace place, TConditionRoot *root);
// Takes the condition from its parent (container or NOT) without freeing it.
void DetachCondition(TBasicCustomCondition *condition);
// Moves the condition to the end of the destination's conditions.
void MoveCondition(TBasicCustomCondition *condition, TCustomContainerCondition *destination);
// The condition with that serial in the tree, or null.
TBasicCustomCondition *FindBySerial(TBasicCustomCondition *tree, uint32_t serial);
