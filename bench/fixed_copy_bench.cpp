// The cost of writing the corrected copy of the large bid beside the check itself, with the
// default settings and every check: the copy must cost no more than the check.
// Run: build/trelvane-bench --benchmark_filter=FixedCopy
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/large_document.h"
#include "engine/checker.h"
#include "output/fixed_copy.h"
#include "tests/support/docx_builder.h"

namespace {

using trv::bench::large_document_path;

void BM_FixedCopy_Check(benchmark::State& state) {
  const auto& path = large_document_path();
  std::size_t findings = 0;
  for (auto _ : state) findings = trv::FormatChecker(trv::CheckConfig{}).check(path).violations.size();
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_FixedCopy_Check)->Unit(benchmark::kMillisecond);

// As the pipeline does it with no marked copy: the checked view is fixed and saved. The check
// that precedes it is not timed.
void BM_FixedCopy_AfterTheCheck(benchmark::State& state) {
  const auto& path = large_document_path();
  trv::testing::TempDir out;
  int fixes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    trv::FormatChecker checker{trv::CheckConfig{}};
    checker.check(path);
    auto document = checker.release_document();
    state.ResumeTiming();
    const trv::FixedCopy copy = trv::generate_fixed_copy(*document, out.path(), trv::CheckConfig{});
    document.reset();
    state.PauseTiming();
    fixes = copy.record.total();
    std::filesystem::remove(copy.path);
    state.ResumeTiming();
  }
  state.counters["fixes"] = fixes;
}
BENCHMARK(BM_FixedCopy_AfterTheCheck)->Unit(benchmark::kMillisecond);

// After a marked copy used the view up: the file is read once more.
void BM_FixedCopy_ReadingTheFile(benchmark::State& state) {
  const auto& path = large_document_path();
  trv::testing::TempDir out;
  for (auto _ : state) {
    const trv::FixedCopy copy = trv::generate_fixed_copy(path, out.path(), trv::CheckConfig{});
    state.PauseTiming();
    std::filesystem::remove(copy.path);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FixedCopy_ReadingTheFile)->Unit(benchmark::kMillisecond);

}  // namespace
