#pragma once

// Runs the registered benchmarks and, after the usual table, prints how our
// code compares with its peer measured in the same run:
//   ratio = our rate / peer's rate (for time: peer's time / our time).
// Rates and times are CPU time, as Google Benchmark's rates are, which keeps
// the figures steady on a machine shared with other work.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

struct TPeerPair
{
    std::string Ours;
    std::string Peer;
    std::string Counter; // "bytes_per_second", or "" for the CPU time per iteration
};

class TPeerRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit TPeerRatioReporter(std::vector<TPeerPair> pairs)
        : ConsoleReporter(OO_Tabular)
        , FPairs(std::move(pairs))
    { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // With repetitions the median decides, else the one run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            // Keyed by the name given, without the arguments the command line adds.
            const std::string &key = run.run_name.function_name;
            if (!median && FFromMedian.count(key))
                continue;
            if (median)
                FFromMedian.insert(key);
            auto &values = FValues[key];
            for (const auto &[name, counter] : run.counters)
                values[name] = counter.value;
            values[""] = run.cpu_accumulated_time / double(run.iterations);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const TPeerPair &pair : FPairs) {
            const auto ours = Value(pair.Ours, pair.Counter);
            const auto peer = Value(pair.Peer, pair.Counter);
            if (ours <= 0 || peer <= 0)
                continue;
            const double ratio = pair.Counter.empty() ? peer / ours : ours / peer;
            // The usual rate goes unnamed; any other counter is named.
            const std::string by = pair.Counter.empty() || pair.Counter == "bytes_per_second" ? "" : " (" + pair.Counter + ")";
            std::printf("RATIO %s vs %s%s: %.2f\n", pair.Ours.c_str(), pair.Peer.c_str(), by.c_str(), ratio);
        }
    }

private:
    double Value(const std::string &benchmark, const std::string &counter) const
    {
        const auto it = FValues.find(benchmark);
        if (it == FValues.end())
            return 0;
        const auto value = it->second.find(counter);
        return value == it->second.end() ? 0 : value->second;
    }

    std::vector<TPeerPair> FPairs;
    std::map<std::string, std::map<std::string, double>> FValues;
    std::set<std::string> FFromMedian;
};

inline int RunWithPeerRatios(int argc, char **argv, std::vector<TPeerPair> pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TPeerRatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The same, repeated and interleaved by default (medians compared), since the
// load of a shared machine drifts and both sides must see the same; options
// given on the command line come after these and win.
inline int RunInterleavedWithPeerRatios(int argc, char **argv, int repetitions, std::vector<TPeerPair> pairs)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static std::string repeat;
    repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char *> args { argv[0], interleave, repeat.data(), aggregates };
    args.insert(args.end(), argv + 1, argv + argc);
    const int count = int(args.size());
    args.push_back(nullptr);
    return RunWithPeerRatios(count, args.data(), std::move(pairs));
}
