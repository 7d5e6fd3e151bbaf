/*
 * Tests the global data container and its LED library. It covers where the default file is
 * searched for, how PreloadDataContainer reads ahead for a later OpenDataContainer, and the
 * messages for unusable files. It also covers loading curves from cells, decoding and drawing LED
 * and tag pictures, tag layout, and how damaged packed cells are reported. Every fixture resets
 * GlobalContainer and GlobalLibrary before and after each test. DefaultPlace also installs a
 * TMyApp whose program folder is a temporary directory; container files are built in memory and
 * written to temporary folders.
 */
#include "app/AppUtils.h"
#include "app/FileTools.h"
#include "app/WideSysUtils.h"
#include "library/BitmapLoader.h"
#include "library/QVContainer.h"
#include "model/SplineUnit.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs OpenDataContainer and returns the Exception message, or an empty string when nothing was
// thrown. The default empty path asks for the default search.
QString OpenError(const QString &path = QString())
{
    try {
        OpenDataContainer(path);
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

// Start of the message when no data is found. The default search appends the searched paths in
// parentheses.
const QString NoData = QStringLiteral("no Container and no TQuarvelLibrary initialized");

// Smallest library markup used here: one LED of the given name with one bin.
QByteArray LibraryOf(const char *ledName)
{
    return QByteArray("<library><leds><led Name=\"") + ledName + "\"><bins><bin name=\"A\" value=\"1\"/></bins></led>"
        + "</leds></library>";
}

// Every test starts without data and leaves none behind.
class DataAccess : public testing::Test
{
protected:
    void SetUp() override
    {
        // Registers curve formats for LoadCurve, then drops any container and library a previous
        // test left.
        RegisterCurveFormats();
        ResetGlobalDataForTesting();
    }
    void TearDown() override { ResetGlobalDataForTesting(); }

    // Folder for data files that tests open by an explicit path.
    TempDir FDir;
};

// The application object with its folder rules: the program in its own folder.
class DefaultPlace : public DataAccess
{
protected:
    void SetUp() override
    {
        DataAccess::SetUp();
        // The application object gets a single argument, the program name.
        FApp = std::make_unique<TMyApp>(QStringList { QStringLiteral("prog") });
        // Its own application-data folder per test: the tests share one home.
        FApp->SetAppName(QStringLiteral("QuarvelDataTest-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Points the program folder at FExe, so the default search looks for Data/Data.container
        // there.
        FApp->Files->SetExeFolderForTesting(FExe.path());
        MyApp = FApp.get();
    }
    void TearDown() override
    {
        // The global is cleared before the object it points to is destroyed, then the data is
        // reset.
        MyApp = nullptr;
        FApp.reset();
        DataAccess::TearDown();
    }

    TempDir FExe;
    std::unique_ptr<TMyApp> FApp;
};

} // namespace

TEST_F(DefaultPlace, ProgramFolderWinsOverApplicationData)
{
    // The Data.container path inside this test's own application data folder, in its Data
    // subfolder.
    const QString appData = MyApp->Files->AppDataFile(QStringLiteral("Data.container"), QStringLiteral("Data"));
    WriteFileBytesW(appData, ContainerBytes({ { QStringLiteral("bins.xml"), LibraryOf("FromAppData") } }));
    FExe.write(QStringLiteral("Data/Data.container"),
        ContainerBytes({ { QStringLiteral("bins.xml"), LibraryOf("FromProgram") } }));

    // Both files exist, and the default search takes the copy in the program folder. The library
    // comes from that file alone.
    OpenDataContainer();
    ASSERT_NE(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalContainer->FileName(), FExe.path() + QStringLiteral("/Data/Data.container"));
    EXPECT_EQ(GlobalContainer->AccessMode(), 2);
    ASSERT_NE(GlobalLibrary, nullptr);
    EXPECT_NE(GlobalLibrary->FindLED(u"FromProgram"), nullptr);
    EXPECT_EQ(GlobalLibrary->FindLED(u"FromAppData"), nullptr);

    // Open stays open: a later call changes nothing.
    TQuarvelDataContainer *first = GlobalContainer;
    // While a container is open, a later open returns at once, even for another path.
    OpenDataContainer(appData);
    EXPECT_EQ(GlobalContainer, first);

    // Without the program's copy the user's one is taken.
    ResetGlobalDataForTesting();
    // With the program copy gone, the search falls back to the application data file.
    ASSERT_TRUE(QFile::remove(FExe.file(QStringLiteral("Data/Data.container"))));
    OpenDataContainer();
    EXPECT_EQ(GlobalContainer->FileName(), appData);
    EXPECT_NE(GlobalLibrary->FindLED(u"FromAppData"), nullptr);
}

TEST_F(DefaultPlace, ReadAheadIsTakenByTheOpenOfItsFile)
{
    const QString appData = MyApp->Files->AppDataFile(QStringLiteral("Data.container"), QStringLiteral("Data"));
    WriteFileBytesW(appData, ContainerBytes({ { QStringLiteral("bins.xml"), LibraryOf("FromAppData") } }));
    const QString program = FExe.write(QStringLiteral("Data/Data.container"),
        ContainerBytes({ { QStringLiteral("bins.xml"), LibraryOf("FromProgram") } }));

    // The read publishes nothing; the open takes what was read.
    PreloadDataContainer();
    // Reading ahead publishes nothing. The globals stay null until OpenDataContainer takes over
    // the result.
    EXPECT_EQ(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalLibrary, nullptr);
    OpenDataContainer();
    ASSERT_NE(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalContainer->FileName(), program);
    EXPECT_EQ(GlobalContainer->AccessMode(), 2);
    ASSERT_NE(GlobalLibrary, nullptr);
    EXPECT_NE(GlobalLibrary->FindLED(u"FromProgram"), nullptr);

    // An open of another file reads that file.
    ResetGlobalDataForTesting();
    PreloadDataContainer();
    // An explicit path other than the one read ahead is read afresh, so only that file's LED is
    // found.
    OpenDataContainer(appData);
    EXPECT_EQ(GlobalContainer->FileName(), appData);
    EXPECT_NE(GlobalLibrary->FindLED(u"FromAppData"), nullptr);
    EXPECT_EQ(GlobalLibrary->FindLED(u"FromProgram"), nullptr);

    // A file changed after it was read ahead is read again.
    ResetGlobalDataForTesting();
    PreloadDataContainer();
    // The program copy is rewritten and its modification time moved five seconds ahead. The open
    // therefore sees the file as changed since the read-ahead and reads it again.
    const QByteArray changed = ContainerBytes({ { QStringLiteral("bins.xml"), LibraryOf("ChangedSinceTheRead") } });
    FExe.write(QStringLiteral("Data/Data.container"), changed);
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    OpenDataContainer();
    EXPECT_NE(GlobalLibrary->FindLED(u"ChangedSinceTheRead"), nullptr);
}

TEST_F(DefaultPlace, ReadAheadLeavesItsErrorsToTheOpen)
{
    // Each error comes from the open as it would without the read-ahead, and
    // leaves the same state behind.
    FExe.write(QStringLiteral("Data/Data.container"), QByteArray("Z\0 no container", 16));
    PreloadDataContainer();
    EXPECT_EQ(OpenError(), QStringLiteral("DataContainer [read]: Unknown cell version"));
    EXPECT_EQ(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalLibrary, nullptr);

    ResetGlobalDataForTesting();
    // The LED copies a source that does not exist. The error comes from the library after the
    // container is open, so both globals stay set.
    FExe.write(QStringLiteral("Data/Data.container"),
        ContainerBytes(
            { { QStringLiteral("bins.xml"), "<library><leds><led Name=\"X\" copy-of=\"Y\"/></leds></library>" } }));
    PreloadDataContainer();
    EXPECT_EQ(OpenError(), QStringLiteral("LED declared as Y, but source not found"));
    EXPECT_NE(GlobalContainer, nullptr);
    EXPECT_NE(GlobalLibrary, nullptr);

    ResetGlobalDataForTesting();
    // Curves but no bins.xml and no loose library: the container is refused and not kept.
    FExe.write(QStringLiteral("Data/Data.container"),
        ContainerBytes({ { QStringLiteral("curves\\a.spl"), CurveFile({ { 0, 0 }, { 1, 1 } }) } }));
    PreloadDataContainer();
    EXPECT_TRUE(OpenError().contains(u"нет библиотеки СИД"));
    EXPECT_EQ(GlobalContainer, nullptr);
}

TEST_F(DefaultPlace, NoDataFileAnywhere)
{
    // A read-ahead with nothing to find does not raise; the error comes from the open.
    PreloadDataContainer(); // nothing to read ahead
    // The usual places are named, and looking made no empty user data folder.
    const QString error = OpenError();
    // The program folder path is listed first. The user path, built from XDG_DATA_HOME and the
    // application name, follows, and searching must not create that folder.
    EXPECT_TRUE(error.startsWith(NoData + QStringLiteral(" (searched: ") + FExe.path()
                    + QStringLiteral("/Data/Data.container, ")))
        << error.toStdString();
    const QString userData = qEnvironmentVariable("XDG_DATA_HOME") + u'/' + MyApp->AppName + QStringLiteral("/Data");
    EXPECT_TRUE(error.contains(userData + QStringLiteral("/Data.container"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(userData));
    EXPECT_EQ(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalLibrary, nullptr);
    // An explicit path that does not exist gives the bare message without the searched list.
    EXPECT_EQ(OpenError(FDir.file(QStringLiteral("none.container"))), NoData);
}

TEST_F(DataAccess, LibraryFromALooseFileBesideTheContainer)
{
    const QString path = FDir.write(QStringLiteral("Data/Data.container"),
        ContainerBytes({ { QStringLiteral("curves\\a.spl"), CurveFile({ { 0, 0 }, { 1, 1 } }) } }));
    // Without a library anywhere the container is refused.
    EXPECT_EQ(OpenError(path), QStringLiteral("В файле данных \"%1\" нет библиотеки СИД (bins.xml)").arg(path));
    EXPECT_EQ(GlobalContainer, nullptr);

    FDir.write(QStringLiteral("Data/bins.xml"), LibraryOf("Loose"));
    OpenDataContainer(path);
    ASSERT_NE(GlobalLibrary, nullptr);
    // FindLED ignores case: 'loose' finds the LED named Loose.
    EXPECT_NE(GlobalLibrary->FindLED(u"loose"), nullptr);
}

TEST_F(DataAccess, UnreadableContainerOpensNothing)
{
    const QString path = FDir.write(QStringLiteral("Data.container"), QByteArray("Z\0 no container", 16));
    EXPECT_EQ(OpenError(path), QStringLiteral("DataContainer [read]: Unknown cell version"));
    EXPECT_EQ(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalLibrary, nullptr);
}

TEST_F(DataAccess, LibraryErrorsPropagateAndKeepTheContainer)
{
    const QString path = FDir.write(QStringLiteral("Data.container"),
        ContainerBytes(
            { { QStringLiteral("bins.xml"), "<library><leds><led Name=\"X\" copy-of=\"Y\"/></leds></library>" } }));
    EXPECT_EQ(OpenError(path), QStringLiteral("LED declared as Y, but source not found"));
    EXPECT_NE(GlobalContainer, nullptr);
    EXPECT_NE(GlobalLibrary, nullptr);
    // The container kept after the library error is still open, so a second open returns without
    // error.
    EXPECT_EQ(OpenError(path), QString());
}

TEST_F(DataAccess, LoadCurve)
{
    // OpenTestData writes these cells into a container in FDir and opens it. Cells are stored with
    // backslashes, while lookups below use slashes and other case.
    OpenTestData(FDir,
        { { QStringLiteral("bins.xml"), "<library/>" },
            { QStringLiteral("curves\\good.spl"), CurveFile({ { 0, 0 }, { 1, 2 }, { 2, 3 } }) },
            { QStringLiteral("curves\\empty.spl"), QByteArray() },
            { QStringLiteral("curves\\bad.spl"), "ZTpl2 and nothing more" } });
    std::unique_ptr<TSplineApprox> curve;
    ASSERT_TRUE(LoadCurve(curve, QStringLiteral("Curves/Good.spl")));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Count(), 3);
    // The curve keeps the name it was asked for, not the stored cell name.
    EXPECT_EQ(curve->FileName(), QStringLiteral("Curves/Good.spl"));

    // An empty name leaves the curve alone; a missing or empty file releases it.
    TSplineApprox *kept = curve.get();
    // An empty name returns false and leaves the pointer untouched. A cell that is absent or empty
    // returns false and resets the pointer to null.
    EXPECT_FALSE(LoadCurve(curve, QString()));
    EXPECT_EQ(curve.get(), kept);
    EXPECT_FALSE(LoadCurve(curve, QStringLiteral("curves\\none.spl")));
    EXPECT_EQ(curve, nullptr);
    LoadCurve(curve, QStringLiteral("curves\\good.spl"));
    EXPECT_FALSE(LoadCurve(curve, QStringLiteral("curves\\empty.spl")));
    EXPECT_EQ(curve, nullptr);

    LoadCurve(curve, QStringLiteral("curves\\good.spl"));
    // Bad content raises SplineException with the cell name at the end of the message, and the
    // curve is null afterwards.
    try {
        LoadCurve(curve, QStringLiteral("curves\\bad.spl"));
        FAIL() << "no exception";
    } catch (const SplineException &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" (file:curves\\bad.spl)"))) << e.Message().toStdString();
    }
    EXPECT_EQ(curve, nullptr);
}

// ---- Pictures -------------------------------------------------------------------

namespace {

// Alpha 128, so half of the red shows over what lies below.
const QRgb HalfRed = qRgba(255, 0, 0, 128);
const QRgb Blue = qRgb(0, 0, 255);

// 6 × 4: left half transparent, right half half-transparent red, one blue corner.
QImage SamplePicture()
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 3; x < 6; ++x)
            image.setPixel(x, y, HalfRed);
    // Pixel (5,3) is the bottom-right corner.
    image.setPixel(5, 3, Blue);
    return image;
}

QImage OpaquePicture(int width, int height)
{
    // RGB32 has no alpha channel, so the picture is fully opaque.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Blue);
    return image;
}

QByteArray Encoded(const QImage &image, TImageFormat format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Encodes the image in memory in the requested format; the bytes become cell contents.
    SaveBitmapToStream(image, buffer, format);
    return buffer.data();
}

// A tag's image attribute names a Tags\<name>.png cell in the fixture below. plain has no image,
// and lost names a cell that is not written. LED picture files all end in .jpg whatever their real
// encoding. Png also has a PNG picture and two synonyms, one used as its id.
const char *const PictureLibrary = R"(<library>
  <tags>
    <tag name="wide" image="wide"/>
    <tag name="mid" image="mid"/>
    <tag name="narrow" image="narrow"/>
    <tag name="plain"/>
    <tag name="broken" image="broken"/>
    <tag name="lost" image="lost"/>
  </tags>
  <leds>
    <led Name="Png"><synonym value="Png-Syn"/><synonym value="P1" using-as="id"/>
      <picture filename="pics\png.jpg"/><png-picture filename="pics\png.png"/><bins><bin name="A" value="1"/></bins></led>
    <led Name="Jpeg"><picture filename="pics\jpeg.jpg"/><bins><bin name="A" value="1"/></bins></led>
    <led Name="Bmp"><picture filename="pics\bmp.jpg"/><bins><bin name="A" value="1"/></bins></led>
    <led Name="Gif"><picture filename="pics\gif.jpg"/><bins><bin name="A" value="1"/></bins></led>
    <led Name="None"><bins><bin name="A" value="1"/></bins></led>
    <led Name="Lost"><picture filename="pics\lost.jpg"/><bins><bin name="A" value="1"/></bins></led>
    <led Name="Broken"><png-picture filename="pics\broken.png"/><bins><bin name="A" value="1"/></bins></led>
  </leds>
</library>)";

// Tag indexes follow the order of the tag elements in PictureLibrary.
enum : int { WideTag, MidTag, NarrowTag, PlainTag, BrokenTag, LostTag };

class Pictures : public DataAccess
{
protected:
    void SetUp() override
    {
        DataAccess::SetUp();
        // The .jpg names hold PNG, BMP and GIF data as well, so decoding must go by content. Both
        // broken cells hold bytes that cannot be decoded, and pics\lost.jpg is not written.
        OpenTestData(FDir,
            { { QStringLiteral("bins.xml"), PictureLibrary },
                { QStringLiteral("pics\\png.png"), Encoded(SamplePicture(), ifPNG) },
                { QStringLiteral("pics\\png.jpg"), Encoded(OpaquePicture(2, 2), ifJPEG) },
                { QStringLiteral("pics\\jpeg.jpg"), Encoded(OpaquePicture(5, 7), ifJPEG) },
                { QStringLiteral("pics\\bmp.jpg"), Encoded(OpaquePicture(6, 8), ifBMP) },
                { QStringLiteral("pics\\gif.jpg"), Encoded(OpaquePicture(7, 9), ifGIF) },
                { QStringLiteral("pics\\broken.png"), "\x89PNG\r\n\x1a\n but no more" },
                { QStringLiteral("Tags\\wide.png"), Encoded(OpaquePicture(16, 16), ifPNG) },
                { QStringLiteral("Tags\\mid.png"), Encoded(OpaquePicture(12, 16), ifPNG) },
                { QStringLiteral("Tags\\narrow.png"), Encoded(SamplePicture().scaled(10, 16), ifPNG) },
                { QStringLiteral("Tags\\broken.png"), "not a picture" } });
    }
};

QImage White(int width, int height)
{
    QImage canvas(width, height, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    return canvas;
}

// Half-transparent red over white.
bool IsPink(QRgb pixel)
{
    // Red stays 255 while green and blue fall to about half. The range 110 to 145 allows for
    // rounding in the blend.
    return qRed(pixel) == 255 && qGreen(pixel) > 110 && qGreen(pixel) < 145 && qGreen(pixel) == qBlue(pixel);
}

} // namespace

TEST_F(Pictures, EveryFormatIsDecodedByContent)
{
    struct TCase
    {
        const char *Led;
        QString PictureName;
        QSize Size;
    };
    // Png has both kinds of picture, and the PNG one is chosen, 6 by 4 like SamplePicture.
    const TCase cases[] = {
        { "Png", QStringLiteral("pics\\png.png"), { 6, 4 } }, // the PNG picture before the other
        { "Jpeg", QStringLiteral("pics\\jpeg.jpg"), { 5, 7 } },
        { "Bmp", QStringLiteral("pics\\bmp.jpg"), { 6, 8 } },
        { "Gif", QStringLiteral("pics\\gif.jpg"), { 7, 9 } },
    };
    for (const TCase &c : cases) {
        const TLEDBitmapsCacheItem *item = GetLEDPicture(QString::fromLatin1(c.Led));
        ASSERT_NE(item, nullptr) << c.Led;
        EXPECT_EQ(item->PictureName, c.PictureName) << c.Led;
        EXPECT_EQ(item->Bitmap.size(), c.Size) << c.Led;
        EXPECT_FALSE(item->Data.isEmpty()) << c.Led;
    }
    const TLEDBitmapsCacheItem *png = GetLEDPicture(QStringLiteral("Png"));
    // The cache key is the synonym marked using-as="id", and the PNG picture keeps its alpha
    // channel.
    EXPECT_EQ(png->Key, QStringLiteral("P1"));
    EXPECT_TRUE(png->Bitmap.hasAlphaChannel());
}

TEST_F(Pictures, NamesSynonymsAndIdShareOneItem)
{
    // Name, synonym and id, in any case, return the very same cache item.
    const TLEDBitmapsCacheItem *item = GetLEDPicture(QStringLiteral("png-syn"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetLEDPicture(QStringLiteral("PNG")), item);
    EXPECT_EQ(GetLEDPicture(QStringLiteral("P1")), item);

    // An LED without a picture is cached all the same.
    for (const char *name : { "None", "Lost" }) {
        // An LED whose picture file is absent gets an empty item, like one with no picture, and a
        // second lookup returns that same item.
        const TLEDBitmapsCacheItem *none = GetLEDPicture(QString::fromLatin1(name));
        ASSERT_NE(none, nullptr) << name;
        EXPECT_TRUE(none->Bitmap.isNull()) << name;
        EXPECT_TRUE(none->Data.isEmpty()) << name;
        EXPECT_EQ(GetLEDPicture(QString::fromLatin1(name)), none) << name;
    }
    // An unknown LED gives null, not an empty item.
    EXPECT_EQ(GetLEDPicture(QStringLiteral("No such LED")), nullptr);
}

TEST_F(Pictures, UndecodablePictureIsReportedOnceThenEmpty)
{
    // The first lookup throws EInvalidGraphic. The item stays cached with a null bitmap, so later
    // lookups return it without raising and drawing it leaves the canvas white.
    EXPECT_THROW(GetLEDPicture(QStringLiteral("Broken")), EInvalidGraphic);
    const TLEDBitmapsCacheItem *item = GetLEDPicture(QStringLiteral("Broken"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Bitmap.isNull());
    QImage canvas = White(10, 10);
    QPainter painter(&canvas);
    DrawLEDPicture(QStringLiteral("Broken"), painter, 0, 0);
    painter.end();
    EXPECT_EQ(canvas, White(10, 10));
}

TEST_F(Pictures, PicturesAreDrawnBlended)
{
    QImage canvas = White(10, 8);
    QPainter painter(&canvas);
    // Drawn at (2,1). Canvas (3,2) is picture pixel (1,1), which is transparent; (5,2) is (3,1),
    // half red; (7,4) is (5,3), the blue corner; (8,1) lies past the 6-pixel width. The LED
    // without a picture and the unknown LED draw nothing.
    DrawLEDPicture(QStringLiteral("Png"), painter, 2, 1);
    DrawLEDPicture(QStringLiteral("None"), painter, 0, 0);
    DrawLEDPicture(QStringLiteral("No such LED"), painter, 0, 0);
    painter.end();
    EXPECT_EQ(canvas.pixel(3, 2), qRgb(255, 255, 255)); // transparent part
    EXPECT_TRUE(IsPink(canvas.pixel(5, 2))) << std::hex << canvas.pixel(5, 2);
    EXPECT_EQ(canvas.pixel(7, 4), Blue);
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(8, 1), qRgb(255, 255, 255)); // beyond the picture
}

TEST_F(Pictures, TagImages)
{
    // Sizes come from the decoded tag images: wide is 16 by 16, mid is 12 by 16.
    EXPECT_EQ(TagImageWidth(WideTag), 16);
    EXPECT_EQ(TagImageHeight(MidTag), 16);
    EXPECT_EQ(TagImageWidth(MidTag), 12);
    // The same reference both times, so the bitmap is decoded once and cached.
    EXPECT_EQ(&GetTagBitmap(WideTag), &GetTagBitmap(WideTag)); // decoded once
    QByteArray data;
    GetTagImageData(PlainTag, data);
    EXPECT_TRUE(data.isEmpty());
    // A tag without an image, one whose file is absent, and indexes outside the list all report
    // size 0.
    for (int tag : { int(PlainTag), int(LostTag), 99, -1 }) {
        EXPECT_EQ(TagImageWidth(tag), 0) << tag;
        EXPECT_EQ(TagImageHeight(tag), 0) << tag;
    }
    // As with LED pictures, the first failed decode throws and later calls return a null bitmap.
    EXPECT_THROW(GetTagBitmap(BrokenTag), EInvalidGraphic);
    EXPECT_TRUE(GetTagBitmap(BrokenTag).isNull());

    // Without an image nothing is drawn and x stays; with one x moves on by its width.
    QImage canvas = White(40, 20);
    QPainter painter(&canvas);
    int x = 2;
    // The arguments after the painter are the opacity out of 255 and y. x moves by each drawn
    // width: 2 stays 2, then becomes 12 after the 10-wide image, then 28 after the 16-wide one.
    DrawTagImage(PlainTag, painter, 255, 0, x);
    EXPECT_EQ(x, 2);
    DrawTagImage(NarrowTag, painter, 255, 2, x);
    EXPECT_EQ(x, 12);
    DrawTagImage(WideTag, painter, 128, 2, x);
    EXPECT_EQ(x, 28);
    painter.end();
    // (1,5) lies left of the first image. (9,5) is local column 7 of the narrow image, in the red
    // half of the scaled SamplePicture. (20,10) is in the wide image, blue at opacity 128 over
    // white, so red lands near 127.
    EXPECT_EQ(canvas.pixel(1, 5), qRgb(255, 255, 255));
    EXPECT_TRUE(IsPink(canvas.pixel(9, 5))) << std::hex << canvas.pixel(9, 5);
    // Blue at half opacity over white.
    const QRgb faded = canvas.pixel(20, 10);
    EXPECT_EQ(qBlue(faded), 255);
    EXPECT_NEAR(qRed(faded), 127, 2);
}

TEST_F(Pictures, TagLayout)
{
    struct TItem
    {
        int Tag, X, Y, Width, Height;
        bool operator==(const TItem &) const = default;
    };
    // Starts from a layout holding one default item. Only the produced items come back, so
    // LayoutTagImages replaces the old contents, and each item must point at its tag's cached
    // bitmap.
    auto layoutOf = [](std::vector<TLedTag> tags, QRect rect) {
        TTagsLayout layout;
        layout.push_back(TTagLayoutItem());
        LayoutTagImages(tags, rect, layout);
        std::vector<TItem> items;
        for (const TTagLayoutItem &item : layout) {
            EXPECT_EQ(item.Bitmap, &GetTagBitmap(item.TagIndex));
            items.push_back({ item.TagIndex, item.X, item.Y, item.Width, item.Height });
        }
        return items;
    };
    // PlainTag is marked implied, so only three images are placed.
    const std::vector<TLedTag> three
        = { { WideTag, false }, { MidTag, false }, { PlainTag, true }, { NarrowTag, false } };

    // Top 0, Bottom 40: a column of two (offset (39 - 32) div 2 = 3), then the third in a column
    // as wide as the widest image; the last tag comes first, implied tags are left out.
    EXPECT_EQ(layoutOf(three, QRect(0, 0, 100, 40)),
        (std::vector<TItem> { { NarrowTag, 0, 4, 10, 16 }, { MidTag, 0, 20, 12, 16 }, { WideTag, 16, 4, 16, 16 } }));
    // Room for all three in one column, centred: offset (59 - 48) div 2 = 5.
    EXPECT_EQ(layoutOf(three, QRect(5, 10, 100, 60)),
        (std::vector<TItem> { { NarrowTag, 5, 16, 10, 16 }, { MidTag, 5, 32, 12, 16 }, { WideTag, 5, 48, 16, 16 } }));
    // Lower than one image: one row, centred as far as it goes ((9 - 48) div 2 = -19).
    EXPECT_EQ(layoutOf(three, QRect(0, 0, 100, 10)),
        (std::vector<TItem> {
            { NarrowTag, 0, -18, 10, 16 }, { MidTag, 10, -18, 12, 16 }, { WideTag, 22, -18, 16, 16 } }));
    // No image has any height: one row.
    EXPECT_EQ(layoutOf({ { PlainTag, false }, { LostTag, false } }, QRect(0, 0, 100, 21)),
        (std::vector<TItem> { { LostTag, 0, 11, 0, 0 }, { PlainTag, 0, 11, 0, 0 } }));
    // No tags, or only implied ones, give an empty layout although it started with one item.
    EXPECT_TRUE(layoutOf({}, QRect(0, 0, 100, 40)).empty());
    EXPECT_TRUE(layoutOf({ { WideTag, true } }, QRect(0, 0, 100, 40)).empty());
}

TEST(DrawBlended, ComposesThroughAlphaAndCanvasOpacity)
{
    // Pixel 0 is half red and pixel 1 fully transparent.
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, HalfRed);
    picture.setPixel(1, 0, qRgba(0, 0, 0, 0));
    QImage canvas = White(4, 2);
    QPainter painter(&canvas);
    // At (1,1) the red pixel turns the canvas pink and the transparent one leaves (2,1) white. A
    // null image draws nothing. With painter opacity 0, the opaque picture over the whole canvas
    // leaves no mark, so (0,0) stays white.
    DrawBlended(picture, painter, 1, 1);
    DrawBlended(QImage(), painter, 0, 0);
    painter.setOpacity(0);
    DrawBlended(OpaquePicture(4, 2), painter, 0, 0);
    painter.end();
    EXPECT_TRUE(IsPink(canvas.pixel(1, 1)));
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}

// ---- Damaged data files ---------------------------------------------------------

namespace {

// QA-2 copies QA-1 and replaces its tags, and QA-3 has range bins. QA-1 names the two curve files
// that DamagedData stores as cells.
const char *const SmallLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<library>
  <tags><tag name="cw" caption="Холодный белый"/><tag name="ww" caption="Тёплый белый"/></tags>
  <groups><group name="Series"><led name="QA-1"/><led name="QA-2"/><led name="QA-3"/></group></groups>
  <leds>
    <led Name="QA-1"><synonym value="QA-1 white"/><tags value="cw"/>
      <curve-lux-current filename="Curves\a_fi.spl"/><curve-current-voltage filename="Curves\a_iv.spl"/>
      <bins><bin name="R1" value="100"/><bin name="R2" value="120"/><bin name="R3" value="140"/></bins></led>
    <led Name="QA-2" copy-of="QA-1"><tags value="ww"/></led>
    <led Name="QA-3"><bins values-type="range"><bin name="S1" low="200" high="220"/></bins></led>
  </leds>
</library>
)";

// Everything a library holds that a damaged file could change.
QString Describe(const TQuarvelLibrary &library)
{
    // One line per LED with names, curve files, group index, tag count and each bin's name and
    // flux. Then come the groups with their members and the tags with their captions, so any
    // change in what was loaded gives a different string.
    QString out;
    for (const TLedData &led : library.LedLibrary.Leds) {
        out += QStringLiteral("%1|%2|%3|%4|%5|%6 tags|")
                   .arg(led.Name, led.Names.join(u','), led.CurveLuxCurrent, led.CurveCurrentVoltage,
                       QString::number(led.GroupIndex), QString::number(led.Tags.size()));
        for (int i = 0; i < led.BinCount(); ++i) {
            TBinInfo info;
            led.BinInfoAt(i, info);
            out += QStringLiteral("%1=%2 ").arg(info.Name).arg(info.Flux);
        }
        out += u'\n';
    }
    for (const auto &group : library.GroupLibrary.Groups) {
        out += group->Name + u':';
        for (const TGroupItem &item : group->Items)
            out += u' ' + item.Name;
        out += u'\n';
    }
    for (const TTag &tag : library.TagsLibrary.Tags)
        out += tag.Name + u'=' + tag.Caption + u'\n';
    return out;
}

// A small data file with a packed cell of each kind, and where each cell lies.
class DamagedData : public DataAccess
{
protected:
    // Where one cell lies in FImage, so damage can be aimed at it.
    struct TCellAt
    {
        QString Name;
        QByteArray Data;
        qsizetype Offset; // of the cell in the file
        qsizetype Size; // of the whole cell
        qsizetype DataAt; // of its stored bytes, from Offset
    };

    void SetUp() override
    {
        DataAccess::SetUp();
        // The library and one curve are packed with zlib and the other curve with LZW, so both
        // decoders are run.
        const struct
        {
            const char16_t *name;
            QByteArray data;
            TCellPacking packing;
        } cells[] = {
            { u"bins.xml", SmallLibrary, TCellPacking::Zlib },
            { u"Curves\\a_fi.spl", CurveFile({ { 0, 0 }, { 350, 100 }, { 700, 170 }, { 1000, 215 } }),
                TCellPacking::Zlib },
            { u"Curves\\a_iv.spl", CurveFile({ { 2.6, 0 }, { 2.8, 150 }, { 3.0, 500 }, { 3.2, 1000 } }),
                TCellPacking::LZW },
        };
        for (const auto &cell : cells) {
            const QString name = QString::fromUtf16(cell.name);
            const QByteArray bytes = EncodeContainerCell(name, cell.data, cell.packing);
            // Stored bytes start 20 bytes plus two per name character into the cell. For bins.xml
            // that is 20 + 2 × 8 = 36.
            FCells.push_back({ name, cell.data, FImage.size(), bytes.size(), 20 + 2 * name.size() });
            FImage += bytes;
        }
        FPath = FDir.file(QStringLiteral("Data.container"));
        // FLibrary is still empty on this first open, so the library comparison is skipped. The
        // description taken right after becomes the reference for every later open.
        ASSERT_EQ(Open(FImage), QString());
        FLibrary = Describe(*GlobalLibrary);
    }

    QByteArray CellBytes(int index) const { return FImage.mid(FCells[index].Offset, FCells[index].Size); }

    // The file with one cell replaced.
    QByteArray WithCell(int index, const QByteArray &cell) const
    {
        // Works on a copy, so FImage stays intact for the next case. The replacement may change
        // the file's length.
        return QByteArray(FImage).replace(FCells[index].Offset, FCells[index].Size, cell);
    }

    // Opens the data from the bytes and reads every cell: the error raised,
    // empty when the library and every cell came out exactly as they went in,
    // or a line starting with Wrong when something else came out.
    QString Open(const QByteArray &image)
    {
        // Each attempt starts without global data and rewrites the same file.
        ResetGlobalDataForTesting();
        WriteFileBytesW(FPath, image);
        try {
            OpenDataContainer(FPath);
            // A library that loads but differs from the reference, or a cell that reads back
            // differently, is reported as Wrong.
            if (!FLibrary.isEmpty() && Describe(*GlobalLibrary) != FLibrary)
                return Wrong + QStringLiteral(" library:\n") + Describe(*GlobalLibrary);
            for (const TCellAt &cell : FCells) {
                QByteArray data;
                GlobalContainer->GetCellData(cell.Name, data);
                if (data != cell.Data)
                    return Wrong + QStringLiteral(" cell ") + cell.Name;
            }
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }

    static inline const QString Wrong = QStringLiteral("Wrong");
    std::vector<TCellAt> FCells;
    QByteArray FImage;
    QString FPath;
    QString FLibrary;
};

QByteArray FlipBit(QByteArray bytes, qsizetype bit)
{
    // Bits count from the low bit of byte 0: bit 11 is bit 3 of byte 1.
    bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
    return bytes;
}

QByteArray WithInt64(QByteArray bytes, qsizetype at, qint64 value)
{
    // Writes value as eight little-endian bytes at offset at.
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

} // namespace

TEST_F(DamagedData, EachDamageIsAClearErrorOrTheRightAnswer)
{
    enum { Library, ZlibCurve, LZWCurve };
    const auto stored = [this](int index) { return FCells[index].DataAt; };
    const auto storedSize = [this](int index) { return FCells[index].Size - FCells[index].DataAt; };
    // Length of the library text before <leds>. It keeps tags and groups but no LEDs.
    const qsizetype headerEnd = QByteArray(SmallLibrary).indexOf("<leds>");
    const struct
    {
        const char *what;
        int cell;
        std::function<QByteArray(QByteArray)> damage;
        QString error; // a part of the message, or empty: any error naming the cell
    } cases[] = {
        { "library: a flipped bit in the deflate data", Library,
            [&](QByteArray c) { return FlipBit(c, (stored(Library) + storedSize(Library) / 2) * 8 + 3); }, QString() },
        { "library: a wrong check value", Library, [&](QByteArray c) { return FlipBit(c, (c.size() - 1) * 8); },
            QStringLiteral("incorrect data check") },
        { "library: the stream cut short", Library,
            [&](QByteArray c) {
                // Drops the second half of the stored bytes. It then writes the shortened stored
                // length into the eight bytes just before them, so the sizes agree but the stream
                // ends early.
                c.chop(storedSize(Library) / 2);
                return WithInt64(c, stored(Library) - 8, c.size() - stored(Library));
            },
            QStringLiteral("cut short") },
        { "library: a crafted huge unpacked size", Library,
            [&](QByteArray c) { return WithInt64(c, stored(Library) - 16, qint64(1) << 30); },
            QStringLiteral("unpacked size 1073741824") },
        { "library: cut after its header", Library,
            [&](QByteArray) {
                // A well-formed cell whose text ends before <leds>, so the error is about a
                // library without LEDs, not about the packing.
                return EncodeContainerCell(
                    u"bins.xml"_qs, QByteArray(SmallLibrary).left(headerEnd), TCellPacking::Zlib);
            },
            QStringLiteral("нет ни одного СИД") },
        { "library: stored as it is and cut after its header", Library,
            [&](QByteArray) {
                return EncodeContainerCell(
                    u"bins.xml"_qs, QByteArray(SmallLibrary).left(headerEnd), TCellPacking::Plain);
            },
            QStringLiteral("нет ни одного СИД") },
        { "zlib curve: a flipped bit", ZlibCurve,
            [&](QByteArray c) { return FlipBit(c, (stored(ZlibCurve) + storedSize(ZlibCurve) / 2) * 8 + 5); },
            QString() },
        { "zlib curve: a wrong check value", ZlibCurve,
            [&](QByteArray c) { return FlipBit(c, (c.size() - 2) * 8 + 6); }, QStringLiteral("incorrect data check") },
        { "LZW curve: a flipped bit in the code width", LZWCurve,
            [&](QByteArray c) { return FlipBit(c, stored(LZWCurve) * 8 + 4); }, QString() },
        { "LZW curve: more code bits than the cell holds", LZWCurve,
            [&](QByteArray c) { return FlipBit(c, (stored(LZWCurve) + 4) * 8 + 20); }, QStringLiteral("LZW") },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        // Each case damages a copy of one cell and opens the whole file.
        const QString result = Open(WithCell(row.cell, row.damage(CellBytes(row.cell))));
        // No damage may yield a wrong library or cell. Where no message part is given, an error
        // must name the damaged cell, and an unchanged result is also accepted.
        EXPECT_FALSE(result.startsWith(Wrong)) << result.toStdString();
        if (!row.error.isEmpty()) {
            EXPECT_TRUE(result.contains(row.error)) << result.toStdString();
        } else if (!result.isEmpty()) {
            EXPECT_TRUE(result.contains(FCells[row.cell].Name)) << result.toStdString();
        }
    }
}

TEST_F(DamagedData, EveryFlippedBitOfThePackedLibraryFailsOrChangesNothing)
{
    const TCellAt &library = FCells[0];
    // The library's stored bytes, counted in bits within the file, without the cell header.
    const qsizetype first = (library.Offset + library.DataAt) * 8;
    const qsizetype end = (library.Offset + library.Size) * 8;
    int refused = 0;
    // One open per bit, each with only that bit flipped.
    for (qsizetype bit = first; bit < end; ++bit) {
        const QString result = Open(FlipBit(FImage, bit));
        ASSERT_FALSE(result.startsWith(Wrong)) << "bit " << bit - first << ": " << result.toStdString();
        // Counts refused opens; an empty result means the flip changed nothing that was read.
        refused += !result.isEmpty();
    }
    // Only bits that deflate never reads may change nothing.
    EXPECT_GT(refused, (end - first) * 9 / 10);
}

TEST_F(DataAccess, DataFilesThatAreNoneSayWhatIsWrong)
{
    // A folder with a container's name, an empty file, a container without bins.xml, and a library
    // with groups but no leds section each get their own message. None of them leaves global data
    // behind.
    const QString folder = FDir.file(QStringLiteral("Folder.container"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(OpenError(folder), QStringLiteral("Файл данных \"%1\" - папка, а не файл").arg(folder));
    const QString empty = FDir.write(QStringLiteral("Empty.container"), {});
    EXPECT_EQ(OpenError(empty), QStringLiteral("Файл данных \"%1\" пуст").arg(empty));
    const QString noLibrary = FDir.write(QStringLiteral("Curves.container"),
        ContainerBytes({ { QStringLiteral("curves\\a.spl"), CurveFile({ { 0, 0 }, { 1, 1 } }) } }));
    EXPECT_EQ(
        OpenError(noLibrary), QStringLiteral("В файле данных \"%1\" нет библиотеки СИД (bins.xml)").arg(noLibrary));
    const QString noLeds = FDir.write(QStringLiteral("NoLeds.container"),
        ContainerBytes({ { QStringLiteral("bins.xml"), "<library><groups><group name=\"G\"><led name=\"A\"/>" } }));
    EXPECT_EQ(OpenError(noLeds),
        QStringLiteral("Библиотека СИД в файле данных \"%1\" повреждена: в ней нет ни одного СИД").arg(noLeds));
    EXPECT_EQ(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalLibrary, nullptr);
}

TEST_F(DefaultPlace, FolderInPlaceOfTheDataFileIsNamed)
{
    const QString folder = FExe.file(QStringLiteral("Data/Data.container"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The same folder message comes through the default search after a read-ahead.
    PreloadDataContainer();
    EXPECT_EQ(OpenError(), QStringLiteral("Файл данных \"%1\" - папка, а не файл").arg(folder));
    EXPECT_EQ(GlobalContainer, nullptr);
}
