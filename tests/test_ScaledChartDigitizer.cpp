// The digitizer that analyses its picture in the background: which changes
// make a running analysis stale, the hand-over of an accepted result, and
// quitting while a scan runs. A latch holds the scan where a test needs it.

#include "app/ResMgr.h"
#include "digitizer/ScaledChartDigitizer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

const QString Thin = QStringLiteral(QUARVEL_TEST_DATA "/chartscan/thin.png");
const QString Log = QStringLiteral(QUARVEL_TEST_DATA "/chartscan/log.png");

// Holds every analysis thread at its first look at the stop request until opened.
class TLatch
{
public:
    void Wait()
    {
        std::unique_lock lock(FMutex);
        ++FArrived;
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return FOpen; });
    }
    void Open()
    {
        std::lock_guard lock(FMutex);
        FOpen = true;
        FChanged.notify_all();
    }
    int Arrived()
    {
        std::lock_guard lock(FMutex);
        return FArrived;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FOpen = false;
    int FArrived = 0;
};

std::vector<double> Positions(const TLines &lines)
{
    std::vector<double> positions;
    for (const TLine &line : lines)
        positions.push_back(line.Position);
    return positions;
}

// The lines a scan of the file's picture finds, straight away.
TLines ScanOf(const QString &fileName)
{
    TScaledImage image;
    image.LoadFromFile(fileName);
    TChartImageScaner scaner;
    scaner.AttachFresh(image.Picture());
    scaner.Scan();
    return scaner.HorzLines;
}

class DigitizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager = std::make_unique<TResourceManager>();
        Digitizer = std::make_unique<TScaledChartDigitizer>();
        Digitizer->resize(400, 300);
        Digitizer->OnAnalysisDone = [this](TScaledChartDigitizer *) { ++Done; };
    }

    void TearDown() override
    {
        Latch.Open();
        TScaledChartAnalyzer::SetScanHook(nullptr);
        EXPECT_TRUE(AnalysesEnded());
        Digitizer.reset();
        Manager.reset();
    }

    void HoldScans()
    {
        TScaledChartAnalyzer::SetScanHook([this] { Latch.Wait(); });
    }
    bool ScansHeld(int count)
    {
        return QTest::qWaitFor([&] { return Latch.Arrived() >= count; }, 5000);
    }
    // Every analysis thread has ended (their waiters go with them) and what
    // they posted has been delivered.
    bool AnalysesEnded()
    {
        const bool ended = QTest::qWaitFor([this] { return Manager->ControllerCount() == 0; }, 10000);
        QCoreApplication::processEvents();
        return ended;
    }

    // Lets the held scans go: of them, only the analysis of Log is taken.
    void ExpectOnlyLogTaken(const TScaledChartDigitizer &digitizer)
    {
        Latch.Open();
        ASSERT_TRUE(AnalysesEnded());
        EXPECT_EQ(Done, 1);
        ASSERT_NE(digitizer.Analysis(), nullptr);
        EXPECT_EQ(Positions(digitizer.Analysis()->HorzLines), Positions(ScanOf(Log)));
    }

    std::unique_ptr<TResourceManager> Manager;
    std::unique_ptr<TScaledChartDigitizer> Digitizer;
    TLatch Latch;
    int Done = 0;
};

} // namespace

TEST_F(DigitizerTest, ChangeCountMovesWithEveryStateChange)
{
    const struct
    {
        const char *Name;
        bool From;
        bool To;
        uint64_t Added;
    } cases[] = {
        { "false to false", false, false, 0 },
        { "false to true", false, true, 1 },
        { "true to true", true, true, 1 },
        { "true to false", true, false, 1 },
    };
    for (const auto &c : cases) {
        Digitizer->TScaledImageDescartesPoints::SetCalibrationChanged(c.From);
        const uint64_t before = Digitizer->ChangeCount();
        Digitizer->SetCalibrationChanged(c.To);
        EXPECT_EQ(Digitizer->ChangeCount() - before, c.Added) << c.Name;
        EXPECT_EQ(Digitizer->CalibrationChanged(), c.To) << c.Name;
    }

    // A load counts once, and once more when it clears a changed calibration.
    Digitizer->SetCalibrationChanged(true);
    uint64_t before = Digitizer->ChangeCount();
    Digitizer->LoadFromFile(Thin);
    EXPECT_EQ(Digitizer->ChangeCount() - before, 2u);
    before = Digitizer->ChangeCount();
    Digitizer->LoadFromFile(Thin);
    EXPECT_EQ(Digitizer->ChangeCount() - before, 1u);
    // A picture that cannot be read changes nothing and starts no analysis.
    before = Digitizer->ChangeCount();
    EXPECT_ANY_THROW(Digitizer->LoadFromFile(QStringLiteral(QUARVEL_TEST_DATA "/chartscan/expected.txt")));
    EXPECT_EQ(Digitizer->ChangeCount(), before);
    before = Digitizer->ChangeCount();
    Digitizer->Clear();
    EXPECT_EQ(Digitizer->ChangeCount() - before, 1u);
}

TEST_F(DigitizerTest, AcceptedResultIsHandedOver)
{
    Digitizer->LoadFromFile(Log);
    EXPECT_EQ(Digitizer->Analysis(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Done == 1; }, 10000));
    ASSERT_NE(Digitizer->Analysis(), nullptr);
    EXPECT_EQ(Positions(Digitizer->Analysis()->HorzLines), Positions(ScanOf(Log)));
    // The scanner keeps the 24-bit copy of the picture shown, for snapping.
    EXPECT_EQ(Digitizer->Analysis()->Picture().format(), QImage::Format_RGB888);
    EXPECT_EQ(Digitizer->Analysis()->Picture().size(), Digitizer->Picture().size());
    EXPECT_EQ(
        Digitizer->Analysis()->Picture().pixelColor(100, 100).rgb(), Digitizer->Picture().pixelColor(100, 100).rgb());

    Digitizer->Clear();
    EXPECT_EQ(Digitizer->Analysis(), nullptr);
}

TEST_F(DigitizerTest, StaleResultsAreDropped)
{
    // A second load while the first is analysed: only the second result counts.
    HoldScans();
    Digitizer->LoadFromFile(Thin);
    ASSERT_TRUE(ScansHeld(1));
    Digitizer->LoadFromFile(Log);
    ASSERT_TRUE(ScansHeld(2));
    ExpectOnlyLogTaken(*Digitizer);
}

TEST_F(DigitizerTest, MovingACalibrationPointDropsTheResult)
{
    Digitizer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Digitizer.get()));
    Digitizer->CoordBox = { 50, 250, 0, 0, 350, 20, 10, 2 };
    auto *calibration = new TVisualPoint(Digitizer.get());
    calibration->PointType = 5;
    calibration->Flags |= TVisualPoint::pfMovable;

    HoldScans();
    Digitizer->LoadFromFile(Thin);
    ASSERT_TRUE(ScansHeld(1));
    // The user drags calibration point 1 while the scan runs.
    const QPoint at = Digitizer->ImageToScreen(QPoint(50, 250));
    QTest::mousePress(Digitizer.get(), Qt::LeftButton, {}, at);
    QTest::mouseMove(Digitizer.get(), at + QPoint(15, 4));
    QTest::mouseRelease(Digitizer.get(), Qt::LeftButton, {}, at + QPoint(15, 4));
    EXPECT_EQ(Digitizer->CoordBox.P1X, 65);
    Latch.Open();
    ASSERT_TRUE(AnalysesEnded());
    EXPECT_EQ(Done, 0);
    EXPECT_EQ(Digitizer->Analysis(), nullptr);
}

TEST_F(DigitizerTest, DestroyedDigitizerGetsNothing)
{
    HoldScans();
    Digitizer->LoadFromFile(Thin);
    ASSERT_TRUE(ScansHeld(1));
    const TScaledChartDigitizer *gone = Digitizer.get();
    const uint64_t serial = gone->Serial();
    Digitizer.reset();
    EXPECT_FALSE(TScaledChartDigitizer::IsLive(gone, serial));
    Latch.Open();
    ASSERT_TRUE(AnalysesEnded());
    EXPECT_EQ(Done, 0);
}

TEST_F(DigitizerTest, NewDigitizerAtAFreedAddressIsNotTheOldOne)
{
    // The same storage twice, as an allocator may hand it out again; both at
    // the same ChangeCount after their first load.
    Digitizer.reset();
    alignas(TScaledChartDigitizer) static unsigned char storage[sizeof(TScaledChartDigitizer)];
    HoldScans();
    auto *first = new (storage) TScaledChartDigitizer;
    first->LoadFromFile(Thin);
    ASSERT_TRUE(ScansHeld(1));
    first->~TScaledChartDigitizer();
    auto *second = new (storage) TScaledChartDigitizer;
    second->OnAnalysisDone = [this](TScaledChartDigitizer *) { ++Done; };
    second->LoadFromFile(Log);
    ASSERT_TRUE(ScansHeld(2));
    ExpectOnlyLogTaken(*second);
    second->~TScaledChartDigitizer();
}

TEST_F(DigitizerTest, QuittingMidScanEndsAtOnce)
{
    HoldScans();
    Digitizer->LoadFromFile(Thin);
    ASSERT_TRUE(ScansHeld(1));
    EXPECT_EQ(Manager->DescribeControllers().size(), 1);
    EXPECT_TRUE(Manager->DescribeControllers().value(0).endsWith(QStringLiteral("desc: Chart analysis thread")));

    // The first close request of the main window.
    Manager->Finalize();
    EXPECT_FALSE(Manager->CanClose());
    Latch.Open();
    // The thread ends at its next look, long before the manager's 5-second poll.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Manager->CanClose(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Done, 0);
    EXPECT_EQ(Digitizer->Analysis(), nullptr);
}
