/*
 * Runs the chart analysis of a digitizer's picture on its own thread and accepts the result only
 * if it still fits. Each load bumps the change count and starts a self-freeing analyser holding
 * the digitizer's address, serial and count. The scan polls Stopping, and a finished scan is
 * handed over through Synchronize, where IsLive rejects a destroyed digitizer and HandOver rejects
 * a stale count; an accepted result is announced by a posted event.
 */
#include "digitizer/ScaledChartDigitizer.h"

#include "app/DebugMessages.h"

#include <QCoreApplication>

#include <mutex>
#include <unordered_map>

namespace {

// Interface thread only: each live digitizer with its serial number, so that
// a new digitizer at a freed one's address is not taken for it.
std::unordered_map<const TScaledChartDigitizer *, uint64_t> &LiveDigitizers()
{
    // Function-local static, so the map exists before the first digitizer is built, whatever the
    // order of static initialisation.
    static std::unordered_map<const TScaledChartDigitizer *, uint64_t> live;
    return live;
}
uint64_t GLastSerial = 0;

std::mutex GHookMutex;
std::function<void()> GScanHook;

} // namespace

// ---- TScaledChartDigitizer

TScaledChartDigitizer::TScaledChartDigitizer(QWidget *parent)
    : TScaledImageDescartesPoints(parent)
    , FSerial(++GLastSerial)
{
    LiveDigitizers()[this] = FSerial;
}

TScaledChartDigitizer::~TScaledChartDigitizer()
{
    LiveDigitizers().erase(this);
}

// Both must match: a digitizer built at a freed one's address gets a new serial, so an old
// analyser's check fails.
bool TScaledChartDigitizer::IsLive(const TScaledChartDigitizer *digitizer, uint64_t serial)
{
    const auto found = LiveDigitizers().find(digitizer);
    return found != LiveDigitizers().end() && found->second == serial;
}

void TScaledChartDigitizer::LoadFromFile(const QString &fileName)
{
    TScaledImageDescartesPoints::LoadFromFile(fileName);
    // Bumped after the base load, so an analyser started before it holds an older count and
    // HandOver refuses its result.
    ++FChangeCount;
    (new TScaledChartAnalyzer(this))->Start();
}

void TScaledChartDigitizer::LoadPicture(const QImage &picture)
{
    SetPicture(picture);
    SetCalibrationChanged(false);
    ++FChangeCount;
    (new TScaledChartAnalyzer(this))->Start();
}

void TScaledChartDigitizer::Clear()
{
    TScaledImageDescartesPoints::Clear();
    ++FChangeCount;
    FAnalysis.reset();
}

void TScaledChartDigitizer::SetCalibrationChanged(bool value)
{
    // Setting false while already false leaves the count alone; every other change bumps it.
    if (value || CalibrationChanged())
        ++FChangeCount;
    TScaledImageDescartesPoints::SetCalibrationChanged(value);
}

void TScaledChartDigitizer::HandOver(std::unique_ptr<TChartImageScaner> &scaner, uint64_t changeCount)
{
    // A stale result is refused and the scanner stays with the caller, freed with the analyser.
    if (changeCount != FChangeCount)
        return;
    // The scanner keeps the analyser's 24-bit copy: it holds the same pixels
    // as the picture shown, and converting a large picture again here would
    // stall the window.
    FAnalysis = std::move(scaner);
    QCoreApplication::postEvent(this, new QEvent(AnalysisDoneMessage));
}

bool TScaledChartDigitizer::event(QEvent *event)
{
    if (event->type() != AnalysisDoneMessage)
        return TScaledImageDescartesPoints::event(event);
    if (OnAnalysisDone)
        OnAnalysisDone(this);
    return true;
}

// ---- TScaledChartAnalyzer

TScaledChartAnalyzer::TScaledChartAnalyzer(TScaledChartDigitizer *digitizer)
    : FDigitizer(digitizer)
    , FSerial(digitizer->Serial())
    , FPicture(digitizer->Picture()) // shared, not copied: the control only ever replaces its picture
    , FChangeCount(digitizer->ChangeCount())
    , FScaner(std::make_unique<TChartImageScaner>())
{
    SetFreeOnTerminate(true);
    FWaiter = TResourceControllerRef::Create<TThreadWaitingController>(this, QStringLiteral("Chart analysis thread"));
}

TScaledChartAnalyzer::~TScaledChartAnalyzer() = default;

std::function<void()> TScaledChartAnalyzer::SetScanHook(std::function<void()> hook)
{
    std::lock_guard lock(GHookMutex);
    std::swap(GScanHook, hook);
    return hook;
}

bool TScaledChartAnalyzer::Stopping() const
{
    {
        // Copied under the lock and called outside it, so a hook that blocks or calls SetScanHook
        // cannot deadlock on the mutex.
        std::function<void()> hook;
        {
            std::lock_guard lock(GHookMutex);
            hook = GScanHook;
        }
        if (hook)
            hook();
    }
    if (StopRequested())
        return true;
    bool finalizing = false;
    FWaiter.With([&finalizing](TCustomResourceController &waiter) { finalizing = waiter.FinalizeRequested; });
    return finalizing;
}

void TScaledChartAnalyzer::Execute()
{
    try {
        FScaner->AttachFresh(FPicture);
        FPicture = QImage();
        // Stopping is asked again after a finished scan, so a stop arriving at the very end still
        // skips the hand-over.
        if (!FScaner->Scan([this] { return Stopping(); }) || Stopping())
            return;
        Synchronize([this] {
            // Runs on the interface thread; FDigitizer is dereferenced only after IsLive confirms
            // it still exists.
            if (TScaledChartDigitizer::IsLive(FDigitizer, FSerial))
                FDigitizer->HandOver(FScaner, FChangeCount);
        });
    } catch (const std::exception &error) {
        // Failures are only logged: nothing is handed over, and the thread still frees itself.
        DebugMessage(QStringLiteral("Chart analysis thread: ") + QString::fromUtf8(error.what()));
    }
}
