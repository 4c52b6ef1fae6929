#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

// Prints Google Benchmark's usual table, then one line that sets a measured figure
// against its baseline from the same run: both times (in the benchmarks' unit,
// milliseconds here) and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::string measured, std::string baseline, std::string description)
        : ConsoleReporter(OO_None)
        , measured_(std::move(measured))
        , baseline_(std::move(baseline))
        , description_(std::move(description))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double measured = times_[measured_];
        const double baseline = times_[baseline_];
        if (measured > 0 && baseline > 0)
            std::printf("\n%s: %.3f ms; baseline %s: %.3f ms; ratio %.2f\n", description_.c_str(),
                measured, baseline_.c_str(), baseline, measured / baseline);
    }

private:
    std::string measured_;
    std::string baseline_;
    std::string description_;
    std::map<std::string, double> times_;
};
