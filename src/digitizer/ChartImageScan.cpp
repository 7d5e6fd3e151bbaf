#include "digitizer/ChartImageScan.h"

#include "digitizer/Clusterisation.h"
#include "digitizer/ScaledView.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

// The weights add up to 99, so the sum stays below 25,300; a multiply and a
// shift divide by 100 exactly there, which the loop below proves.
constexpr int GreyOfSum(int sum)
{
    return int((unsigned(sum) * 5243u) >> 19);
}

constexpr bool DivisionIsExact()
{
    for (int sum = 0; sum <= 255 * 99; ++sum)
        if (GreyOfSum(sum) != sum / 100)
            return false;
    return true;
}
static_assert(DivisionIsExact());

inline int FastGrey(const uchar *rgb)
{
    return GreyOfSum(21 * rgb[0] + 71 * rgb[1] + 7 * rgb[2]);
}

// One item per grey level that passes; A = level / 255, B = count / area.
void AddLevels(TClusterItems &items, const std::array<uint64_t, 256> &histogram, uint64_t minCount, double area)
{
    for (int level = 0; level < 256; ++level)
        if (histogram[size_t(level)] > minCount)
            items.Add(level / 255.0, double(histogram[size_t(level)]) / area);
}

// The fill-weighted mean A of a set of items.
template<class TItems> double WeightedA(const TItems &group)
{
    double weighted = 0;
    double weights = 0;
    for (const TCluster_2D_Dbl_Square *item : group) {
        weighted += item->A * item->B;
        weights += item->B;
    }
    return weighted / weights;
}

} // namespace

std::vector<int> GroupLevels(TClusterItems &items)
{
    std::vector<int> levels;
    for (int g = 0; g < items.GroupCount(); ++g)
        levels.push_back(RoundHalfEven(WeightedA(items.Group(g).Items) * 255));
    return levels;
}

void TChartImageScaner::Attach(const QImage &picture)
{
    if (picture.format() == QImage::Format_RGB888 || picture.isNull()) {
        FPicture = picture;
        return;
    }
    if (!picture.hasAlphaChannel()) {
        FPicture = picture.convertToFormat(QImage::Format_RGB888);
        return;
    }
    // Transparent parts count as paper.
    const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage opaque(picture.size(), QImage::Format_RGB888);
    for (int y = 0; y < opaque.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        uchar *out = opaque.scanLine(y);
        for (int x = 0; x < opaque.width(); ++x) {
            const int paper = 255 - qAlpha(in[x]);
            out[3 * x] = uchar(qRed(in[x]) + paper);
            out[3 * x + 1] = uchar(qGreen(in[x]) + paper);
            out[3 * x + 2] = uchar(qBlue(in[x]) + paper);
        }
    }
    FPicture = opaque;
}

void TChartImageScaner::AttachFresh(const QImage &picture)
{
    Attach(picture);
    VertLines.clear();
    HorzLines.clear();
}

bool TChartImageScaner::Scan(const TStopCheck &stopRequested)
{
    VertLines.clear();
    HorzLines.clear();
    const int width = FPicture.width();
    const int height = FPicture.height();
    if (width <= 0 || height <= 0)
        return true;
    const auto stopped = [&stopRequested](int y) { return y % StopCheckRows == 0 && stopRequested && stopRequested(); };

    // The grey levels are kept, so the profiles need not convert the picture again.
    std::vector<uchar> grey(size_t(width) * size_t(height));
    std::array<uint64_t, 256> histogram {};
    for (int y = 0; y < height; ++y) {
        if (stopped(y))
            return false;
        const uchar *rgb = FPicture.constScanLine(y);
        uchar *row = grey.data() + size_t(y) * size_t(width);
        // Four partial histograms, so that runs of one level do not wait on one counter.
        std::array<std::array<uint32_t, 256>, 4> partial {};
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            for (int k = 0; k < 4; ++k) {
                const int level = FastGrey(rgb + 3 * (x + k));
                row[x + k] = uchar(level);
                ++partial[size_t(k)][size_t(level)];
            }
        }
        for (; x < width; ++x) {
            const int level = FastGrey(rgb + 3 * x);
            row[x] = uchar(level);
            ++partial[0][size_t(level)];
        }
        for (int level = 0; level < 256; ++level)
            histogram[size_t(level)] += uint64_t(partial[0][size_t(level)]) + partial[1][size_t(level)]
                + partial[2][size_t(level)] + partial[3][size_t(level)];
    }

    const double area = double(width) * double(height);
    TClusterItems colours(&TColorClusterItem::Class);
    AddLevels(colours, histogram, uint64_t((width + height) / 2 / 3), area);
    colours.FindThreshold(5, 100 / area);
    if (colours.GroupCount() < 2)
        return true;
    const std::vector<int> levels = GroupLevels(colours);
    // The darkest group and the one darker than the rest, as the groups come.
    int v = levels[0];
    int w = levels[1];
    for (size_t g = 1; g < levels.size(); ++g) {
        if (levels[g] < v) {
            w = v;
            v = levels[g];
        }
    }
    const int ink = (v + w) / 2;

    TCountArray rows(size_t(height), 0);
    std::vector<uint32_t> columns(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        if (stopped(y))
            return false;
        const uchar *row = grey.data() + size_t(y) * size_t(width);
        uint32_t count = 0;
        for (int x = 0; x < width; ++x) {
            const uint32_t dark = row[x] <= ink;
            count += dark;
            columns[size_t(x)] += dark;
        }
        rows[size_t(y)] = count;
    }
    HorzLines = LinesOfProfile(rows, uint64_t(width));
    VertLines = LinesOfProfile(TCountArray(columns.begin(), columns.end()), uint64_t(height));
    return true;
}

TLines TChartImageScaner::LinesOfProfile(const TCountArray &profile, uint64_t length)
{
    TLines lines;
    const size_t n = profile.size();
    if (n == 0 || length == 0)
        return lines;
    const uint64_t darkest = *std::max_element(profile.begin(), profile.end());
    if (darkest == 0)
        return lines;
    TClusterItems items(&TLineClusterItem::Class);
    std::vector<size_t> rows; // of the items
    for (size_t i = 0; i < n; ++i) {
        if (double(profile[i]) / double(darkest) > 0.5) {
            items.Add(double(i) / double(n), double(profile[i]) / double(length));
            rows.push_back(i);
        }
    }
    // A fill difference of 0.00001 and a position difference of 0.01 apart.
    items.SetThreshold(0.10001);

    const int count = items.Count();
    std::unordered_map<const TCluster_2D_Dbl_Square *, int> indexOf;
    for (int i = 0; i < count; ++i)
        indexOf[&items.Item(i)] = i;
    TDisjointSets lineOf(count);
    for (int g = 0; g < items.GroupCount(); ++g) {
        const TClusterItemArray &group = items.Group(g).Items;
        for (const TCluster_2D_Dbl_Square *item : group)
            lineOf.Join(indexOf[group.front()], indexOf[item]);
    }
    // A blurred line has a dark core between lighter edges, and a crisp one
    // is a single row: rows that fit no group of similar fill would be lost.
    // Each such row joins the line of an adjacent dark row (the darker of two),
    // whatever its fill; with none, it is a line of its own. The groups
    // themselves stay apart.
    for (int i = 0; i < count; ++i) {
        if (items.Item(i).Visited)
            continue;
        const bool before = i > 0 && rows[size_t(i - 1)] + 1 == rows[size_t(i)];
        const bool after = i + 1 < count && rows[size_t(i + 1)] == rows[size_t(i)] + 1;
        if (before && (!after || items.Item(i - 1).B >= items.Item(i + 1).B))
            lineOf.Join(i, i - 1);
        else if (after)
            lineOf.Join(i, i + 1);
    }

    // One line per set, at its fill-weighted centre.
    std::vector<TClusterItemArray> sets { size_t(count) };
    for (int i = 0; i < count; ++i)
        sets[size_t(lineOf.Find(i))].push_back(&items.Item(i));
    for (const TClusterItemArray &set : sets)
        if (!set.empty())
            lines.push_back({ double(n) * WeightedA(set) });
    std::sort(lines.begin(), lines.end(), [](const TLine &a, const TLine &b) { return a.Position < b.Position; });
    return lines;
}

bool TChartImageScaner::SnapToInk(QPoint point, int radius, QPoint &result) const
{
    result = point;
    radius = std::max(radius, 0);
    const int left = std::max(point.x() - radius, 0);
    const int top = std::max(point.y() - radius, 0);
    const int right = std::min(point.x() + radius, FPicture.width() - 1);
    const int bottom = std::min(point.y() + radius, FPicture.height() - 1);
    if (left > right || top > bottom)
        return false;

    std::array<uint64_t, 256> histogram {};
    for (int y = top; y <= bottom; ++y) {
        const uchar *rgb = FPicture.constScanLine(y);
        for (int x = left; x <= right; ++x)
            ++histogram[size_t(FastGrey(rgb + 3 * x))];
    }
    const double side = double(radius + 1) * double(radius + 1);
    TClusterItems colours(&TColorClusterItem::Class);
    AddLevels(colours, histogram, 0, side);
    colours.FindThreshold(5, 0.1 / side);
    if (colours.GroupCount() < 2)
        return false;
    const std::vector<int> levels = GroupLevels(colours);
    const auto [darkest, lightest] = std::minmax_element(levels.begin(), levels.end());
    const int ink = (*darkest + *lightest) / 2;

    int64_t sumX = 0;
    int64_t sumY = 0;
    int64_t count = 0;
    for (int y = top; y <= bottom; ++y) {
        const uchar *rgb = FPicture.constScanLine(y);
        for (int x = left; x <= right; ++x) {
            if (FastGrey(rgb + 3 * x) < ink) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count <= 1)
        return false;
    result = QPoint(RoundHalfEven(double(sumX) / double(count)), RoundHalfEven(double(sumY) / double(count)));
    return true;
}
