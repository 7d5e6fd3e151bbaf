/*
 * Tests the condition tree: the TRUE and FALSE leaves, the OR, XOR and AND containers, the
 * one-child NOT and the root, which combines its children as an AND. A small text parser builds
 * trees so the evaluation tables stay short. Other tests cover serial numbers and change notices,
 * the class registry, XML save and load with their error messages, a nesting limit, and the
 * helpers that pick where a node may be added, dropped or moved. A global gtest environment
 * registers the condition classes before any test runs.
 */
#include "conditions/QVConditions.h"
#include "library/XMLSimpleParse.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Registers the condition classes once, so the registry listing and loading by class id see them
// in every test.
class Registered : public testing::Environment
{
public:
    void SetUp() override { RegisterConditionClasses(); }
};
// gtest takes ownership of the environment. The pointer is kept only so the call runs during
// static initialisation.
const auto *const Env = testing::AddGlobalTestEnvironment(new Registered);

// A tiny tree language: T, F, O(...) OR, X(...) XOR, A(...) AND, N(...) NOT,
// a leading "!" inverts the node.
TBasicCustomCondition *Parse(const char *&s)
{
    // Reads one node from s and leaves s just past it. s is passed by reference, so recursive
    // calls share the read position.
    bool reversed = false;
    if (*s == '!') {
        reversed = true;
        ++s;
    }
    TBasicCustomCondition *c = nullptr;
    // The kind letter is consumed before the switch, so the check below looks at the character
    // after it.
    const char kind = *s++;
    switch (kind) {
    case 'T':
        c = new TConditionTRUE;
        break;
    case 'F':
        c = new TConditionFALSE;
        break;
    case 'O':
        c = new TConditionOR;
        break;
    case 'X':
        c = new TConditionXOR;
        break;
    case 'A':
        c = new TConditionAND;
        break;
    case 'N':
        c = new TConditionNOT;
        break;
    }
    // Children follow in parentheses until ')'. A container appends each child; any other node is
    // treated as a NOT and takes the child through SetChild.
    if (*s == '(') {
        ++s;
        while (*s != ')') {
            TBasicCustomCondition *child = Parse(s);
            if (auto *container = dynamic_cast<TCustomContainerCondition *>(c))
                container->Conditions.Add(child);
            else
                static_cast<TConditionNOT *>(c)->SetChild(child);
        }
        ++s;
    }
    // Inversion is set after the children are attached.
    c->SetReversed(reversed);
    return c;
}

bool Eval(const char *text)
{
    // Each top-level node in the text becomes a child of the root. Check with no environment
    // evaluates the whole tree.
    TConditionRoot root;
    while (*text)
        root.Conditions.Add(Parse(text));
    return root.Check(nullptr);
}

// The saved markup of a tree, one element per line.
QString Saved(TConditionRoot &root)
{
    // Writes the tree into a fresh document and returns its text, so two trees can be compared by
    // their markup.
    TXMLDoc doc;
    root.SaveToXML(doc);
    return doc.AsText();
}

} // namespace

TEST(QVConditions, EvaluationTable)
{
    // Empty containers give their operation's identity: OR and XOR false, AND true. A NOT without
    // a child gives false. '!X(TT)' is true because XOR of two trues is false and is then
    // inverted. 'X(FTF)' has one true, so it is true.
    const struct
    {
        const char *Tree;
        bool Result;
    } cases[] = {
        { "", true }, // an empty root lets everything pass
        { "O", false }, { "A", true }, { "X", false }, { "!O(FF)", true }, { "X(TT)", false }, { "!X(TT)", true },
        { "X(FTF)", true }, { "O(FT)", true }, { "A(TF)", false }, { "N", false }, { "!N", true }, { "N(T)", false },
        { "N(!T)", true }, { "A(!F!F)", true }, { "TF", false }, // the root is an AND
    };
    for (const auto &c : cases)
        EXPECT_EQ(Eval(c.Tree), c.Result) << c.Tree;
}

TEST(QVConditions, EveryChildIsCheckedWithoutShortCut)
{
    // A leaf that counts its checks: OR must not stop at the first true child.
    static int checks = 0;
    // checks is static so that this local struct's override can reach it.
    struct TCounting : TConditionTRUE
    {
        bool Evaluate(TCustomConditionEnvironment *) override { return ++checks, true; }
    };
    for (const char *kind : { "O", "A", "X" }) {
        checks = 0;
        const char *s = kind;
        // Parse with a bare letter yields an empty container of that kind, owned here by
        // unique_ptr.
        std::unique_ptr<TBasicCustomCondition> c(Parse(s));
        auto *container = static_cast<TCustomContainerCondition *>(c.get());
        container->Conditions.Add(new TCounting);
        container->Conditions.Add(new TCounting);
        container->Conditions.Add(new TCounting);
        c->Check(nullptr);
        // Three calls mean every child was evaluated, even for OR after its first true child.
        EXPECT_EQ(checks, 3) << kind;
    }
}

TEST(QVConditions, SerialsGrowAndChangesReachTheRoot)
{
    TConditionRoot root;
    auto *orNode = new TConditionOR;
    auto *leaf = new TConditionTRUE;
    // Serials come from one growing counter. The leaf made right after orNode has the next number,
    // and both are above the root's.
    EXPECT_EQ(orNode->Serial() + 1, leaf->Serial());
    EXPECT_GT(orNode->Serial(), root.Serial());
    root.Conditions.Add(orNode);
    orNode->Conditions.Add(leaf);

    int rootChanges = 0;
    int leafChanges = 0;
    // The address of key serves as the listener's owner and routine id for both listeners.
    static int key;
    // Counts only notices whose sender is the root itself.
    root.OnStructureChange.AddListener(
        &key, 0, { TRoutineId::OfKey(&key), [&](TBasicCustomCondition *sender) { rootChanges += sender == &root; } });
    leaf->OnChange.AddListener(&key, 0, { TRoutineId::OfKey(&key), [&](TBasicCustomCondition *) { ++leafChanges; } });
    // Inverting the leaf fires its own OnChange once. It also reaches the root's OnStructureChange
    // as one notice sent by the root.
    leaf->SetReversed(true);
    EXPECT_EQ(leafChanges, 1);
    EXPECT_EQ(rootChanges, 1);
    // Clearing a nested container's list is a structure change that also reaches the root.
    orNode->Conditions.Clear();
    EXPECT_EQ(rootChanges, 2);
}

TEST(QVConditions, RootRefusesInversion)
{
    TConditionRoot root;
    // Setting false on the root is accepted. Only true is refused, with EConditionsError, and the
    // flag is still false afterwards.
    root.SetReversed(false);
    try {
        root.SetReversed(true);
        FAIL();
    } catch (const EConditionsError &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("Условие корневого элемента не может быть инвертировано (reversed). Используйте вложенный "
                           "контейнер."));
    }
    EXPECT_FALSE(root.Reversed());
}

TEST(QVConditions, RegistryOrderCaptionsAndAllowedClasses)
{
    QStringList ids;
    // Records keep registration order and their ids are lower case. Lookup by id ignores case, so
    // 'XOR' finds the xor class.
    for (const TClassRec &rec : ConditionClasses().ClassRecs())
        ids << rec.Id;
    EXPECT_EQ(ids.join(u','), QStringLiteral("root,or,xor,and,true,false,not"));
    EXPECT_EQ(ConditionClasses().FindClassById(u"XOR"), &TConditionXOR::StaticClass());
    EXPECT_EQ(TConditionAND::StaticClass().Caption(), QStringLiteral("AND: все условия"));
    EXPECT_EQ(TConditionOR::StaticClass().CategoryCaption(), QStringLiteral("Группа условий"));
    EXPECT_EQ(TConditionTRUE::StaticClass().CategoryCaption(), QStringLiteral("Константы"));
    // A class without a caption of its own shows its class name.
    EXPECT_EQ(TCustomCondition::StaticClass().Caption(), QStringLiteral("TCustomCondition"));

    // The same class again is accepted; another class under a taken id is not.
    RegisterConditionClass(TConditionOR::StaticClass(), QStringLiteral("OR"));
    try {
        // An id held by another class is refused even in different case ('Or' against 'or').
        // Registering the same class again, as just above, is accepted.
        RegisterConditionClass(TConditionAND::StaticClass(), QStringLiteral("Or"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("ClassesList.Add: попытка переопределить идентификатор Or, уже занятый TConditionOR"));
    }

    TConditionRoot root;
    // IsAllowed is not a plain subclass test: the root class is refused here although it derives
    // from AND.
    EXPECT_TRUE(root.IsAllowed(TConditionXOR::StaticClass()));
    EXPECT_TRUE(root.IsAllowed(TConditionFALSE::StaticClass()));
    EXPECT_FALSE(root.IsAllowed(TConditionNOT::StaticClass()));
    EXPECT_FALSE(root.IsAllowed(TConditionRoot::StaticClass())); // though it derives from AND
    root.AllowClass(TConditionRoot::StaticClass());
    EXPECT_EQ(root.AllowedClasses.size(), 5u);
}

TEST(QVConditions, ExampleTreeSavedAndReloaded)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("tree.xml"));
    TConditionRoot root;
    // Two top-level nodes: an inverted OR of TRUE and FALSE, and a NOT over an inverted TRUE.
    const char *s = "!O(TF)";
    root.Conditions.Add(Parse(s));
    s = "N(!T)";
    root.Conditions.Add(Parse(s));
    root.SaveToFile(file);

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith("\xEF\xBB\xBF"));

    TConditionRoot loaded;
    loaded.LoadFromFile(file);
    // The reloaded tree saves to the same markup as the original. A reversed node carries
    // reversed="true", and NOT writes its child directly, without an elements wrapper.
    EXPECT_EQ(Saved(loaded), Saved(root));
    const QString text = Saved(loaded);
    EXPECT_TRUE(text.contains(QStringLiteral("<or reversed=\"true\">"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("<not>"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("<not><elements>"))) << qPrintable(text);

    // Loading appends; a file replaces through LoadFromFile, which clears first.
    TXMLDoc doc;
    root.SaveToXML(doc);
    // LoadFromXML keeps the children already there, so the two saved nodes join the two loaded
    // ones, giving 4.
    loaded.LoadFromXML(doc);
    EXPECT_EQ(loaded.Conditions.Count(), 4);
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Conditions.Count(), 2);
    // A file that does not exist leaves the tree empty rather than raising.
    loaded.LoadFromFile(dir.file(QStringLiteral("missing.xml")));
    EXPECT_TRUE(loaded.IsEmpty());

    // A save that cannot be written raises and leaves nothing behind.
    EXPECT_THROW(root.SaveToFile(dir.file(QStringLiteral("no/such/folder/tree.xml"))), EFCreateError);
}

TEST(QVConditions, LoadingFromMarkup)
{
    // Each row loads markup into a fresh root. An empty Error means the load succeeds and Check
    // must equal Result; otherwise the message must match. Element names match regardless of case
    // (OR, And, TRUE). An unknown name, a reversed root and a NOT with two children are refused.
    // reversed="1" counts as true, so an inverted NOT(FALSE) gives false.
    const struct
    {
        const char *Markup;
        const char *Error; // empty: loads, and Result is the root's Check
        bool Result;
    } cases[] = {
        { "<root><elements><OR><items><TRUE/></items></OR><And/></elements></root>", "", true },
        { "<root><elements><nand/></elements></root>", "Не найден класс для nand", false },
        { "<root reversed=\"true\"/>",
            "Условие корневого элемента не может быть инвертировано (reversed). Используйте вложенный контейнер.",
            false },
        { "<root><elements><not><true/><false/></not></elements></root>", "TConditionNOT содержит несколько нод",
            false },
        { "<root><elements><not reversed=\"1\"><false/></not></elements></root>", "", false },
    };
    for (const auto &c : cases) {
        TXMLDoc doc;
        doc.LoadFromString(QString::fromUtf8(c.Markup));
        TConditionRoot root;
        try {
            root.LoadFromXML(doc);
            // Reached only when loading did not throw, so a row that expects an error fails here.
            EXPECT_STREQ(c.Error, "") << c.Markup;
            EXPECT_EQ(root.Check(nullptr), c.Result) << c.Markup;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Error)) << c.Markup;
        }
    }
}

TEST(QVConditions, ReversedFalseIsNotWrittenBackButAnExistingAttributeFollows)
{
    TXMLDoc doc;
    // A reversed="false" attribute that is read in is not written out again.
    doc.LoadFromString(u"<root><elements><or reversed=\"false\"/></elements></root>");
    TConditionRoot root;
    root.LoadFromXML(doc);
    EXPECT_FALSE(Saved(root).contains(u"reversed"));

    TXMLDoc node;
    // An element that already holds reversed="true" has it overwritten with false when a plain AND
    // saves into it.
    node.SetAttribute(QStringLiteral("reversed"), QStringLiteral("true"));
    TConditionAND andNode;
    andNode.SaveToXML(node);
    EXPECT_EQ(node.GetAttribute(u"reversed"), QStringLiteral("false"));
}

TEST(QVConditions, DeeplyNestedFileIsRefusedWithoutOverflow)
{
    QString markup = QStringLiteral("<root><elements>");
    // Far deeper than MaxConditionDepth, with no closing tags. The load must end in
    // EConditionsError with the depth message, not a stack overflow.
    const int depth = 100000;
    for (int i = 0; i < depth; ++i)
        markup += QStringLiteral("<not>");
    TXMLDoc doc;
    doc.LoadFromString(markup);
    TConditionRoot root;
    try {
        root.LoadFromXML(doc);
        FAIL();
    } catch (const EConditionsError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Условия вложены слишком глубоко")))
            << qPrintable(e.Message());
    }
    // Nothing half-built is added.
    EXPECT_EQ(root.Conditions.Count(), 0);

    // A tree at the limit still loads.
    QString fits = QStringLiteral("<root><elements>");
    // Exactly MaxConditionDepth nested NOT elements load into the same root, emptied by the
    // refused load, as one top-level child.
    for (int i = 0; i < MaxConditionDepth; ++i)
        fits += QStringLiteral("<not>");
    doc.LoadFromString(fits);
    root.LoadFromXML(doc);
    EXPECT_EQ(root.Conditions.Count(), 1);
}

TEST(QVConditions, EditingRules)
{
    TConditionRoot root;
    // An OR that holds a TRUE leaf and an AND with one FALSE child.
    const char *s = "O(TA(F))";
    auto *orNode = static_cast<TConditionOR *>(Parse(s));
    root.Conditions.Add(orNode);
    auto *leaf = orNode->Conditions.Items(0);
    auto *andNode = static_cast<TConditionAND *>(orNode->Conditions.Items(1));
    auto *inner = andNode->Conditions.Items(0);

    // Picks the container a new node goes into. With nothing selected it is the root; a selected
    // container is used itself; a selected leaf gives its parent.
    EXPECT_EQ(AddDestination(nullptr, &root), &root);
    EXPECT_EQ(AddDestination(orNode, &root), orNode);
    EXPECT_EQ(AddDestination(leaf, &root), orNode);

    using P = TDropPlace;
    // Null when the target is the dragged node itself or lies inside it. Above and Below a node
    // give that node's parent. OnNode over a leaf gives the leaf's parent. An empty area gives the
    // root.
    EXPECT_EQ(DropDestination(orNode, leaf, P::OnNode, &root), nullptr); // into itself
    EXPECT_EQ(DropDestination(orNode, andNode, P::OnNode, &root), nullptr); // below itself
    EXPECT_EQ(DropDestination(orNode, orNode, P::Above, &root), &root);
    EXPECT_EQ(DropDestination(leaf, inner, P::OnNode, &root), andNode);
    EXPECT_EQ(DropDestination(leaf, andNode, P::Below, &root), orNode);
    EXPECT_EQ(DropDestination(leaf, nullptr, P::Empty, &root), &root);

    // Appends the leaf at the end of andNode, sets its Parent and takes it out of orNode.
    MoveCondition(leaf, andNode);
    EXPECT_EQ(andNode->Conditions.Items(1), leaf);
    EXPECT_EQ(leaf->Parent(), andNode);
    EXPECT_EQ(orNode->Conditions.Count(), 1);
    // Searches the whole tree from the root. Once Clear removes inner, its serial is no longer
    // found.
    EXPECT_EQ(FindBySerial(&root, inner->Serial()), inner);
    const uint32_t gone = inner->Serial();
    andNode->Conditions.Clear();
    EXPECT_EQ(FindBySerial(&root, gone), nullptr);
}
