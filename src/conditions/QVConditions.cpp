/*
 * Implements the condition model. Each condition class has a static TConditionClass descriptor
 * chained to its base and registered under a short id, which is used both to create conditions and
 * to name their XML elements. Conditions form a tree through FParent: a change fires on the
 * condition itself and then climbs as a structure change through every ancestor up to the root.
 * Loading goes through CreateConditionFromXML, which looks up the element name in the registry,
 * limits nesting depth per thread and recurses through containers and NOT. The last section holds
 * the rules for where an added or dropped condition goes, and for moving conditions and finding
 * them by serial.
 */
#include "conditions/QVConditions.h"

#include "library/XMLSimpleParse.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <cstring>

namespace {

// Source of every condition's serial. It is atomic, so conditions built on different threads still
// get distinct values, and it is pre-incremented, so the first condition gets 1.
std::atomic<uint32_t> SerialCounter { 0 };

// Factory stored in a descriptor; only concrete classes are given one, and abstract descriptors
// pass nullptr instead.
template<class T> TBasicCustomCondition *Make()
{
    return new T;
}

// The depth of the condition being loaded on this thread.
thread_local int LoadDepth = 0;

// Counts one level of loading for the scope of a CreateConditionFromXML call. The check comes
// before the increment, so with MaxConditionDepth levels already open the next one raises and
// leaves the counter unchanged. The destructor undoes the increment even when loading throws.
class TLoadDepthGuard
{
public:
    TLoadDepthGuard()
    {
        if (LoadDepth >= MaxConditionDepth)
            throw EConditionsError(
                QCoreApplication::translate("QVConditions", "Условия вложены слишком глубоко (более %1 уровней)").arg(MaxConditionDepth));
        ++LoadDepth;
    }
    ~TLoadDepthGuard() { --LoadDepth; }
    TLoadDepthGuard(const TLoadDepthGuard &) = delete;
    TLoadDepthGuard &operator=(const TLoadDepthGuard &) = delete;
};

// Traits of the abstract container class: its category class is the container descriptor itself,
// and derived containers copy it through Inherited.
TConditionClassTraits ContainerTraits(const TConditionClass *self)
{
    TConditionClassTraits traits;
    traits.CategoryCaption = QCoreApplication::translate("QVConditions", "Группа условий");
    traits.CategoryClass = self;
    return traits;
}

// Copies the parent's traits and overrides only the two flags, so category caption and category
// class carry down the chain unchanged.
TConditionClassTraits Inherited(const TConditionClass &parent, bool describesInversion, bool needsEditing)
{
    TConditionClassTraits traits = parent.Traits;
    traits.DescribesInversion = describesInversion;
    traits.NeedsEditing = needsEditing;
    return traits;
}

} // namespace

// ---- Classes and registry --------------------------------------------------------

const TMetaClass &TCustomConditionEnvironment::StaticClass()
{
    static const TMetaClass cls(QStringLiteral("TCustomConditionEnvironment"), nullptr);
    return cls;
}

// A descriptor without a factory raises; otherwise the new condition is initialized before it is
// returned, and the caller owns it.
TBasicCustomCondition *TConditionClass::Create() const
{
    if (!Factory)
        throw EConditionsError(QStringLiteral("Cannot create an abstract condition ") + Name);
    TBasicCustomCondition *condition = Factory();
    condition->Initialize();
    return condition;
}

// Searches the registry backwards like IdOfClass, so the latest registration of this class wins.
// An empty caption falls back to the id, and an unregistered class falls back to its class name.
QString TConditionClass::Caption() const
{
    const TClassRecs &recs = ConditionClasses().ClassRecs();
    for (auto it = recs.rbegin(); it != recs.rend(); ++it)
        if (it->Class == this)
            return it->Caption.isEmpty() ? it->Id : it->Caption;
    return Name;
}

// A function-local static, so the registry is built on first use whatever the order of static
// initialization.
TClassesList &ConditionClasses()
{
    static TClassesList list;
    return list;
}

// An empty id becomes the class name and an empty caption becomes the id; e.g. TConditionNOT
// registered with neither would be stored with id and caption "TConditionNOT".
void RegisterConditionClass(const TConditionClass &cls, QString id, QString caption)
{
    if (id.isEmpty())
        id = cls.Name;
    if (caption.isEmpty())
        caption = id;
    ConditionClasses().Add(id, &cls, caption);
}

// The short ids become the XML element names. Calling this twice adds nothing, because Add ignores
// the same class under the same id.
void RegisterConditionClasses()
{
    RegisterConditionClass(TConditionRoot::StaticClass(), QStringLiteral("root"), QCoreApplication::translate("QVConditions", "Условия"));
    RegisterConditionClass(
        TConditionOR::StaticClass(), QStringLiteral("or"), QCoreApplication::translate("QVConditions", "OR: хотя бы одно условие"));
    RegisterConditionClass(
        TConditionXOR::StaticClass(), QStringLiteral("xor"), QCoreApplication::translate("QVConditions", "XOR: единственное условие"));
    RegisterConditionClass(TConditionAND::StaticClass(), QStringLiteral("and"), QCoreApplication::translate("QVConditions", "AND: все условия"));
    RegisterConditionClass(TConditionTRUE::StaticClass(), QStringLiteral("true"), QCoreApplication::translate("QVConditions", "Константа True"));
    RegisterConditionClass(TConditionFALSE::StaticClass(), QStringLiteral("false"), QCoreApplication::translate("QVConditions", "Константа False"));
    RegisterConditionClass(TConditionNOT::StaticClass(), QStringLiteral("not"), QCoreApplication::translate("QVConditions", "Отрицание"));
}

const TConditionClass &TBasicCustomCondition::StaticClass()
{
    // Top of the descriptor chain: no parent and no factory, so Create raises for it.
    static const TConditionClass cls(QStringLiteral("TBasicCustomCondition"), nullptr, nullptr, {});
    return cls;
}
const TConditionClass &TCustomCondition::StaticClass()
{
    static const TConditionClass cls(
        QStringLiteral("TCustomCondition"), &TBasicCustomCondition::StaticClass(), nullptr, {});
    return cls;
}
const TConditionClass &TCustomConditionConstant::StaticClass()
{
    // Only the address of cls is stored while cls is still being initialized; none of its members
    // are read.
    static const TConditionClass cls(QStringLiteral("TCustomConditionConstant"), &TCustomCondition::StaticClass(),
        nullptr, { QCoreApplication::translate("QVConditions", "Константы"), &cls, false, false, false });
    return cls;
}
const TConditionClass &TConditionTRUE::StaticClass()
{
    // TRUE and FALSE reuse the constants' traits unchanged, so they fall in the same category.
    static const TConditionClass cls(QStringLiteral("TConditionTRUE"), &TCustomConditionConstant::StaticClass(),
        &Make<TConditionTRUE>, TCustomConditionConstant::StaticClass().Traits);
    return cls;
}
const TConditionClass &TConditionFALSE::StaticClass()
{
    static const TConditionClass cls(QStringLiteral("TConditionFALSE"), &TCustomConditionConstant::StaticClass(),
        &Make<TConditionFALSE>, TCustomConditionConstant::StaticClass().Traits);
    return cls;
}
const TConditionClass &TCustomSingleChildCondition::StaticClass()
{
    static const TConditionClass cls(
        QStringLiteral("TCustomSingleChildCondition"), &TCustomCondition::StaticClass(), nullptr, {});
    return cls;
}
const TConditionClass &TConditionNOT::StaticClass()
{
    // NOT gets empty traits rather than inheriting any.
    static const TConditionClass cls(
        QStringLiteral("TConditionNOT"), &TCustomSingleChildCondition::StaticClass(), &Make<TConditionNOT>, {});
    return cls;
}
const TConditionClass &TCustomContainerCondition::StaticClass()
{
    // As with the constants, ContainerTraits only stores the address of the descriptor under
    // construction.
    static const TConditionClass cls(
        QStringLiteral("TCustomContainerCondition"), &TCustomCondition::StaticClass(), nullptr, ContainerTraits(&cls));
    return cls;
}
const TConditionClass &TConditionSimpleContainer::StaticClass()
{
    static const TConditionClass cls(QStringLiteral("TConditionSimpleContainer"),
        &TCustomContainerCondition::StaticClass(), nullptr,
        Inherited(TCustomContainerCondition::StaticClass(), false, false));
    return cls;
}
const TConditionClass &TConditionOR::StaticClass()
{
    // The three logical containers set DescribesInversion because their Description already words
    // the reversed case, so DisplayText adds no negation wrapper for them.
    static const TConditionClass cls(QStringLiteral("TConditionOR"), &TConditionSimpleContainer::StaticClass(),
        &Make<TConditionOR>, Inherited(TConditionSimpleContainer::StaticClass(), true, false));
    return cls;
}
const TConditionClass &TConditionXOR::StaticClass()
{
    static const TConditionClass cls(QStringLiteral("TConditionXOR"), &TConditionSimpleContainer::StaticClass(),
        &Make<TConditionXOR>, Inherited(TConditionSimpleContainer::StaticClass(), true, false));
    return cls;
}
const TConditionClass &TConditionAND::StaticClass()
{
    static const TConditionClass cls(QStringLiteral("TConditionAND"), &TConditionSimpleContainer::StaticClass(),
        &Make<TConditionAND>, Inherited(TConditionSimpleContainer::StaticClass(), true, false));
    return cls;
}
const TConditionClass &TConditionRoot::StaticClass()
{
    // The root derives from AND and shares its traits, so it evaluates its children as AND does;
    // AllowClass and IsAllowed keep it and its descendants out of roots.
    static const TConditionClass cls(QStringLiteral("TConditionRoot"), &TConditionAND::StaticClass(),
        &Make<TConditionRoot>, TConditionAND::StaticClass().Traits);
    return cls;
}

// ---- The base condition ------------------------------------------------------------

TBasicCustomCondition::TBasicCustomCondition()
    : FSerial(++SerialCounter)
{ }

TBasicCustomCondition::~TBasicCustomCondition() = default;

// Notifies even when the value does not change.
void TBasicCustomCondition::SetReversed(bool value)
{
    FReversed = value;
    Changed();
}

// A value change fires OnChange here and becomes a structure change for each ancestor, so the root
// hears about edits anywhere below it.
void TBasicCustomCondition::Changed()
{
    OnChange.Notify(this);
    if (FParent)
        FParent->StructureChanged();
}

// Fires here and then once on each ancestor: a change three levels below the root fires on four
// conditions.
void TBasicCustomCondition::StructureChanged()
{
    OnStructureChange.Notify(this);
    if (FParent)
        FParent->StructureChanged();
}

// Going through SetReversed sends a change notification for every condition as it loads.
void TBasicCustomCondition::LoadFromXML(TXMLDoc &node)
{
    SetReversed(node.GetAttributeB(u"reversed"));
}

void TBasicCustomCondition::SaveToXML(TXMLDoc &node)
{
    // Only an inversion is written; an attribute already there follows the value.
    if (FReversed || node.HasAttribute(u"reversed"))
        node.SetAttributeB(QStringLiteral("reversed"), FReversed);
    // An unregistered class is written under its class name; loading looks names up as ids, so
    // such a file reads back only if that name is also registered as an id.
    const QString id = ConditionClasses().IdOfClass(&ClassType());
    node.Name = id.isEmpty() ? ClassType().Name : id;
}

// Inversion works as a comparison with FReversed: true against false gives true, and true against
// true gives false.
bool TBasicCustomCondition::Check(TCustomConditionEnvironment *environment)
{
    return Evaluate(environment) != FReversed;
}

// Accepts the environment when its class derives from any listed class; a null environment or an
// empty list raises.
void TBasicCustomCondition::CheckEnvironment(
    TCustomConditionEnvironment *environment, std::initializer_list<const TMetaClass *> accepted) const
{
    if (!environment)
        throw EConditionsError(ClassType().Name + QStringLiteral(": environment is nil"));
    for (const TMetaClass *cls : accepted)
        if (environment->ClassType().InheritsFrom(cls))
            return;
    throw EConditionsError(ClassType().Name + QStringLiteral(": environment is not acceptable, it's real class is ")
        + environment->ClassType().Name);
}

// The default raises; only classes that override this can be edited visually.
bool TCustomCondition::StartVisualEditing()
{
    throw EConditionsError(
        ClassType().Name + QStringLiteral(": Visual edit not supported (.StartVisualEditing function not defined)"));
}

// Wraps the text in a negation only when the condition is reversed and its class does not already
// describe inversion itself.
QString DisplayText(const TCustomCondition &condition)
{
    const QString text = condition.Description();
    if (condition.Reversed() && !condition.DescribesInversion())
        return QCoreApplication::translate("QVConditions", "НЕ (") + text + u')';
    return text;
}

// ---- Lists and containers ------------------------------------------------------------

TCustomConditionList::~TCustomConditionList()
{
    // Frees without notifying: the owner is going away with the list.
    if (OwnsConditions)
        for (TBasicCustomCondition *condition : FItems)
            delete condition;
}

// The owner hears first, then the list's own callback.
void TCustomConditionList::Notify()
{
    if (FOwner)
        FOwner->StructureChanged();
    if (OnChange)
        OnChange();
}

// Sets the condition's parent to the owner. It is not taken out of a former parent, which is why
// MoveCondition detaches first. Adding the same pointer twice stores it twice.
void TCustomConditionList::Add(TBasicCustomCondition *condition)
{
    FItems.push_back(condition);
    condition->FParent = FOwner;
    Notify();
}

// An absent condition is ignored without notifying. The removed one is not freed even in an owning
// list; the caller takes it over.
void TCustomConditionList::Remove(TBasicCustomCondition *condition)
{
    const int index = IndexOf(condition);
    if (index < 0)
        return;
    FItems.erase(FItems.begin() + index);
    condition->FParent = nullptr;
    Notify();
}

void TCustomConditionList::Clear()
{
    // Out of the list before they are freed, so no notification meets them.
    std::vector<TBasicCustomCondition *> items;
    items.swap(FItems);
    if (OwnsConditions)
        for (TBasicCustomCondition *condition : items)
            delete condition;
    // Unlike Notify, the callback runs before the owner, and both run even when the list was
    // already empty.
    if (OnChange)
        OnChange();
    if (FOwner)
        FOwner->StructureChanged();
}

int TCustomConditionList::IndexOf(const TBasicCustomCondition *condition) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == condition)
            return int(i);
    return -1;
}

// The container owns its list, so Add makes this container the parent of each child.
TCustomContainerCondition::TCustomContainerCondition()
    : Conditions(this)
{ }

void TCustomContainerCondition::LoadFromXML(TXMLDoc &node)
{
    TCustomCondition::LoadFromXML(node);
    // Reads every child element named elements or items and appends their lists in order; other
    // children are skipped. Conditions already present are kept, which is why LoadFromFile clears
    // first.
    for (int i = 0; i < node.ChildCount(); ++i) {
        TXMLDoc *list = node.Child(i);
        if (!list->IsNamed(u"elements") && !list->IsNamed(u"items"))
            continue;
        for (int j = 0; j < list->ChildCount(); ++j)
            if (TXMLDoc *child = list->Child(j); child->IsElement())
                Conditions.Add(CreateConditionFromXML(*child));
    }
}

void TCustomContainerCondition::SaveToXML(TXMLDoc &node)
{
    TCustomCondition::SaveToXML(node);
    node.Kind = nkElement;
    // The list is always written under elements, even when empty, which loads back as no children.
    TXMLDoc *list = node.AddElement(QStringLiteral("elements"));
    for (int i = 0; i < Conditions.Count(); ++i) {
        TXMLDoc *child = list->AddChild();
        child->Kind = nkElement;
        Conditions.Items(i)->SaveToXML(*child);
    }
}

void TConditionSimpleContainer::Assign(const TBasicCustomCondition &)
{
    throw Exception(QStringLiteral("Cannot assign ") + ClassType().Name);
}

// Check comes before ||, so every child is evaluated even after one is true; an empty OR is false.
bool TConditionOR::Evaluate(TCustomConditionEnvironment *environment)
{
    bool result = false;
    for (int i = 0; i < Conditions.Count(); ++i)
        result = Conditions.Items(i)->Check(environment) || result;
    return result;
}

QString TConditionOR::Description() const
{
    return Reversed() ? QCoreApplication::translate("QVConditions", "NOT OR: Не выполняется ни одно условие")
                      : QCoreApplication::translate("QVConditions", "OR: Выполняется хотя бы одно условие");
}

// Counts all true children and passes only on exactly one: true, true, false gives 2 and fails,
// and an empty XOR is false.
bool TConditionXOR::Evaluate(TCustomConditionEnvironment *environment)
{
    int count = 0;
    for (int i = 0; i < Conditions.Count(); ++i)
        count += Conditions.Items(i)->Check(environment) ? 1 : 0;
    return count == 1;
}

QString TConditionXOR::Description() const
{
    return Reversed() ? QCoreApplication::translate("QVConditions", "NOT XOR: Выполняется несколько условий или ни одного")
                      : QCoreApplication::translate("QVConditions", "XOR: Выполняется только одно условие");
}

// As with OR, every child is evaluated because Check stands first; an empty AND is true, so an
// empty root passes.
bool TConditionAND::Evaluate(TCustomConditionEnvironment *environment)
{
    bool result = true;
    for (int i = 0; i < Conditions.Count(); ++i)
        result = Conditions.Items(i)->Check(environment) && result;
    return result;
}

QString TConditionAND::Description() const
{
    return Reversed() ? QCoreApplication::translate("QVConditions", "NOT AND: Не выполняется хотя бы одно условие")
                      : QCoreApplication::translate("QVConditions", "AND: Выполняются все условия");
}

// ---- NOT -----------------------------------------------------------------------------

TCustomSingleChildCondition::~TCustomSingleChildCondition()
{
    // The single child is owned and freed along with the condition holding it.
    delete FChild;
}

// The previous child is freed; TakeChild is the way to get it back without freeing it. A structure
// change is sent even when the child is null.
void TCustomSingleChildCondition::SetChild(TBasicCustomCondition *child)
{
    delete FChild;
    FChild = child;
    if (FChild)
        FChild->FParent = this;
    StructureChanged();
}

// Hands ownership to the caller and returns null when there is no child, still notifying.
TBasicCustomCondition *TCustomSingleChildCondition::TakeChild()
{
    TBasicCustomCondition *child = FChild;
    FChild = nullptr;
    if (child)
        child->FParent = nullptr;
    StructureChanged();
    return child;
}

// Starts with no child and accepts at most one element child. A second one raises after the first
// has been set, and a node without elements leaves NOT empty.
void TCustomSingleChildCondition::LoadFromXML(TXMLDoc &node)
{
    TCustomCondition::LoadFromXML(node);
    SetChild(nullptr);
    bool loaded = false;
    for (int i = 0; i < node.ChildCount(); ++i) {
        TXMLDoc *child = node.Child(i);
        if (!child->IsElement())
            continue;
        if (loaded)
            throw Exception(ClassType().Name + QCoreApplication::translate("QVConditions", " содержит несколько нод"));
        SetChild(CreateConditionFromXML(*child));
        loaded = true;
    }
}

void TCustomSingleChildCondition::SaveToXML(TXMLDoc &node)
{
    TCustomCondition::SaveToXML(node);
    // Without a child no child element is written, and that loads back as no child.
    if (FChild) {
        TXMLDoc *child = node.AddChild();
        child->Kind = nkElement;
        FChild->SaveToXML(*child);
    }
}

// A NOT without a child evaluates to false; Check then applies this node's own inversion on top.
bool TConditionNOT::Evaluate(TCustomConditionEnvironment *environment)
{
    return Child() ? !Child()->Check(environment) : false;
}

// ---- The root ---------------------------------------------------------------------------

TConditionRoot::TConditionRoot()
{
    // A new root accepts the three logical containers and the two constants; NOT and any other
    // class must be allowed through AllowClass.
    for (const TConditionClass *cls : { &TConditionOR::StaticClass(), &TConditionXOR::StaticClass(),
             &TConditionAND::StaticClass(), &TConditionTRUE::StaticClass(), &TConditionFALSE::StaticClass() })
        AllowClass(*cls);
}

void TConditionRoot::SetReversed(bool value)
{
    // Only false is accepted; true raises before anything changes.
    if (value)
        throw EConditionsError(QCoreApplication::translate("QVConditions", "Условие корневого элемента не может быть инвертировано (reversed). "
                                              "Используйте вложенный контейнер."));
    TConditionAND::SetReversed(false);
}

void TConditionRoot::AllowClass(const TConditionClass &cls)
{
    // Root classes are dropped without an error, and a class allowed twice is stored twice.
    if (!cls.InheritsFrom(&TConditionRoot::StaticClass()))
        AllowedClasses.push_back(&cls);
}

// Allowing a base admits its descendants; e.g. allowing TConditionSimpleContainer would admit OR,
// XOR and AND.
bool TConditionRoot::IsAllowed(const TConditionClass &cls) const
{
    if (cls.InheritsFrom(&TConditionRoot::StaticClass()))
        return false;
    for (const TConditionClass *allowed : AllowedClasses)
        if (cls.InheritsFrom(allowed))
            return true;
    return false;
}

void TConditionRoot::LoadFromFile(const QString &fileName)
{
    // The list is cleared before the existence check, so a missing file gives an empty root rather
    // than an error.
    Conditions.Clear();
    if (!QFileInfo::exists(fileName))
        return;
    TXMLDoc doc;
    doc.LoadFromFile(fileName);
    LoadFromXML(doc);
}

void TConditionRoot::SaveToFile(const QString &fileName)
{
    TXMLDoc doc;
    SaveToXML(doc);
    // UTF-8 with its byte-order mark, replacing the file whole: a failed save
    // leaves the previous filter intact.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer.write("\xEF\xBB\xBF");
    doc.SaveToStream(buffer);
    // A nonzero result is treated as an errno value and turned into text by strerror.
    if (const int error = Platform::WriteFileAtomically(fileName, buffer.data()))
        throw EFCreateError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
}

// The element name is looked up as a registry id without regard to case. An unknown or abstract
// class raises before any object exists. The depth guard spans the whole load of this node, its
// children included, so it counts element nesting.
TBasicCustomCondition *CreateConditionFromXML(TXMLDoc &node)
{
    // The cast assumes every record in this registry holds a TConditionClass.
    const auto *cls = static_cast<const TConditionClass *>(ConditionClasses().FindClassById(node.Name));
    if (!cls || cls->IsAbstract())
        throw EConditionsError(QCoreApplication::translate("QVConditions", "Не найден класс для ") + node.Name);
    TLoadDepthGuard depth;
    // The unique_ptr frees a half-loaded condition when LoadFromXML throws; release passes
    // ownership to the caller.
    std::unique_ptr<TBasicCustomCondition> condition(cls->Create());
    condition->LoadFromXML(node);
    return condition.release();
}

// ---- Editing rules ------------------------------------------------------------------------

namespace {

TCustomContainerCondition *AsContainer(TBasicCustomCondition *condition)
{
    return dynamic_cast<TCustomContainerCondition *>(condition);
}

// The nearest container holding the condition (a NOT in between is passed).
TCustomContainerCondition *ContainerOf(TBasicCustomCondition *condition)
{
    // Starts from the parent, so a container is not its own result; e.g. a TRUE under a NOT inside
    // an OR yields the OR.
    for (TBasicCustomCondition *p = condition ? condition->Parent() : nullptr; p; p = p->Parent())
        if (TCustomContainerCondition *container = AsContainer(p))
            return container;
    return nullptr;
}

bool IsInside(const TBasicCustomCondition *condition, const TBasicCustomCondition *ancestor)
{
    // The condition itself counts as inside.
    for (const TBasicCustomCondition *c = condition; c; c = c->Parent())
        if (c == ancestor)
            return true;
    return false;
}

} // namespace

TCustomContainerCondition *AddDestination(TBasicCustomCondition *selected, TConditionRoot *root)
{
    // With nothing selected the root receives it; a selected container receives it itself; a leaf
    // or NOT passes it to its nearest enclosing container, or to the root when there is none.
    if (!selected)
        return root;
    if (TCustomContainerCondition *container = AsContainer(selected))
        return container;
    TCustomContainerCondition *container = ContainerOf(selected);
    return container ? container : root;
}

TCustomContainerCondition *DropDestination(
    TBasicCustomCondition *dragged, TBasicCustomCondition *target, TDropPlace place, TConditionRoot *root)
{
    // An empty place or a missing target gives the root; a drop on a container goes into it;
    // anything else goes into the target's parent if that is a container.
    TCustomContainerCondition *destination = nullptr;
    if (place == TDropPlace::Empty || !target)
        destination = root;
    else if (place == TDropPlace::OnNode && AsContainer(target))
        destination = AsContainer(target);
    else
        destination = AsContainer(target->Parent());
    // Null when there is no such container (e.g. beside a NOT's child), when nothing is dragged,
    // or when the destination is the dragged condition or lies inside it, which would make a
    // cycle.
    if (!destination || !dragged || IsInside(destination, dragged))
        return nullptr;
    return destination;
}

void DetachCondition(TBasicCustomCondition *condition)
{
    // A condition without a parent, or whose parent is neither kind, is left where it is.
    TBasicCustomCondition *parent = condition->Parent();
    if (TCustomContainerCondition *container = AsContainer(parent))
        container->Conditions.Remove(condition);
    else if (auto *single = dynamic_cast<TCustomSingleChildCondition *>(parent))
        single->TakeChild();
}

// Detaching first keeps the condition from having two parents; a move within the same container
// puts it at the end.
void MoveCondition(TBasicCustomCondition *condition, TCustomContainerCondition *destination)
{
    DetachCondition(condition);
    destination->Conditions.Add(condition);
}

// Depth-first search through container children and NOT children; returns the first match found in
// that order, or null for a null tree.
TBasicCustomCondition *FindBySerial(TBasicCustomCondition *tree, uint32_t serial)
{
    if (!tree)
        return nullptr;
    if (tree->Serial() == serial)
        return tree;
    if (TCustomContainerCondition *container = AsContainer(tree)) {
        for (int i = 0; i < container->Conditions.Count(); ++i)
            if (TBasicCustomCondition *found = FindBySerial(container->Conditions.Items(i), serial))
                return found;
    } else if (auto *single = dynamic_cast<TCustomSingleChildCondition *>(tree)) {
        return FindBySerial(single->Child(), serial);
    }
    return nullptr;
}
