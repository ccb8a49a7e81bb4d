// Reporters that add to each run of a case P/<variant> its ratio to the run
// P/memcpy_floor, registered first: floor_ratio = t(run) / t(floor), how many
// times the cost of copying the finished line. One run of the suite shows the
// ratios on the console and in the JSON file alike.
#ifndef BITNAMES_BENCH_RATIO_REPORTER_H
#define BITNAMES_BENCH_RATIO_REPORTER_H

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

template <typename Reporter>
class WithRatios : public Reporter {
  public:
    using Reporter::Reporter;

    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run> &runs) override {
        std::vector<benchmark::BenchmarkReporter::Run> annotated = runs;
        for (auto &run : annotated) {
            if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration) continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.rfind('/');
            const std::string prefix = name.substr(0, slash);
            const double time = run.GetAdjustedCPUTime();
            times_[name] = time;
            if (auto f = times_.find(prefix + "/memcpy_floor");
                f != times_.end() && f->first != name) {
                run.counters["floor_ratio"] = time / f->second;
            }
        }
        Reporter::ReportRuns(annotated);
    }

  private:
    std::map<std::string, double> times_;
};

#endif  // BITNAMES_BENCH_RATIO_REPORTER_H
