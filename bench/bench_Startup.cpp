// Start-up: the whole run of the program from process start to its first
// painted main window (on the bundled library, offscreen), against a minimal Qt
// Widgets program that shows one empty window. Each iteration starts a fresh
// process and waits for its end; the wall time is what counts.
//
// The ratio printed at the end is the program's median time over the minimal
// program's: at most 1.5 is the goal.

#include "PeerRatio.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

void RunProgram(benchmark::State &state, const char *program)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = RunOnce(program);
        if (seconds < 0) {
            state.SkipWithError("the program did not end well");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["wall_ms"] = 1000 * total / double(state.iterations());
}

void BM_Quarvel_Startup(benchmark::State &state)
{
    RunProgram(state, QUARVEL_PROGRAM);
}
BENCHMARK(BM_Quarvel_Startup)->UseManualTime()->Iterations(1)->Repetitions(10)->Unit(benchmark::kMillisecond);

void BM_MinimalWidgets_Startup(benchmark::State &state)
{
    RunProgram(state, QUARVEL_MINIMAL_PROGRAM);
}
BENCHMARK(BM_MinimalWidgets_Startup)->UseManualTime()->Iterations(1)->Repetitions(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Here the ratio is of times (ours over the peer's), so lower is better.
    return RunWithPeerRatios(argc, argv, { { "BM_Quarvel_Startup", "BM_MinimalWidgets_Startup", "wall_ms" } });
}
