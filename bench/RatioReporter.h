#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Prints Google Benchmark's usual table, then a line for each measured figure that
// sets it against its baseline from the same run: both times (in the benchmarks' unit,
// milliseconds here) and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string measured;
        std::string baseline;
        std::string description;
    };

    RatioReporter(std::string measured, std::string baseline, std::string description)
        : RatioReporter(std::vector<Ratio> {
            { std::move(measured), std::move(baseline), std::move(description) } })
    {
    }

    explicit RatioReporter(std::vector<Ratio> ratios)
        : ConsoleReporter(OO_None)
        , ratios_(std::move(ratios))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions, the median stands for the figure.
        for (const Run& run : runs)
            if (run.aggregate_name.empty() || run.aggregate_name == "median")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const Ratio& ratio : ratios_) {
            const double measured = times_[ratio.measured];
            const double baseline = times_[ratio.baseline];
            if (measured > 0 && baseline > 0)
                std::printf("%s: %.3f ms; baseline %s: %.3f ms; ratio %.2f\n",
                    ratio.description.c_str(), measured, ratio.baseline.c_str(), baseline,
                    measured / baseline);
        }
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
};

// A benchmark timed in milliseconds of real time over `repetitions` runs of at least a
// second, of which only the median and the spread are reported.
#define VORN_TIMED_BENCH(name, repetitions)                                                        \
    BENCHMARK(name)                                                                                \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->MinTime(1.0)                                                                             \
        ->UseRealTime()                                                                            \
        ->Repetitions(repetitions)                                                                 \
        ->ReportAggregatesOnly(true)

// Google Benchmark's command line with the repetitions of all benchmarks interleaved
// in random order, unless the caller chose otherwise: this machine's speed drifts over
// a run of several minutes, and run one after another a figure and its baseline would
// be measured at different speeds.
inline std::vector<char*> InterleavedRepetitions(int argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    bool chosen = false;
    for (const char* argument : arguments)
        chosen = chosen
            || std::string(argument).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!chosen)
        arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), interleave);
    arguments.push_back(nullptr);
    return arguments;
}
