#pragma once

// The chart scanner: separates ink from paper by clustering a picture's grey
// levels and finds the grid lines as rows and columns that are mostly ink;
// also moves a clicked point onto the centre of the ink around it. Works on a
// 24-bit copy of the picture, so it can run on a thread of its own.

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <vector>

class TClusterItems;

// (21 R + 71 G + 7 B) div 100: 0 to 252.
constexpr int GreyLevel(int r, int g, int b)
{
    return (21 * r + 71 * g + 7 * b) / 100;
}

struct TLine
{
    double Position; // picture pixels
};
using TLines = std::vector<TLine>;
using TCountArray = std::vector<uint64_t>;

class TChartImageScaner
{
public:
    // Works on the picture from now on, as 24 bits per pixel (a picture with
    // transparency as if laid on white paper). The lines stay as they are.
    void Attach(const QImage &picture);
    // Attach, and forget the lines.
    void AttachFresh(const QImage &picture);
    const QImage &Picture() const { return FPicture; }

    // Asked every few rows; true ends the scan at once.
    using TStopCheck = std::function<bool()>;
    // Finds the grid lines. A picture without ink, of one grey level or empty
    // gives none. False when stopped (the lines are then empty).
    bool Scan(const TStopCheck &stopRequested = {});

    // The centre of the ink in the square of +-radius around the point, cut to
    // the picture; false (and the point kept) when there is none.
    bool SnapToInk(QPoint point, int radius, QPoint &result) const;

    TLines VertLines; // x of vertical grid lines, ascending
    TLines HorzLines; // y of horizontal grid lines, ascending

    // The grid lines of a profile of n counters, each of rows or columns of the
    // given length: one per group of neighbours more than half as dark as the
    // darkest, at their fill-weighted centre, ascending.
    static TLines LinesOfProfile(const TCountArray &profile, uint64_t length);
    // Rows checked between two looks at the stop check.
    static constexpr int StopCheckRows = 32;

private:
    QImage FPicture;
};

// The grey level of each group of grey-level items: Round(sum(A B) / sum(B) 255).
std::vector<int> GroupLevels(TClusterItems &items);
