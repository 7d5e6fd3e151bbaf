// Start-up: the whole run of the program from process start to its first
// painted main window (on the bundled library, offscreen), against a minimal Qt
// Widgets program that shows one empty window. Each run starts a fresh process
// and waits for its end; the wall time is what counts. The counters give the
// median of each program's runs (10 of each) and their ratio, ours over the
// peer's; a third program, a window with a menu bar and one bold line of text,
// shows how much of that any window with text pays. BM_StartupGeneratedLibrary
// compares start-up on the bundled library with start-up on one of 2,000 LEDs.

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

std::vector<std::string> ChildEnvironment()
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
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("QUARVEL_QUIT_AFTER_SHOW=1");
    return env;
}

// Runs the program to its end; the wall time in seconds, or a negative number
// when it failed.
double RunOnce(const char *program)
{
    static const std::vector<std::string> env = ChildEnvironment();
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

// Runs of the programs alternate, so that both meet the same machine: a
// busy moment slows one run of each rather than all runs of one. One run of
// each first, untimed, fills the page cache.
void BM_Startup(benchmark::State &state)
{
    const int runs = int(state.range(0));
    const char *const programs[] = { QUARVEL_PROGRAM, QUARVEL_MINIMAL_PROGRAM, QUARVEL_TEXT_PROGRAM };
    std::vector<double> times[3];
    for (auto _ : state) {
        for (const char *program : programs) {
            if (RunOnce(program) < 0) {
                state.SkipWithError("a program did not end well");
                return;
            }
        }
        double total = 0;
        for (int i = 0; i < runs; ++i) {
            for (int p = 0; p < 3; ++p) {
                const double seconds = RunOnce(programs[p]);
                if (seconds < 0) {
                    state.SkipWithError("a program did not end well");
                    return;
                }
                times[p].push_back(seconds);
                total += seconds;
            }
        }
        state.SetIterationTime(total);
    }
    const double quarvel = Median(times[0]);
    const double minimal = Median(times[1]);
    const double text = Median(times[2]);
    state.counters["quarvel_ms"] = 1000 * quarvel;
    state.counters["minimal_ms"] = 1000 * minimal;
    state.counters["text_ms"] = 1000 * text;
    // The goal: at most 1.5 times the empty window.
    state.counters["ratio"] = quarvel / minimal;
    // For scale: what a window with a menu bar and one line of text costs.
    state.counters["text_ratio"] = text / minimal;
}
BENCHMARK(BM_Startup)->Arg(10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    std::vector<double> times[2];
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < runs + 1; ++i) {
            for (int p = 0; p < 2; ++p) {
                const double seconds = RunOnce(programs[p]);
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

BENCHMARK_MAIN();
