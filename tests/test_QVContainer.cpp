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
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString OpenError(const QString &path = QString())
{
    try {
        OpenDataContainer(path);
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

const QString NoData = QStringLiteral("no Container and no TQuarvelLibrary initialized");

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
        RegisterCurveFormats();
        ResetGlobalDataForTesting();
    }
    void TearDown() override { ResetGlobalDataForTesting(); }

    TempDir FDir;
};

// The application object with its folder rules: the program in its own folder.
class DefaultPlace : public DataAccess
{
protected:
    void SetUp() override
    {
        DataAccess::SetUp();
        FApp = std::make_unique<TMyApp>(QStringList { QStringLiteral("prog") });
        // Its own application-data folder per test: the tests share one home.
        FApp->SetAppName(QStringLiteral("QuarvelDataTest-")
            + QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()));
        FApp->Files->SetExeFolderForTesting(FExe.path());
        MyApp = FApp.get();
    }
    void TearDown() override
    {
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
    const QString appData = MyApp->Files->AppDataFile(QStringLiteral("Data.container"), QStringLiteral("Data"));
    WriteFileBytesW(appData, ContainerBytes({ { QStringLiteral("bins.xml"), LibraryOf("FromAppData") } }));
    FExe.write(QStringLiteral("Data/Data.container"),
        ContainerBytes({ { QStringLiteral("bins.xml"), LibraryOf("FromProgram") } }));

    OpenDataContainer();
    ASSERT_NE(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalContainer->FileName(), FExe.path() + QStringLiteral("/Data/Data.container"));
    EXPECT_EQ(GlobalContainer->AccessMode(), 2);
    ASSERT_NE(GlobalLibrary, nullptr);
    EXPECT_NE(GlobalLibrary->FindLED(u"FromProgram"), nullptr);
    EXPECT_EQ(GlobalLibrary->FindLED(u"FromAppData"), nullptr);

    // Open stays open: a later call changes nothing.
    TQuarvelDataContainer *first = GlobalContainer;
    OpenDataContainer(appData);
    EXPECT_EQ(GlobalContainer, first);

    // Without the program's copy the user's one is taken.
    ResetGlobalDataForTesting();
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
    OpenDataContainer(appData);
    EXPECT_EQ(GlobalContainer->FileName(), appData);
    EXPECT_NE(GlobalLibrary->FindLED(u"FromAppData"), nullptr);
    EXPECT_EQ(GlobalLibrary->FindLED(u"FromProgram"), nullptr);

    // A file changed after it was read ahead is read again.
    ResetGlobalDataForTesting();
    PreloadDataContainer();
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
    FExe.write(QStringLiteral("Data/Data.container"),
        ContainerBytes(
            { { QStringLiteral("bins.xml"), "<library><leds><led Name=\"X\" copy-of=\"Y\"/></leds></library>" } }));
    PreloadDataContainer();
    EXPECT_EQ(OpenError(), QStringLiteral("LED declared as Y, but source not found"));
    EXPECT_NE(GlobalContainer, nullptr);
    EXPECT_NE(GlobalLibrary, nullptr);

    ResetGlobalDataForTesting();
    FExe.write(QStringLiteral("Data/Data.container"),
        ContainerBytes({ { QStringLiteral("curves\\a.spl"), CurveFile({ { 0, 0 }, { 1, 1 } }) } }));
    PreloadDataContainer();
    EXPECT_EQ(OpenError(), NoData);
    EXPECT_EQ(GlobalContainer, nullptr);
}

TEST_F(DefaultPlace, NoDataFileAnywhere)
{
    PreloadDataContainer(); // nothing to read ahead
    // The usual places are named, and looking made no empty user data folder.
    const QString error = OpenError();
    EXPECT_TRUE(error.startsWith(NoData + QStringLiteral(" (searched: ") + FExe.path()
                    + QStringLiteral("/Data/Data.container, ")))
        << error.toStdString();
    const QString userData = qEnvironmentVariable("XDG_DATA_HOME") + u'/' + MyApp->AppName + QStringLiteral("/Data");
    EXPECT_TRUE(error.contains(userData + QStringLiteral("/Data.container"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(userData));
    EXPECT_EQ(GlobalContainer, nullptr);
    EXPECT_EQ(GlobalLibrary, nullptr);
    EXPECT_EQ(OpenError(FDir.file(QStringLiteral("none.container"))), NoData);
}

TEST_F(DataAccess, LibraryFromALooseFileBesideTheContainer)
{
    const QString path = FDir.write(QStringLiteral("Data/Data.container"),
        ContainerBytes({ { QStringLiteral("curves\\a.spl"), CurveFile({ { 0, 0 }, { 1, 1 } }) } }));
    // Without a library anywhere the container is refused.
    EXPECT_EQ(OpenError(path), NoData);
    EXPECT_EQ(GlobalContainer, nullptr);

    FDir.write(QStringLiteral("Data/bins.xml"), LibraryOf("Loose"));
    OpenDataContainer(path);
    ASSERT_NE(GlobalLibrary, nullptr);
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
    EXPECT_EQ(OpenError(path), QString());
}

TEST_F(DataAccess, LoadCurve)
{
    OpenTestData(FDir,
        { { QStringLiteral("bins.xml"), "<library/>" },
            { QStringLiteral("curves\\good.spl"), CurveFile({ { 0, 0 }, { 1, 2 }, { 2, 3 } }) },
            { QStringLiteral("curves\\empty.spl"), QByteArray() },
            { QStringLiteral("curves\\bad.spl"), "ZTpl2 and nothing more" } });
    std::unique_ptr<TSplineApprox> curve;
    ASSERT_TRUE(LoadCurve(curve, QStringLiteral("Curves/Good.spl")));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Count(), 3);
    EXPECT_EQ(curve->FileName(), QStringLiteral("Curves/Good.spl"));

    // An empty name leaves the curve alone; a missing or empty file releases it.
    TSplineApprox *kept = curve.get();
    EXPECT_FALSE(LoadCurve(curve, QString()));
    EXPECT_EQ(curve.get(), kept);
    EXPECT_FALSE(LoadCurve(curve, QStringLiteral("curves\\none.spl")));
    EXPECT_EQ(curve, nullptr);
    LoadCurve(curve, QStringLiteral("curves\\good.spl"));
    EXPECT_FALSE(LoadCurve(curve, QStringLiteral("curves\\empty.spl")));
    EXPECT_EQ(curve, nullptr);

    LoadCurve(curve, QStringLiteral("curves\\good.spl"));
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
    image.setPixel(5, 3, Blue);
    return image;
}

QImage OpaquePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Blue);
    return image;
}

QByteArray Encoded(const QImage &image, TImageFormat format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveBitmapToStream(image, buffer, format);
    return buffer.data();
}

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

enum : int { WideTag, MidTag, NarrowTag, PlainTag, BrokenTag, LostTag };

class Pictures : public DataAccess
{
protected:
    void SetUp() override
    {
        DataAccess::SetUp();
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
    EXPECT_EQ(png->Key, QStringLiteral("P1"));
    EXPECT_TRUE(png->Bitmap.hasAlphaChannel());
}

TEST_F(Pictures, NamesSynonymsAndIdShareOneItem)
{
    const TLEDBitmapsCacheItem *item = GetLEDPicture(QStringLiteral("png-syn"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(GetLEDPicture(QStringLiteral("PNG")), item);
    EXPECT_EQ(GetLEDPicture(QStringLiteral("P1")), item);

    // An LED without a picture is cached all the same.
    for (const char *name : { "None", "Lost" }) {
        const TLEDBitmapsCacheItem *none = GetLEDPicture(QString::fromLatin1(name));
        ASSERT_NE(none, nullptr) << name;
        EXPECT_TRUE(none->Bitmap.isNull()) << name;
        EXPECT_TRUE(none->Data.isEmpty()) << name;
        EXPECT_EQ(GetLEDPicture(QString::fromLatin1(name)), none) << name;
    }
    EXPECT_EQ(GetLEDPicture(QStringLiteral("No such LED")), nullptr);
}

TEST_F(Pictures, UndecodablePictureIsReportedOnceThenEmpty)
{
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
    EXPECT_EQ(TagImageWidth(WideTag), 16);
    EXPECT_EQ(TagImageHeight(MidTag), 16);
    EXPECT_EQ(TagImageWidth(MidTag), 12);
    EXPECT_EQ(&GetTagBitmap(WideTag), &GetTagBitmap(WideTag)); // decoded once
    QByteArray data;
    GetTagImageData(PlainTag, data);
    EXPECT_TRUE(data.isEmpty());
    for (int tag : { int(PlainTag), int(LostTag), 99, -1 }) {
        EXPECT_EQ(TagImageWidth(tag), 0) << tag;
        EXPECT_EQ(TagImageHeight(tag), 0) << tag;
    }
    EXPECT_THROW(GetTagBitmap(BrokenTag), EInvalidGraphic);
    EXPECT_TRUE(GetTagBitmap(BrokenTag).isNull());

    // Without an image nothing is drawn and x stays; with one x moves on by its width.
    QImage canvas = White(40, 20);
    QPainter painter(&canvas);
    int x = 2;
    DrawTagImage(PlainTag, painter, 255, 0, x);
    EXPECT_EQ(x, 2);
    DrawTagImage(NarrowTag, painter, 255, 2, x);
    EXPECT_EQ(x, 12);
    DrawTagImage(WideTag, painter, 128, 2, x);
    EXPECT_EQ(x, 28);
    painter.end();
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
    EXPECT_TRUE(layoutOf({}, QRect(0, 0, 100, 40)).empty());
    EXPECT_TRUE(layoutOf({ { WideTag, true } }, QRect(0, 0, 100, 40)).empty());
}

TEST(DrawBlended, ComposesThroughAlphaAndCanvasOpacity)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, HalfRed);
    picture.setPixel(1, 0, qRgba(0, 0, 0, 0));
    QImage canvas = White(4, 2);
    QPainter painter(&canvas);
    DrawBlended(picture, painter, 1, 1);
    DrawBlended(QImage(), painter, 0, 0);
    painter.setOpacity(0);
    DrawBlended(OpaquePicture(4, 2), painter, 0, 0);
    painter.end();
    EXPECT_TRUE(IsPink(canvas.pixel(1, 1)));
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}
