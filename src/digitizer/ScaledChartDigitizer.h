#pragma once

// The digitizer control that analyses its picture in the background: each
// load starts a TScaledChartAnalyzer on a private copy, and its result (the
// grid lines, and the scanner that snaps clicks to ink) is taken as Analysis
// only while nothing has changed since: not a new load, a clearing, nor a
// moved or deleted calibration or curve point. ChangeCount tells the states
// apart.
//
// The hand-over, ChangeCount and the list of live digitizers are touched on
// the interface thread only.

#include "app/ResMgr.h"
#include "digitizer/ChartImageScan.h"
#include "digitizer/ScaledImageDecartes.h"
#include "platform/Threads.h"

#include <QEvent>

#include <cstdint>
#include <functional>
#include <memory>

class TScaledChartDigitizer : public TScaledImageDescartesPoints
{
    Q_OBJECT

public:
    // Delivered to the digitizer after an accepted result; calls OnAnalysisDone.
    static constexpr QEvent::Type AnalysisDoneMessage = QEvent::Type(QEvent::User + 10);

    explicit TScaledChartDigitizer(QWidget *parent = nullptr);
    ~TScaledChartDigitizer() override;

    uint64_t ChangeCount() const { return FChangeCount; }
    // The last accepted result, or none.
    const TChartImageScaner *Analysis() const { return FAnalysis.get(); }
    std::function<void(TScaledChartDigitizer *sender)> OnAnalysisDone;

    // Loads as the base does, then analyses the new picture in the background.
    void LoadFromFile(const QString &fileName) override;
    // Takes a picture from elsewhere (the clipboard) as a load: the
    // calibration counts as unchanged and the analysis starts.
    void LoadPicture(const QImage &picture);
    // Empties the picture and drops the analysis.
    void Clear() override;
    // A change to or from a changed calibration makes a running analysis stale.
    void SetCalibrationChanged(bool value) override;

    // Tells digitizers apart over the whole run, even at one address.
    uint64_t Serial() const { return FSerial; }
    // True while the digitizer with this address and serial exists.
    static bool IsLive(const TScaledChartDigitizer *digitizer, uint64_t serial);

protected:
    bool event(QEvent *event) override;

private:
    friend class TScaledChartAnalyzer;
    // The analyser's result for the state seen at changeCount: taken when it is still current.
    void HandOver(std::unique_ptr<TChartImageScaner> &scaner, uint64_t changeCount);

    const uint64_t FSerial;
    uint64_t FChangeCount = 0;
    std::unique_ptr<TChartImageScaner> FAnalysis;
};

// Scans a copy of the digitizer's picture on a thread that frees itself at
// its end, watched by the resource manager as "Chart analysis thread"; a
// finalizing manager or a stop request ends the scan within a few rows.
class TScaledChartAnalyzer : public Platform::TThread
{
public:
    // Copies the picture and the ChangeCount; call Start afterwards.
    explicit TScaledChartAnalyzer(TScaledChartDigitizer *digitizer);
    ~TScaledChartAnalyzer() override;

    // Tests hold the scan here: called on the analysis thread at every look at
    // the stop request (the first before any row). Returns the previous one.
    static std::function<void()> SetScanHook(std::function<void()> hook);

protected:
    void Execute() override;

private:
    bool Stopping() const;

    TScaledChartDigitizer *FDigitizer; // only compared and used on the interface thread
    uint64_t FSerial;
    QImage FPicture;
    uint64_t FChangeCount;
    std::unique_ptr<TChartImageScaner> FScaner;
    TResourceControllerRef FWaiter;
};
