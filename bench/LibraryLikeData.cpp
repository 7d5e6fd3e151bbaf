/*
 * Generates a repeatable set of files resembling reference data: one library XML of LED records,
 * the curve files those records name, and occasional notes. A seeded TGenerator makes every random
 * choice, so equal seed and size give equal files. LibraryLikeFiles adds LED records while the
 * library is under a fifth of the target; each record queues five curve names, and each pass turns
 * up to five queued names into curve files.
 */
#include "LibraryLikeData.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <cmath>

namespace {

const char *const Makers[] = { "Cree", "Nichia", "Osram", "Lumileds", "Samsung", "Seoul", "LG Innotek", "Everlight",
    "Bridgelux", "Citizen", "Luminus", "Edison" };
const char *const Packages[]
    = { "3535", "5050", "2835", "3030", "5630", "COB 19", "COB 24", "7070", "1616", "SMD 0805" };
const char *const Colors[]
    = { "Cool white", "Neutral white", "Warm white", "Red", "Green", "Blue", "Royal blue", "Amber" };
const char *const Words[] = { "светодиод", "белого", "свечения", "для", "освещения", "мощный", "с", "линзой", "корпус",
    "керамический", "теплоотвод", "ток", "номинальный", "световой", "поток", "температура", "кристалла", "угол",
    "излучения", "градусов" };

class TGenerator
{
public:
    explicit TGenerator(quint32 seed)
        : FRandom(seed)
    { }

    // Inclusive at both ends: Int(5, 14) asks bounded(10) for 0..9 and so yields 5..14.
    int Int(int from, int to) { return from + int(FRandom.bounded(quint32(to - from + 1))); }
    // Half-open, since generateDouble lies in [0, 1).
    double Real(double from, double to) { return from + FRandom.generateDouble() * (to - from); }
    template<size_t N> const char *Pick(const char *const (&list)[N]) { return list[FRandom.bounded(quint32(N))]; }

    QByteArray Number(double value, int digits) { return QByteArray::number(value, 'f', digits); }

    QByteArray Sentence()
    {
        QByteArray text;
        const int words = Int(5, 14);
        for (int i = 0; i < words; ++i)
            text += QByteArray(i ? " " : "") + Pick(Words);
        return text + ".";
    }

private:
    QRandomGenerator FRandom;
};

QByteArray CurveXml(TGenerator &g, const QByteArray &name)
{
    const int points = g.Int(15, 70);
    const double scale = g.Real(0.5, 3.0), offset = g.Real(2.4, 3.2);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<spline name=\"" + name + "\" xlog=\"0\" ylog=\""
        + QByteArray::number(g.Int(0, 1)) + "\" xunit=\"mA\" yunit=\"V\">\n";
    for (int i = 0; i < points; ++i) {
        const double x = 10.0 * i * scale;
        // The curve rises with log1p of the current plus a jitter of at most 0.002; ylog is drawn
        // separately and does not follow the points.
        const double y = offset + 0.35 * std::log1p(x / 100.0) + g.Real(-0.002, 0.002);
        xml += "  <point x=\"" + g.Number(x, 1) + "\" y=\"" + g.Number(y, 4) + "\"/>\n";
    }
    return xml + "</spline>\n";
}

QByteArray CurveBinary(TGenerator &g)
{
    const int points = g.Int(15, 70);
    // Layout: the five bytes "ZTpl2", a little-endian 32-bit point count, then each point as
    // little-endian doubles x and y; 15 points give 5 + 4 + 15·16 = 249 bytes.
    QByteArray data = "ZTpl2";
    char number[8];
    qToLittleEndian<qint32>(points, number);
    data.append(number, 4);
    const double scale = g.Real(0.5, 3.0);
    for (int i = 0; i < points; ++i) {
        const double x = 10.0 * i * scale;
        const double y = 100.0 * std::pow(x / 350.0 + 0.01, 0.85) + g.Real(-0.5, 0.5);
        for (const double v : { x, y }) {
            qToLittleEndian<double>(v, number);
            data.append(number, 8);
        }
    }
    return data;
}

QByteArray LedRecord(TGenerator &g, int index, QList<QByteArray> &curveNames)
{
    const QByteArray maker = g.Pick(Makers);
    // First three letters of the maker, uppercased, plus the index: "Nichia" at index 7 gives
    // NIC_7, and the index keeps ids distinct.
    const QByteArray id = maker.left(3).toUpper() + "_" + QByteArray::number(index);
    QByteArray xml = "  <led id=\"" + id + "\" name=\"" + maker + " " + g.Pick(Packages) + "-"
        + QByteArray::number(index) + "\" manufacturer=\"" + maker + "\" color=\"" + g.Pick(Colors)
        + "\" picture=\"Pictures\\" + id + ".png\" fluxmul=\"" + g.Number(g.Real(0.8, 1.2), 3) + "\" bintemp=\""
        + QByteArray::number(g.Int(25, 85)) + "\">\n";
    xml += "    <description>" + g.Sentence() + " " + g.Sentence() + "</description>\n";
    const int bins = g.Int(2, 8);
    double flux = g.Real(20, 300);
    // Bin names run K, L, M… by position with a random digit, and flux grows 7% from one bin to
    // the next.
    for (int b = 0; b < bins; ++b, flux *= 1.07)
        xml += "    <bin name=\"" + QByteArray(1, char('K' + b)) + QByteArray::number(g.Int(1, 5)) + "\" flux=\""
            + g.Number(flux, 1) + "\"/>\n";
    xml += "    <curves";
    for (const char *kind : { "iv", "fluxi", "fluxt", "vt", "spectrum" }) {
        const QByteArray curve = "Curves\\" + maker + "\\" + id + "_" + kind + ".spl";
        // The caller drains these names into curve files.
        curveNames << curve;
        xml += QByteArray(" ") + kind + "=\"" + curve + "\"";
    }
    xml += "/>\n    <tags>";
    // One to five tags drawn independently from t1..t40, so a record can repeat a tag.
    for (int t = g.Int(1, 5); t > 0; --t)
        xml += "<tag name=\"t" + QByteArray::number(g.Int(1, 40)) + "\"/>";
    return xml + "</tags>\n  </led>\n";
}

} // namespace

QList<TBenchFile> LibraryLikeFiles(qint64 totalBytes, quint32 seed)
{
    TGenerator g(seed);
    QList<TBenchFile> files;
    QList<QByteArray> curveNames;
    QByteArray library = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<library version=\"2\">\n";
    qint64 total = 0;
    // The loop stops once written files plus the library's current size reach totalBytes; the
    // closing tag added afterwards is not counted.
    for (int index = 0; total + library.size() < totalBytes; ++index) {
        // About a fifth of the data is the library file itself.
        if (library.size() < totalBytes / 5)
            library += LedRecord(g, index, curveNames);
        for (int i = 0; i < 5 && !curveNames.isEmpty(); ++i) {
            const QByteArray name = curveNames.takeFirst();
            // One curve in five on average, when Int(0, 4) gives 0, is binary.
            const QByteArray data = g.Int(0, 4) == 0 ? CurveBinary(g) : CurveXml(g, name);
            files.append({ QString::fromUtf8(name), data });
            total += data.size();
        }
        // Index 0 and every fiftieth pass add a notes file of 20 to 60 sentences, with a line
        // break after those where the countdown is a multiple of five.
        if (index % 50 == 0) {
            QByteArray notes;
            for (int i = g.Int(20, 60); i > 0; --i)
                notes += g.Sentence() + (i % 5 ? " " : "\n");
            files.append({ QStringLiteral("Notes\\%1.txt").arg(index), notes });
            total += notes.size();
        }
        // Once the library stops growing, no record queues names, so this one extra name per pass
        // keeps files coming until the total is reached.
        if (curveNames.isEmpty() && library.size() >= totalBytes / 5)
            curveNames << "Curves\\Extra\\" + QByteArray::number(index) + ".spl";
    }
    files.prepend({ QStringLiteral("bins.xml"), library + "</library>\n" });
    return files;
}
