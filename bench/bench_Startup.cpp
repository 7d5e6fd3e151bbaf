// Start-up: the whole run of the program from process start to its first
// painted main window (on the bundled library), against a minimal Qt Widgets
// program that shows one empty window and a window with a menu bar and one bold
// line of text (bench_text_window), the least any window that shows a figure
// pays. Each run starts a fresh process and waits for its end; the wall time is
// what counts. The counters give the median of each program's runs (10 of
// each), ours over the empty window's ("ratio"), and the median over rounds of
// ours over the text window's run next to it ("text_pair_ratio", the goal).
//
// BM_Startup/offscreen always runs, on Qt's offscreen platform. When the bench
// itself is given an X server (DISPLAY set), BM_Startup/xcb runs the same on
// it as well; that is the figure that counts, as a user's start draws on a
// real display:
//   Xvfb :12 -screen 0 1280x1024x24 &  DISPLAY=:12 build/bench/bench_Startup
// QUARVEL_BENCH_PROGRAM names another build of the program to measure in place
// of this one (a program folder with Data/ beside it), for before-and-after runs.
// BM_StartupGeneratedLibrary compares start-up on the bundled library with
// start-up on one of 2,000 LEDs.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// A home of its own, where the settings say the first run is over (the program
// would otherwise ask its first-run question and wait for an answer).
const QTemporaryDir &Home()
{
    static const QTemporaryDir home = [] {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data/Quarvel"));
        QFile ini(dir.path() + QStringLiteral("/data/Quarvel/quarvel.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Misc]\r\nFirstRun=0\r\n");
        return dir;
    }();
    return home;
}

// The environment of the programs run on the given Qt platform ("offscreen",
// or "xcb" on the bench's own DISPLAY).
std::vector<std::string> ChildEnvironment(const std::string &platform)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    const std::string home = Home().path().toStdString();
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/data");
    env.push_back("XDG_CONFIG_HOME=" + home + "/config");
    env.push_back("XDG_STATE_HOME=" + home + "/state");
    env.push_back("XDG_CACHE_HOME=" + home + "/cache");
    env.push_back("XDG_RUNTIME_DIR=" + home);
    env.push_back("QT_QPA_PLATFORM=" + platform);
    env.push_back("QUARVEL_QUIT_AFTER_SHOW=1");
    return env;
}

// Runs the program to its end; the wall time in seconds, or a negative number
// when it failed.
double RunOnce(const char *program, const std::vector<std::string> &env)
{
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    char *argv[] = { const_cast<char *>(program), nullptr };

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char *OurProgram()
{
    static const QByteArray other = qgetenv("QUARVEL_BENCH_PROGRAM");
    return other.isEmpty() ? QUARVEL_PROGRAM : other.constData();
}

// Runs of the programs alternate, so that both meet the same machine: a
// busy moment slows one run of each rather than all runs of one, and each of
// our runs is paired with the text window's run of its round. One run of each
// first, untimed, fills the page cache.
void BM_Startup(benchmark::State &state, const std::string &platform)
{
    const int runs = int(state.range(0));
    const std::vector<std::string> env = ChildEnvironment(platform);
    const char *const programs[] = { OurProgram(), QUARVEL_MINIMAL_PROGRAM, QUARVEL_TEXT_PROGRAM };
    std::vector<double> times[3];
    std::vector<double> pairRatios;
    for (auto _ : state) {
        for (const char *program : programs) {
            if (RunOnce(program, env) < 0) {
                state.SkipWithError("a program did not end well");
                return;
            }
        }
        double total = 0;
        for (int i = 0; i < runs; ++i) {
            double round[3] = {};
            for (int p = 0; p < 3; ++p) {
                round[p] = RunOnce(programs[p], env);
                if (round[p] < 0) {
                    state.SkipWithError("a program did not end well");
                    return;
                }
                times[p].push_back(round[p]);
                total += round[p];
            }
            pairRatios.push_back(round[0] / round[2]);
        }
        state.SetIterationTime(total);
    }
    const double quarvel = Median(times[0]);
    const double minimal = Median(times[1]);
    const double text = Median(times[2]);
    state.counters["quarvel_ms"] = 1000 * quarvel;
    state.counters["minimal_ms"] = 1000 * minimal;
    state.counters["text_ms"] = 1000 * text;
    state.counters["ratio"] = quarvel / minimal;
    // The goal: at most 1.25 times the text window, run for run.
    state.counters["text_pair_ratio"] = Median(pairRatios);
}

// The bundled library grown to 2,000 LEDs: its LEDs repeated under new names
// (with their curves, pictures and bins), in the bundled data, packed as the
// build packs it, beside a copy of the program, where the program looks first.
// Empty when it could not be made.
QString GeneratedProgram()
{
    static QTemporaryDir folder;
    static const QString program = [] {
        const QString root = folder.path();
        const QString data = root + QStringLiteral("/data");
        QDirIterator files(QStringLiteral(QUARVEL_SOURCE_DATA), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString target = data + path.mid(qsizetype(std::strlen(QUARVEL_SOURCE_DATA)));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(path, target);
        }
        QFile bins(data + QStringLiteral("/bins.xml"));
        if (!bins.open(QIODevice::ReadOnly))
            return QString();
        QString xml = QString::fromUtf8(bins.readAll());
        bins.close();
        const qsizetype begin = xml.indexOf(QStringLiteral("<leds>")) + 6;
        const qsizetype end = xml.indexOf(QStringLiteral("</leds>"));
        const QString leds = xml.mid(begin, end - begin);
        QStringList blocks;
        static const QRegularExpression led(
            QStringLiteral("<led Name=\"([^\"]*)\">.*?</led>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto it = led.globalMatch(leds); it.hasNext();)
            blocks << it.next().captured(0);
        if (blocks.isEmpty())
            return QString();
        QString grown = leds;
        for (int n = int(blocks.size()), copy = 0; n < 2000; ++n, ++copy) {
            QString block = blocks[copy % blocks.size()];
            const qsizetype quote = block.indexOf(u'"', 10);
            block.insert(quote, QStringLiteral("-g%1").arg(copy));
            // Synonyms renamed too, so that every name stays unique.
            block.replace(QStringLiteral("<synonym value=\""), QStringLiteral("<synonym value=\"g%1 ").arg(copy));
            grown += QStringLiteral("\t\t") + block + u'\n';
        }
        xml.replace(begin, end - begin, grown);
        if (!bins.open(QIODevice::WriteOnly | QIODevice::Truncate) || bins.write(xml.toUtf8()) < 0)
            return QString();
        bins.close();
        const QString program = root + QStringLiteral("/bin/quarvel");
        QDir().mkpath(root + QStringLiteral("/bin/Data"));
        if (!QFile::copy(QStringLiteral(QUARVEL_PROGRAM), program))
            return QString();
        const std::string command = std::string(QUARVEL_PACK) + " create '" + root.toStdString()
            + "/bin/Data/Data.container' '" + data.toStdString() + "' --manifest '" + data.toStdString()
            + "/pack.txt' > /dev/null";
        return std::system(command.c_str()) == 0 ? program : QString();
    }();
    return program;
}

// Start-up on the bundled library against start-up on a generated 2,000-LED
// one, alternating: "difference_ms" is what a real-sized library adds.
void BM_StartupGeneratedLibrary(benchmark::State &state)
{
    const int runs = int(state.range(0));
    const std::string generated = GeneratedProgram().toStdString();
    if (generated.empty()) {
        state.SkipWithError("the generated library could not be made");
        return;
    }
    const char *const programs[] = { QUARVEL_PROGRAM, generated.c_str() };
    const std::vector<std::string> env = ChildEnvironment("offscreen");
    std::vector<double> times[2];
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < runs + 1; ++i) {
            for (int p = 0; p < 2; ++p) {
                const double seconds = RunOnce(programs[p], env);
                if (seconds < 0) {
                    state.SkipWithError("a program did not end well");
                    return;
                }
                if (i > 0) // the first round fills the page cache
                    times[p].push_back(seconds);
                total += seconds;
            }
        }
        state.SetIterationTime(total);
    }
    state.counters["bundled_ms"] = 1000 * Median(times[0]);
    state.counters["generated_ms"] = 1000 * Median(times[1]);
    state.counters["difference_ms"] = 1000 * (Median(times[1]) - Median(times[0]));
}
BENCHMARK(BM_StartupGeneratedLibrary)->Arg(10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> platforms { "offscreen" };
    if (!qgetenv("DISPLAY").isEmpty())
        platforms.push_back("xcb");
    for (const std::string &platform : platforms) {
        benchmark::RegisterBenchmark(("BM_Startup/" + platform).c_str(), BM_Startup, platform)
            ->Arg(10)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
