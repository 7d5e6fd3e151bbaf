// Start-up: the whole run of the program from process start to its first
// painted main window (on the bundled library, offscreen), against a minimal Qt
// Widgets program that shows one empty window. Each run starts a fresh process
// and waits for its end; the wall time is what counts. The counters give the
// median of each program's runs (10 of each) and their ratio, ours over the
// peer's; a third program, a window with a menu bar and one bold line of text,
// shows how much of that any window with text pays.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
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

} // namespace

BENCHMARK_MAIN();
