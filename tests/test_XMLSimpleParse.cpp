#include "app/FileTools.h"
#include "library/XMLSimpleParse.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

// Readable failure output.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The tree in one line: name:kind{key=value,...}'text'[children]; kinds are
// U(nknown), E(lement), T(ext), D (CDATA) and C(omment).
QString Dump(const TXMLDoc *node)
{
    static const char kinds[] = "UETDC";
    QString out = node->Name + u':' + QChar::fromLatin1(node->Kind < 5 ? kinds[node->Kind] : '?');
    if (node->Attributes.Count() > 0) {
        QStringList pairs;
        for (const TKeyValue &kv : node->Attributes)
            pairs << kv.Key + u'=' + kv.Value;
        out += u'{' + pairs.join(u',') + u'}';
    }
    if (!node->Text.isEmpty())
        out += u'\'' + node->Text + u'\'';
    if (node->ChildCount() > 0) {
        QStringList children;
        for (const TXMLDoc *child : node->Children)
            children << Dump(child);
        out += u'[' + children.join(u',') + u']';
    }
    return out;
}

QString Parse(const QString &text)
{
    TXMLDoc doc;
    doc.LoadFromString(text);
    return Dump(&doc);
}

// Parent links of a loaded tree point at the node that holds them.
bool ParentsConsistent(const TXMLDoc *node)
{
    for (const TXMLDoc *child : node->Children) {
        if (child->Parent != node || !ParentsConsistent(child))
            return false;
    }
    return true;
}

} // namespace

TEST(XMLSimpleParse, ParsingRulesGiveTheseTrees)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *tree;
    };
    const Case cases[] = {
        { u"", u":E" },
        { u"<?xml version=\"1.0\"?>\n<a/>", u"a:E" },
        { u"<Root Name=\"X\"/>", u"root:E{name=X}" },
        { u"<a x='1'/>", u"a:E{'1'=}" }, // single quotes: no x, the value is a token
        { u"<a a=5/>", u"a:E{5=}" }, // unquoted value: attribute "5", no "a"
        { u"<a k v=\"1\" k=\"2\"/>", u"a:E{k=2,v=1}" }, // a repeated key keeps its place
        { u"<a x=\"1\"\r\n  y=\"2\"/>", u"a:E{x=1,\r\n=,y=2}" }, // line breaks are no separators
        { u"<a\tx\t=\t\"1\"/>", u"a:E{x=1}" },
        { u"<a x=\"1>2\" y=\"<b>\"/>", u"a:E{x=1>2,y=<b>}" },
        { u"<a x=\"&lt;&amp;lt;&QUOT;\"/>", u"a:E{x=<&lt;\"}" },
        { u"<a x=\"1/>", u"a:E" }, // unclosed quote runs to the end and is dropped
        { u"<x=\"1\"/>", u":E{x=1}" }, // a tag that starts with an attribute
        { u"<a><b></a></b>", u"a:E[b:E]" },
        { u"<a><b>x</zzz></a>", u"a:E[b:T'x']" }, // end tag names are not read
        { u"<a>x<b/>y</a>", u"a:E'y'[b:E]" },
        { u"<name>Foo &amp; Bar</name>", u"name:T'Foo & Bar'" },
        { u"<p x=\"1\"/>", u"p:E{x=1}" },
        { u"<p x=\"1\"></p>", u"p:E{x=1}" },
        { u"<p x=\"1\"> </p>", u"p:T{x=1}" },
        { u"<a>\n\t<b/>\n</a>", u"a:E[b:E]" },
        { u"<a> \u00A0x\u00A0 </a>", u"a:T'\u00A0x\u00A0'" }, // trimming stops at U+0020
        { u"<a><!-- c <b> --><![CDATA[<x>&amp;]]></a>", u"a:E[:C' c <b> ',:D'<x>&amp;']" },
        { u"<a><![cdata[x]]></a>", u"a:E[:D'x']" },
        { u"<a><!-- open <b/>", u"a:E[:C' open <b/>']" }, // an open comment swallows the rest
        { u"<?xml?><!-- dropped --><a/>", u"a:E" },
        { u"<a/><!-- kept -->", u":E[a:E,:C' kept ']" },
        { u"<!DOCTYPE a><a>t</a>", u"a:T't'" },
        { u"<a><?pi?>\"q>r\" s</a>", u"a:T'\"q>r\" s'" }, // element mode: quoted ">" passed over
        { u"<a>t \"q>r\" s</a>", u"a:T'r\" s'" }, // text mode: quotes mean nothing
        // With an odd number of quotes back to every ">", the text runs from the start.
        { u"<r><b x=\"1\"><?\"</b></r>", u"r:E[b:T{x=1}'<r><b x=\"1\"><?\"']" },
        { u"hello</x><a/>", u":T'hello'" }, // the root's own end tag ends the parse
        { u"<a>x<", u"a:T" }, // fewer than two characters after "<"
        { u"<a>x<Я", u"a:T" },
        { u"<a>x<Яb", u"a:T[яb:E]" },
        { u"<a>\u00A0<b/></a>", u"a:E[b:E]" }, // U+00A0 is a blank
        { u"<a><b", u"a:E" },
        { u"<a><b/", u"a:E[b:E]" }, // the end of the text serves as ">"
        { u"<a b=\">\"", u"a:E{b=>}" },
        { u"<a></>", u"a:E" },
        { u"<>x</>", u":T'x'" },
        { u"<a/><b/>", u":E[a:E,b:E]" },
        { u"<ÄБВ ЖЁ=\"Я\"/>", u"äбв:E{жё=Я}" },
        { u"<a &amp;b/>", u"a:E{&amp;b=}" }, // attribute names are not decoded
        { u"<A&AMP;B/>", u"a&b:E" },
        { u"<a>&#65;&unknown;</a>", u"a:T'&#65;&unknown;'" },
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Parse(text), QString::fromUtf16(c.tree)) << text.toStdString();
        // UTF-8 files are parsed from their bytes: the same rules, the same tree.
        TXMLDoc fromBytes;
        fromBytes.LoadFromBytes("\xEF\xBB\xBF" + text.toUtf8());
        EXPECT_EQ(Dump(&fromBytes), QString::fromUtf16(c.tree)) << text.toStdString();
    }
}

TEST(XMLSimpleParse, Utf8BytesGiveTheTreeOfTheDecodedText)
{
    // Broken sequences, marks inside the text and non-ASCII blanks: parsing the
    // bytes must match parsing the decoded text.
    const QByteArray inputs[] = {
        "\xEF\xBB\xBF<a x=\"\xE2\x82\"><\xEF\xBB\xBF"
        "b/>\xC3</a>",
        "\xEF\xBB\xBF\xEF\xBB\xBF<a/>",
        "\xEF\xBB\xBF<a>\xC2\xA0<b \xF0\x9F\x98\x80=\"\xED\xA0\x80\"/>\xC2</a>",
        "\xEF\xBB\xBF<a>x<\xD0",
        "\xEF\xBB\xBF<a>x<\xD0\xAF",
    };
    for (const QByteArray &bytes : inputs) {
        TXMLDoc fromBytes;
        fromBytes.LoadFromBytes(bytes);
        ASSERT_EQ(fromBytes.Encoder, TUTF8Encoder::Class());
        TXMLDoc fromText;
        fromText.LoadFromString(TUTF8Encoder::Class()->Decode(bytes));
        EXPECT_EQ(Dump(&fromBytes), Dump(&fromText)) << bytes.toHex().constData();
    }
}

// The tree of UTF-8 text parsed from its bytes, checked against the tree of
// the decoded text.
QString ParseBothWays(const QByteArray &text)
{
    const QByteArray bytes = "\xEF\xBB\xBF" + text;
    TXMLDoc fromBytes;
    fromBytes.LoadFromBytes(bytes);
    TXMLDoc fromText;
    fromText.LoadFromString(TUTF8Encoder::Class()->Decode(bytes));
    EXPECT_EQ(Dump(&fromBytes), Dump(&fromText)) << bytes.toHex().constData();
    return Dump(&fromBytes);
}

TEST(XMLSimpleParse, RunsOfEveryLengthAcrossVectorBlocks)
{
    // Names, values, blank runs and tags are scanned in blocks of 16 and 64:
    // every length around and across those sizes must read the same.
    for (int k = 0; k <= 70; ++k) {
        SCOPED_TRACE(k);
        const QByteArray run(k, 'v');
        const QString wide(k, u'v');
        // A quoted ">" at every offset within a tag.
        EXPECT_EQ(ParseBothWays("<a x=\"" + run + ">\" y=\"1\"/>"), QStringLiteral("a:E{x=") + wide + QStringLiteral(">,y=1}"));
        // Blank runs between tags.
        const QByteArray blanks = QByteArray(" \r\n\t").repeated(k / 4 + 1).left(k);
        EXPECT_EQ(ParseBothWays("<a>" + blanks + "<b/>" + blanks + "</a>"), QStringLiteral("a:E[b:E]"));
        // A two-byte blank (U+00A0) at every offset of a run.
        EXPECT_EQ(ParseBothWays("<a>" + QByteArray(k, ' ') + "\xC2\xA0\t<b/></a>"), QStringLiteral("a:E[b:E]"));
        if (k == 0)
            continue;
        // Names of every length, element and attribute (the cache keeps up to 32).
        const QByteArray name = QByteArray("N").repeated(k);
        EXPECT_EQ(ParseBothWays("<" + name + " " + name + "=\"1\"/>"),
            QString(k, u'n') + QStringLiteral(":E{") + QString(k, u'n') + QStringLiteral("=1}"));
        // A reference, a two-byte and a three-byte character at every offset.
        EXPECT_EQ(ParseBothWays("<a x=\"" + run + "&amp;\xD1\x8F\xE2\x82\xAC" + run + "\"/>"),
            QStringLiteral("a:E{x=") + wide + QStringLiteral("&я€") + wide + QStringLiteral("}"));
    }
    // The end of the text within a vector block's reach: every prefix.
    const QByteArray whole = "<list>\r\n\t<item name=\"Светодиод &amp; линза\" value=\"1234567890123456789\"/>"
                             "\r\n\t<item NAME=\"x\">text &lt;here&gt;</item>\r\n</list>";
    for (qsizetype n = 0; n <= whole.size(); ++n)
        ParseBothWays(whole.left(n));
}

TEST(XMLSimpleParse, LoadedStringsOutliveTheirTreeAndDetachOnChange)
{
    QString first;
    QString second;
    QString text;
    {
        TXMLDoc doc;
        doc.LoadFromBytes("<r a=\"first\" b=\"second\"><s a=\"third\"/>some text</r>");
        first = doc.GetAttribute(u"a");
        second = doc.GetAttribute(u"b");
        text = doc.Text;
        // Every loaded string ends with a zero, as Qt's strings do.
        EXPECT_EQ(first.utf16()[first.size()], 0);
        EXPECT_EQ(text.utf16()[text.size()], 0);

        // Names are shared between nodes and loads: renaming one node leaves
        // the others alone.
        doc.Child(0)->Name += u"-renamed";
        TXMLDoc again;
        again.LoadFromBytes("<t><s a=\"x\"/><r a=\"y\"/></t>");
        EXPECT_EQ(Dump(&again), QStringLiteral("t:E[s:E{a=x},r:E{a=y}]"));
        EXPECT_EQ(doc.Child(0)->Name, QStringLiteral("s-renamed"));
    }
    // The tree is gone; its strings live on and change independently.
    first += u" and more, long enough to need more room than the string had";
    EXPECT_EQ(first, QStringLiteral("first and more, long enough to need more room than the string had"));
    EXPECT_EQ(second, QStringLiteral("second"));
    EXPECT_EQ(text, QStringLiteral("some text"));
    text.clear();
    // The last string of its block may grow within it.
    second.append(QString(100, u'x'));
    EXPECT_EQ(second, QStringLiteral("second") + QString(100, u'x'));
}

TEST(XMLSimpleParse, AttributeSetsOfEverySizeAcrossMemoryBlocks)
{
    // Sets of 1 to 40 attributes, repeated until the load has used many
    // blocks of node memory, so that some set is being read when its block
    // fills up; the large ones also pass the size where lookups switch to a
    // hash. A repeated name keeps its first place and takes the last value.
    QByteArray text = "<r>";
    const int tags = 3000;
    for (int t = 0; t < tags; ++t) {
        const int count = 1 + t % 40;
        text += "<e";
        for (int k = 0; k < count; ++k)
            text += " a" + QByteArray::number(k) + "=\"" + QByteArray::number(t * 100 + k) + "\"";
        text += " A0=\"last\"/>";
    }
    text += "</r>";
    TXMLDoc doc;
    doc.LoadFromBytes(text);
    ASSERT_EQ(doc.ChildCount(), tags);
    for (int t = 0; t < tags; ++t) {
        const TSimpleDictionary &attributes = doc.Child(t)->Attributes;
        const int count = 1 + t % 40;
        ASSERT_EQ(attributes.Count(), count) << t;
        EXPECT_EQ(attributes.ValueAt(0), QStringLiteral("last")) << t;
        for (int k = 1; k < count; ++k) {
            ASSERT_EQ(attributes.KeyAt(k), QStringLiteral("a%1").arg(k)) << t;
            ASSERT_EQ(attributes.ValueAt(k), QString::number(t * 100 + k)) << t;
        }
    }

    // A loaded list of exactly its size grows when a builder appends.
    TXMLDoc *added = doc.AddElement(QStringLiteral("more"));
    ASSERT_EQ(doc.ChildCount(), tags + 1);
    EXPECT_EQ(doc.Child(tags), added);
    EXPECT_EQ(doc.Child(0)->GetAttribute(u"a0"), QStringLiteral("last"));
}

TEST(XMLSimpleParse, AttributesUnlikeThoseOfTheSameElementBefore)
{
    // Elements of one name are read expecting the attribute names the previous
    // one had; every way of differing from that must read as if nothing had
    // been expected. Names of 16 and 32 bytes are the limits of what is
    // expected in UTF-16 and UTF-8.
    const struct
    {
        QByteArray Elements;
        const char16_t *Tree;
    } cases[] = {
        { R"(<e a="1" b="2"/><e b="3" a="4"/><e a="5" b="6"/>)", u"r:E[e:E{a=1,b=2},e:E{b=3,a=4},e:E{a=5,b=6}]" },
        { R"(<e a="1"/><e a="2" b="3" c="4"/><e a="5" b="6"/><e a="7"/>)",
            u"r:E[e:E{a=1},e:E{a=2,b=3,c=4},e:E{a=5,b=6},e:E{a=7}]" },
        // The same length, differing in the first, the ninth and the last byte.
        { R"(<e ab="1"/><e cb="2"/><e abcdefghij="3"/><e abcdefghkj="4"/>)",
            u"r:E[e:E{ab=1},e:E{cb=2},e:E{abcdefghij=3},e:E{abcdefghkj=4}]" },
        { R"(<e abcdefgh="1"/><e abcdefgi="2"/><e abcdefghijklmnop="3"/><e abcdefghijklmnoq="4"/>)",
            u"r:E[e:E{abcdefgh=1},e:E{abcdefgi=2},e:E{abcdefghijklmnop=3},e:E{abcdefghijklmnoq=4}]" },
        { R"(<e abcdefghijklmnopqrstuvwxyz012345="1"/><e abcdefghijklmnopqrstuvwxyz012346="2"/>)"
          R"(<e abcdefghijklmnopQrstuvwxyz012345="3"/><e abcdefghijklmnopqrstuvwxyz0123456="4"/>)"
          R"(<e abcdefghijklmnopqrstuvwxyz0123456="5"/><e abcdefghijklmnopqrstuvwxyz01234="6"/>)",
            u"r:E[e:E{abcdefghijklmnopqrstuvwxyz012345=1},e:E{abcdefghijklmnopqrstuvwxyz012346=2},"
            u"e:E{abcdefghijklmnopqrstuvwxyz012345=3},e:E{abcdefghijklmnopqrstuvwxyz0123456=4},"
            u"e:E{abcdefghijklmnopqrstuvwxyz0123456=5},e:E{abcdefghijklmnopqrstuvwxyz01234=6}]" },
        // Longer than what is expected, and a prefix of it.
        { R"(<e a="1"/><e ab="2"/><e abcdefghijklmnopq="3"/><e abcdefghijklmnopq="4"/><e a="5"/>)",
            u"r:E[e:E{a=1},e:E{ab=2},e:E{abcdefghijklmnopq=3},e:E{abcdefghijklmnopq=4},e:E{a=5}]" },
        // Other letter case: the same key, so repeats merge.
        { R"(<e a="1" b="2"/><e A="3" B="4" a="5"/><e a="6" b="7" B="8"/>)",
            u"r:E[e:E{a=1,b=2},e:E{a=5,b=4},e:E{a=6,b=8}]" },
        { "<e \xD1\x8F=\"1\"/><e \xD0\xAF=\"2\" \xD1\x8F=\"3\"/>", u"r:E[e:E{я=1},e:E{я=3}]" },
        // Repeats of an expected name, in and out of its place.
        { R"(<e a="1" b="2"/><e a="3" a="4" b="5"/><e a="6" b="7" a="8"/>)",
            u"r:E[e:E{a=1,b=2},e:E{a=4,b=5},e:E{a=8,b=7}]" },
        // Values that store nothing (their text is read as a name), no value,
        // blanks before "=", the tag's end.
        { R"(<e a="1" b="2"/><e a='x' b="3"/><e a=y b="4"/><e a b="5"/><e a ="6" b = "7"/><e a=/><e a/>)",
            u"r:E[e:E{a=1,b=2},e:E{'x'=,b=3},e:E{y=,b=4},e:E{a=,b=5},e:E{a=6,b=7},e:E,e:E{a=}]" },
        { R"(<e a="1"/><e a="2)", u"r:E[e:E{a=1},e:E]" },
        // More names than are expected at most, and elements of other names between.
        { R"(<e a1="1" a2="2" a3="3" a4="4" a5="5" a6="6" a7="7" a8="8" a9="9" a10="10"/><f a1="x"/>)"
          R"(<e a1="1" a2="2" a3="3" a4="4" a5="5" a6="6" a7="7" a8="8" a9="9" a10="10" a1="0"/>)",
            u"r:E[e:E{a1=1,a2=2,a3=3,a4=4,a5=5,a6=6,a7=7,a8=8,a9=9,a10=10},f:E{a1=x},"
            u"e:E{a1=0,a2=2,a3=3,a4=4,a5=5,a6=6,a7=7,a8=8,a9=9,a10=10}]" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseBothWays("<r>" + c.Elements + "</r>"), QString::fromUtf16(c.Tree)) << c.Elements.constData();
}

TEST(XMLSimpleParse, AnyVocabularyOfNamesReadsAlike)
{
    // Thousands of distinct names, more than a load keeps in its table; names
    // of up to 16 bytes and longer, differing only in their last byte, and
    // longer than any name kept. Each is read twice, so that the second time
    // finds what the first one left.
    QByteArray text = "<r>";
    QStringList expected;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 6000; ++i) {
            const QByteArray stem = i % 3 == 0 ? "n" : i % 3 == 1 ? "name-of-twenty-bytes" : QByteArray(70, 'x');
            const QByteArray name = stem + QByteArray::number(i);
            text += "<" + name + " " + name + "=\"" + QByteArray::number(i) + "\" A" + name + "=\"v\"/>";
            if (pass == 0)
                expected << QString::fromLatin1(name);
        }
    }
    text += "</r>";
    for (const bool fromString : { false, true }) {
        TXMLDoc doc;
        if (fromString)
            doc.LoadFromString(QString::fromLatin1(text));
        else
            doc.LoadFromBytes(text);
        ASSERT_EQ(doc.ChildCount(), 2 * expected.size());
        for (int k = 0; k < doc.ChildCount(); ++k) {
            const TXMLDoc *e = doc.Child(k);
            const QString &name = expected[k % expected.size()];
            ASSERT_EQ(e->Name, name) << k;
            ASSERT_EQ(e->Attributes.Count(), 2) << k;
            ASSERT_EQ(e->Attributes.KeyAt(0), name) << k;
            ASSERT_EQ(e->Attributes.KeyAt(1), u'a' + name) << k;
            ASSERT_EQ(e->Attributes.ValueAt(0), QString::number(k % expected.size())) << k;
        }
    }
}

TEST(XMLSimpleParse, ReleasingATreeKeepsWhatLeftIt)
{
    // A loaded tree is released in bulk; what was copied or moved out of it,
    // and what a builder changed in it, must come out right all the same.
    auto doc = std::make_unique<TXMLDoc>();
    QByteArray text = "<r>";
    for (int i = 0; i < 3000; ++i)
        text += "<e a=\"value " + QByteArray::number(i) + "\"><f b=\"x\">text " + QByteArray::number(i) + "</f></e>";
    // A name longer than any kept for the process, and a value too long to
    // share a block with others.
    const QByteArray longName(70, 'n');
    const QByteArray longValue(20000, 'v');
    text += "<g " + longName + "=\"" + longValue + "\" a=\"short\"/></r>";
    doc->LoadFromBytes(text);
    ASSERT_EQ(doc->ChildCount(), 3001);
    const QString copied = doc->Child(1500)->GetAttribute(u"a");
    const QString copiedKey = doc->Child(3000)->Attributes.KeyAt(0);
    const QString copiedLong = doc->Child(3000)->Attributes.ValueAt(0);
    const QString copiedText = doc->Child(2999)->Child(0)->Text;
    TXMLDocList moved;
    moved.Add(doc->Child(10)->Child(0)); // moved to another owner
    doc->Child(10)->Children.Clear();
    doc->Child(20)->Text = QStringLiteral("changed");
    doc->Child(21)->SetAttribute(QStringLiteral("new"), QStringLiteral("added"));
    doc->Child(22)->AddElement(QStringLiteral("built"))->SetAttribute(QStringLiteral("c"), QStringLiteral("y"));
    // A loaded value replaced, in a set whose other strings stay readable.
    doc->Child(3000)->SetAttribute(QStringLiteral("A"), QStringLiteral("replaced"));
    EXPECT_EQ(doc->Child(3000)->GetAttribute(u"a"), QStringLiteral("replaced"));
    EXPECT_EQ(doc->Child(3000)->GetAttribute(QString::fromLatin1(longName)), QString::fromLatin1(longValue));
    EXPECT_EQ(doc->Child(23)->GetAttribute(u"a"), QStringLiteral("value 23"));
    delete doc->Child(24)->Child(0); // destroyed alone
    doc->Child(24)->Children.Clear();
    doc.reset();
    EXPECT_EQ(copiedKey, QString::fromLatin1(longName));
    EXPECT_EQ(copiedLong, QString::fromLatin1(longValue));
    EXPECT_EQ(copied, QStringLiteral("value 1500"));
    EXPECT_EQ(copiedText, QStringLiteral("text 2999"));
    ASSERT_EQ(moved.Count(), 1);
    EXPECT_EQ(moved[0]->Text, QStringLiteral("text 10"));
    EXPECT_EQ(moved[0]->GetAttribute(u"b"), QStringLiteral("x"));
}

TEST(XMLSimpleParse, HoistingMovesTheOnlyNodeIntoTheRoot)
{
    TXMLDoc doc;
    doc.LoadFromString(u"<?xml version=\"1.0\"?><lib v=\"1\"><leds><led/></leds><groups/></lib>");
    EXPECT_EQ(doc.Name, QStringLiteral("lib"));
    EXPECT_EQ(doc.Parent, nullptr);
    EXPECT_EQ(doc.GetAttribute(u"V"), QStringLiteral("1"));
    ASSERT_EQ(doc.ChildCount(), 2);
    EXPECT_TRUE(ParentsConsistent(&doc));
    EXPECT_TRUE(doc.Child(0)->IsNamed(u"LEDS"));
    EXPECT_FALSE(doc.Child(0)->IsNamed(u"led"));
}

TEST(XMLSimpleParse, NamesAndLookupsIgnoreCase)
{
    TXMLDoc doc;
    doc.LoadFromString(u"<Root Name=\"X\" Цвет=\"Синий\"/>");
    EXPECT_TRUE(doc.IsNamed(u"ROOT"));
    for (const char16_t *key : { u"Name", u"name", u"NAME" })
        EXPECT_EQ(doc.GetAttribute(key), QStringLiteral("X"));
    EXPECT_TRUE(doc.HasAttribute(u"ЦВЕТ"));
    EXPECT_EQ(doc.GetAttribute(u"цвеТ"), QStringLiteral("Синий"));
    EXPECT_FALSE(doc.HasAttribute(u"colour"));
    EXPECT_EQ(doc.GetAttribute(u"colour"), QString());
    // The value where it is stored, without a copy; null when absent.
    EXPECT_EQ(doc.FindAttribute(u"NAME"), &doc.Attributes.ValueAt(0));
    EXPECT_EQ(doc.FindAttribute(u"цВЕТ"), &doc.Attributes.ValueAt(1));
    EXPECT_EQ(doc.FindAttribute(u"colour"), nullptr);
    // Letters beyond the 16-bit range fold too, also when only the second
    // halves of their pairs differ.
    doc.SetAttribute(QStringLiteral("k\U00010400"), QStringLiteral("Deseret"));
    EXPECT_EQ(doc.GetAttribute(u"K\U00010428"), QStringLiteral("Deseret"));
    EXPECT_FALSE(doc.HasAttribute(u"k\U00010401"));

    TXMLDoc comment;
    comment.Kind = nkComment;
    comment.Name = QStringLiteral("root");
    EXPECT_FALSE(comment.IsNamed(u"root")); // only elements are named
}

TEST(XMLSimpleParse, Dictionary)
{
    TSimpleDictionary d;
    d.SetValue(QStringLiteral("Ключ"), QStringLiteral("1"));
    d.SetValue(QStringLiteral("b"), QStringLiteral("2"));
    d.SetValue(QStringLiteral("КЛЮЧ"), QStringLiteral("3"));
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(d.KeyAt(0), QStringLiteral("Ключ"));
    EXPECT_EQ(d.ValueAt(0), QStringLiteral("3"));
    EXPECT_EQ(d.IndexOfKey(u"B"), 1);
    EXPECT_EQ(d.IndexOfKey(u"c"), -1);
    QString value = QStringLiteral("stale");
    EXPECT_FALSE(d.TryGetValue(u"c", value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(d.TryGetValue(u"ключ", value));
    EXPECT_EQ(value, QStringLiteral("3"));

    // Past a handful of keys the lookups go through a hash; the rules stay.
    for (int i = 0; i < 100; ++i)
        d.SetValue(QStringLiteral("Ключ%1").arg(i), QString::number(i));
    d.SetValue(QStringLiteral("клЮч42"), QStringLiteral("x"));
    EXPECT_EQ(d.Count(), 102);
    EXPECT_EQ(d.IndexOfKey(u"КЛЮЧ42"), 44);
    EXPECT_EQ(d.KeyAt(44), QStringLiteral("Ключ42"));
    EXPECT_EQ(d.ValueAt(44), QStringLiteral("x"));
    EXPECT_TRUE(d.ContainsKey(u"ключ"));
    EXPECT_FALSE(d.ContainsKey(u"ключ100"));
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(d.ContainsKey(u"ключ"));
}

TEST(XMLSimpleParse, EntityEncodingIsExactlyInverted)
{
    EXPECT_EQ(XMLEncode(u"a<b & \"c\" 'd'>"), QStringLiteral("a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;"));
    EXPECT_EQ(XMLEncode(u"&lt;"), QStringLiteral("&amp;lt;"));
    EXPECT_EQ(XMLDecode(u"&amp;lt;"), QStringLiteral("&lt;"));
    EXPECT_EQ(XMLDecode(u"&LT;&Gt;&aPoS;&quot;&amp;"), QStringLiteral("<>'\"&"));
    EXPECT_EQ(XMLDecode(u"&#60; & &am &amp"), QStringLiteral("&#60; & &am &amp"));
    // Letters beyond ASCII that fold to the names' letters (long s), in text
    // and in values read from UTF-8.
    EXPECT_EQ(XMLDecode(u"&apo\u017F;&l\u0130;"), QStringLiteral("'&l\u0130;"));
    EXPECT_EQ(ParseBothWays("<a x=\"&apo\xC5\xBF;&Amp;\"/>"), QStringLiteral("a:E{x='&}"));
    const QString all = QStringLiteral("x&<>\"'&amp;;&");
    EXPECT_EQ(XMLDecode(XMLEncode(all)), all);
}

TEST(XMLSimpleParse, FloatFormat)
{
    struct Case
    {
        double value;
        const char *text;
    };
    const Case cases[] = {
        { 0.1, "0.1" },
        { 0.0001, "0.0001" },
        { 0.00001, "1E-005" },
        { 0.000015, "1.5E-005" },
        { 1e20, "1E020" },
        { 123456789012345.0, "123456789012345" },
        { 1e15, "1E015" },
        { 999999999999999.9, "1E015" }, // rounded to 15 digits first
        { 0, "0" },
        { -2.5, "-2.5" },
        { 1.0 / 3, "0.333333333333333" },
        { 0.1 + 0.2, "0.3" },
        { 100, "100" },
        { -1.5e-300, "-1.5E-300" },
        { 1.7976931348623157e308, "1.79769313486232E308" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(XMLFloatToStr(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(XMLSimpleParse, NumbersIgnoreTheLocale)
{
    // A comma locale must change neither the written nor the accepted form.
    const QLocale savedDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char *saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string savedName = saved ? saved : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    EXPECT_EQ(XMLFloatToStr(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(XMLFloatToStr(1.5e-5), QStringLiteral("1.5E-005"));
    EXPECT_DOUBLE_EQ(XMLStrToFloat(u"1,5"), 1.5);
    EXPECT_DOUBLE_EQ(XMLStrToFloat(u"1.5"), 1.5);

    std::setlocale(LC_NUMERIC, savedName.c_str());
    QLocale::setDefault(savedDefault);
}

TEST(XMLSimpleParse, StrToFloat)
{
    struct Case
    {
        const char16_t *text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        { u"1.5", true, 1.5 },
        { u"-2,25", true, -2.25 },
        { u" 3 ", true, 3 },
        { u".5", true, 0.5 },
        { u"5.", true, 5 },
        { u"1E3", true, 1000 },
        { u"1e-3", true, 0.001 },
        { u"+7", true, 7 },
        { u"1e-400", true, 0 },
        { u"", false, 0 },
        { u"abc", false, 0 },
        { u"1.2.3", false, 0 },
        { u"1,2.3", false, 0 },
        { u"1e", false, 0 },
        { u"e5", false, 0 },
        { u"0x10", false, 0 },
        { u"inf", false, 0 },
        { u"nan", false, 0 },
        { u"1e400", false, 0 },
        { u"1 000", false, 0 },
        { u"١", false, 0 },
    };
    for (const Case &c : cases) {
        double value = -1;
        EXPECT_EQ(TryXMLStrToFloat(c.text, value), c.ok) << QString::fromUtf16(c.text).toStdString();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << QString::fromUtf16(c.text).toStdString();
        }
    }
    EXPECT_THROW(XMLStrToFloat(u"x"), EConvertError);
}

TEST(XMLSimpleParse, StrToFloatMatchesCorrectRounding)
{
    // Short decimals take a quicker path than the C library: the result must be
    // the very double strtod gives, to the last bit, on either side of that
    // path's limits (digits up to 2^53, ten to the power 22).
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::vector<std::string> texts = { "0.1", "0.3", "57.5", "-2.1", "1,0", "-0", "-0.0", "0.000001", "99.99",
        "9007199254740991", "9007199254740993", "900719925474099.3", "123456789012345678901234",
        "0.1234567890123456789", "1.0000000000000000000000001", "3.14159265358979323846", "0.0000000000000000000001",
        "0.00000000000000000000001", "4.35", "1234.5678" };
    for (int i = 0; i < 2000; ++i) { // up to 9 digits, the separator among the first ones
        std::string digits = std::to_string(uint64_t(i) * 2654435761u % 1000000000u);
        texts.push_back(digits.insert(std::min(size_t(i % 4), digits.size()), "."));
    }
    for (const std::string &text : texts) {
        std::string c = text;
        std::replace(c.begin(), c.end(), ',', '.');
        const double expected = strtod_l(c.c_str(), nullptr, cLocale);
        double value = 42;
        ASSERT_TRUE(TryXMLStrToFloat(QString::fromStdString(text), value)) << text;
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << ": " << value << " " << expected;
    }
}

TEST(XMLSimpleParse, TypedAttributeGetters)
{
    TXMLDoc doc;
    doc.LoadFromString(
        u"<a f1=\"1,5\" f2=\" 1.5 \" e=\"\" s=\"  \" x=\"abc\" t1=\"TRUE\" t2=\"Yes\" t3=\"1\" "
        u"f3=\"y\" f4=\"on\" f5=\"2\" i1=\"-42\" i2=\"+7\" i3=\"1.0\" i4=\"2147483648\" i5=\"-2147483648\"/>");
    EXPECT_DOUBLE_EQ(doc.GetAttributeF(u"f1"), 1.5);
    EXPECT_DOUBLE_EQ(doc.GetAttributeF(u"F2"), 1.5);
    EXPECT_EQ(doc.GetAttributeF(u"e"), 0.0);
    EXPECT_EQ(doc.GetAttributeF(u"s"), 0.0);
    EXPECT_EQ(doc.GetAttributeF(u"missing"), 0.0);
    try {
        doc.GetAttributeF(u"x");
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("GetAttributeF: значение ключа x (abc) не является вещественным числом!"));
    }
    try {
        doc.GetAttributeI(u"X");
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("GetAttributeI: значение ключа X (abc) не является целым числом!"));
    }

    for (const char16_t *name : { u"t1", u"t2", u"t3" })
        EXPECT_TRUE(doc.GetAttributeB(name)) << QString::fromUtf16(name).toStdString();
    for (const char16_t *name : { u"f3", u"f4", u"f5", u"missing" })
        EXPECT_FALSE(doc.GetAttributeB(name)) << QString::fromUtf16(name).toStdString();

    EXPECT_EQ(doc.GetAttributeI(u"i1"), -42);
    EXPECT_EQ(doc.GetAttributeI(u"i2"), 7);
    EXPECT_EQ(doc.GetAttributeI(u"i5"), INT32_MIN);
    EXPECT_EQ(doc.GetAttributeI(u"e"), 0);
    EXPECT_THROW(doc.GetAttributeI(u"i3"), EConvertError);
    EXPECT_THROW(doc.GetAttributeI(u"i4"), EConvertError);
}

TEST(XMLSimpleParse, TypedAttributeSetters)
{
    TXMLDoc node;
    node.SetAttributeB(QStringLiteral("On"), true);
    node.SetAttributeB(QStringLiteral("off"), false);
    node.SetAttributeF(QStringLiteral("F"), 0.00001);
    node.SetAttributeI(QStringLiteral("I"), -12);
    node.SetAttribute(QStringLiteral("S"), QStringLiteral("a<b"));
    node.SetAttributeI(QStringLiteral("i"), 5); // replaces "I" in place, keeping its spelling
    ASSERT_EQ(node.Attributes.Count(), 5);
    EXPECT_EQ(node.Attributes.KeyAt(0), QStringLiteral("On"));
    EXPECT_EQ(node.Attributes.ValueAt(0), QStringLiteral("true"));
    EXPECT_EQ(node.Attributes.ValueAt(1), QStringLiteral("false"));
    EXPECT_EQ(node.Attributes.ValueAt(2), QStringLiteral("1E-005"));
    EXPECT_EQ(node.Attributes.KeyAt(3), QStringLiteral("I"));
    EXPECT_EQ(node.Attributes.ValueAt(3), QStringLiteral("5"));
}

TEST(XMLSimpleParse, WriterLayout)
{
    TXMLDoc root;
    root.Kind = nkElement;
    root.Name = QStringLiteral("a");
    root.SetAttribute(QStringLiteral("k"), QStringLiteral("x&y"));
    root.AddElement(QStringLiteral("b"))->SetAttribute(QStringLiteral("n"), QStringLiteral("1"));
    EXPECT_EQ(root.AsText(0),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\r<a k=\"x&amp;y\">\n\r\t<b n=\"1\"/>\n\r</a>"));
    EXPECT_EQ(root.Encoder, TUTF8Encoder::Class());
    EXPECT_EQ(root.Child(0)->Encoder, TUTF8Encoder::Class());

    TXMLDoc doc;
    doc.Kind = nkElement;
    doc.Name = QStringLiteral("r");
    doc.SetAttribute(QStringLiteral(" "), QStringLiteral("blank keys are not written"));
    TXMLDoc *one = doc.AddElement(QStringLiteral("one"));
    one->Text = QStringLiteral("a<b\n");
    one->AddElement(QStringLiteral("hidden")); // children of a text element are not written
    TXMLDoc *lines = doc.AddChild();
    lines->Kind = nkText;
    lines->Name = QStringLiteral("lines");
    lines->Text = QStringLiteral("l1\r\nl2\rl3");
    TXMLDoc *empty = doc.AddChild();
    empty->Kind = nkText;
    empty->Name = QStringLiteral("e");
    doc.AddChild()->Name = QStringLiteral("u");
    TXMLDoc *odd = doc.AddChild();
    odd->Kind = TXMLNodeKind(9);
    odd->Name = QStringLiteral("o");
    TXMLDoc *cdata = doc.AddChild();
    cdata->Kind = nkCData;
    cdata->Text = QStringLiteral("<&>");
    TXMLDoc *comment = doc.AddChild();
    comment->Kind = nkComment;
    comment->Text = QStringLiteral(" <&> ");
    doc.Encoder = TWin1251Encoder::Class();
    EXPECT_EQ(doc.AsText(1),
        QStringLiteral("\t<r>"
                       "\n\r\t\t<one>a&lt;b</one>"
                       "\n\r\t\t<lines>\n\r\t\t\tl1\n\r\t\t\tl2\n\r\t\t\tl3\n\r\t\t</lines>"
                       "\n\r\t\t<e></e>"
                       "\n\r\t\t<!- unknown node named u ->"
                       "\n\r\t\t<!- unhandled node type! node name is o->"
                       "\n\r\t\t<![CDATA[<&>]]>"
                       "\n\r\t\t<!-- <&> -->"
                       "\n\r\t</r>"));
    EXPECT_TRUE(doc.AsText(0).startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n\r<r>")));
}

TEST(XMLSimpleParse, SaveToFileAndStream)
{
    TempDir dir;
    TXMLDoc doc;
    doc.AddElement(QStringLiteral("b"));
    doc.Kind = nkElement;
    doc.Name = QStringLiteral("a");
    const QString name = dir.file(QStringLiteral("a.xml"));
    doc.SaveToFile(name);
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\r<a>\n\r\t<b/>\n\r</a>";
    EXPECT_EQ(ReadFileBytesW(name), "\xEF\xBB\xBF" + text);

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("head");
    doc.SaveToStream(buffer);
    EXPECT_EQ(buffer.data(), "head" + text);

    buffer.seek(4);
    TXMLDoc back;
    back.LoadFromStream(buffer);
    EXPECT_EQ(Dump(&back), QStringLiteral("a:E[b:E]"));
    EXPECT_EQ(back.Encoder, TUTF8Encoder::Class());

    EXPECT_THROW(back.LoadFromFile(dir.file(QStringLiteral("missing.xml"))), EFOpenError);
}

TEST(XMLSimpleParse, LoadingFilesDetectsTheEncoding)
{
    TempDir dir;
    struct Case
    {
        QByteArray bytes;
        TEncoderClass encoder;
        const char16_t *tree;
    };
    const Case cases[] = {
        { QByteArray(), TUTF8Encoder::Class(), u":E" },
        { "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?><a x=\"\xD0\xAF\"/>", TUTF8Encoder::Class(),
            u"a:E{x=Я}" },
        { QByteArray("\xFF\xFE<\0a\0/\0>\0", 10), TUnicodeEncoder::Class(), u"a:E" },
        { QByteArray("\xFE\xFF\0<\0a\0/\0>", 10), TUnicodeBEEncoder::Class(), u"a:E" },
        { "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?><\xDF/>", TWin1251Encoder::Class(), u"я:E" },
        { "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><\xDF/>", TNullEncoder::Class(), u"я:E" },
        { "<html><head><meta charset=oem></head></html>", TOEMEncoder::Class(), u"html:E[head:E[meta:E{oem=}]]" },
    };
    for (const Case &c : cases) {
        const QString name = dir.write(QStringLiteral("f.xml"), c.bytes);
        TXMLDoc doc;
        doc.LoadFromFile(name);
        EXPECT_EQ(doc.Encoder, c.encoder) << c.bytes.toHex().constData();
        EXPECT_EQ(Dump(&doc), QString::fromUtf16(c.tree)) << c.bytes.toHex().constData();
        for (const TXMLDoc *child : doc.Children)
            EXPECT_EQ(child->Encoder, c.encoder); // nodes take the document's encoder
    }

    TXMLDoc fromString;
    fromString.LoadFromString(u"<a/>");
    EXPECT_EQ(fromString.Encoder, nullptr);
}

TEST(XMLSimpleParse, LoadingReplacesThePreviousContent)
{
    TXMLDoc doc;
    doc.LoadFromString(u"<a x=\"1\"><b/></a>");
    doc.LoadFromBytes("<c/>");
    EXPECT_EQ(Dump(&doc), QStringLiteral("c:E"));
}

TEST(XMLSimpleParse, TreesRoundTripInEveryEncoding)
{
    // Names and keys lower case and text elements of kind nkText: the form the
    // reader gives, so that reading back must reproduce the tree exactly.
    auto build = [](TXMLDoc &doc) {
        doc.Kind = nkElement;
        doc.Name = QStringLiteral("библиотека");
        doc.SetAttribute(QStringLiteral("версия"), QStringLiteral("2 < 3 & \"x\" 'y'"));
        doc.SetAttribute(QStringLiteral("empty"), QString());
        TXMLDoc *leds = doc.AddElement(QStringLiteral("leds"));
        for (int i = 0; i < 3; ++i) {
            TXMLDoc *led = leds->AddElement(QStringLiteral("led"));
            led->SetAttribute(QStringLiteral("name"), QStringLiteral("Светодиод №%1").arg(i));
            led->AddElement(QStringLiteral("flux-multiplier"))->SetAttributeF(QStringLiteral("value"), 1.0 / (i + 3));
            TXMLDoc *note = led->AddElement(QStringLiteral("note"));
            note->Kind = nkText;
            note->Text = QStringLiteral("Ёлка & <ель>");
            TXMLDoc *comment = led->AddChild();
            comment->Kind = nkComment;
            comment->Text = QStringLiteral(" комментарий ");
            TXMLDoc *cdata = led->AddChild();
            cdata->Kind = nkCData;
            cdata->Text = QStringLiteral("<raw & data>");
            TXMLDoc *bins = led->AddElement(QStringLiteral("bins"));
            bins->AddElement(QStringLiteral("bin"))
                ->SetAttribute(QStringLiteral("value"), QStringLiteral("line1\nline2"));
        }
    };
    TempDir dir;
    for (TEncoderClass encoder : { TUTF8Encoder::Class(), TUnicodeEncoder::Class(), TUnicodeBEEncoder::Class(),
             TWin1251Encoder::Class(), TOEMEncoder::Class() }) {
        const QByteArray encoding = Encoders().NameOf(encoder);
        TXMLDoc doc;
        build(doc);
        doc.Encoder = encoder;
        const QString name = dir.file(QStringLiteral("rt.xml"));
        doc.SaveToFile(name);
        TXMLDoc back;
        back.LoadFromFile(name);
        EXPECT_EQ(back.Encoder, encoder) << encoding.constData();
        EXPECT_EQ(Dump(&back), Dump(&doc)) << encoding.constData();
        EXPECT_TRUE(ParentsConsistent(&back));
        // Written again, the loaded tree gives the same bytes.
        const QString again = dir.file(QStringLiteral("rt2.xml"));
        back.SaveToFile(again);
        EXPECT_EQ(ReadFileBytesW(again), ReadFileBytesW(name)) << encoding.constData();
    }
}

TEST(XMLSimpleParse, DeepNestingNeedsNoDeepStack)
{
    const int depth = 200000;
    QString text;
    for (int i = 0; i < depth; ++i)
        text += u"<a>";
    text += u"x";
    for (int i = 0; i < depth; ++i)
        text += u"</a>";
    auto doc = std::make_unique<TXMLDoc>();
    doc->LoadFromString(text);
    const TXMLDoc *node = doc.get();
    int levels = 1;
    while (node->ChildCount() == 1) {
        node = node->Child(0);
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(node->Text, QStringLiteral("x"));
    doc.reset(); // destroying must not recurse either

    // Indentation makes the written size quadratic in the depth: write a
    // shallower one, and read it back.
    TXMLDoc shallow;
    shallow.LoadFromString(text.left(3 * 3000) + u'x' + text.right(4 * 3000));
    TXMLDoc back;
    back.LoadFromString(shallow.AsText(0));
    EXPECT_EQ(Dump(&back), Dump(&shallow));
}

TEST(XMLSimpleParse, ConstructionAndOwnership)
{
    TXMLDoc root;
    root.Encoder = TOEMEncoder::Class();
    auto *loose = new TXMLDoc(&root);
    EXPECT_EQ(loose->Parent, &root);
    EXPECT_EQ(loose->Encoder, TOEMEncoder::Class());
    EXPECT_EQ(loose->Kind, nkUnknown);
    EXPECT_EQ(root.ChildCount(), 0); // not appended until the builder does
    root.Children.Add(loose);
    TXMLDoc *added = root.AddChild();
    EXPECT_EQ(added->Parent, &root);
    EXPECT_EQ(added->Kind, nkUnknown);
    EXPECT_TRUE(added->Name.isEmpty());
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.Child(1), added);

    TXMLDocList other;
    other.Add(root.Child(0));
    other.Add(root.Child(1));
    root.Children.Clear(); // forgets without destroying: `other` owns them now
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_EQ(other.Count(), 2);
    other.DestroyAll();
    EXPECT_EQ(other.Count(), 0);
}
