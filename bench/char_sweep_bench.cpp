// The whole check of the large generated bid with check 1 and the character checks (4, 6, 7, 8,
// 13) enabled, against the floor any reader pays: unzip word/document.xml and parse it with
// libxml2. Each iteration also runs the floor, outside the timed part, so that both see the same
// machine load; counter x_floor is the check's CPU time divided by the floor's.
// Run: build/trelvane-bench --benchmark_filter=CharSweep
#include <benchmark/benchmark.h>

#include <time.h>

#include "bench/large_document.h"
#include "docx/xml.h"
#include "docx/zip_archive.h"
#include "engine/checker.h"

namespace {

using trv::bench::large_document_path;

// CPU seconds of this thread: the machine may be shared, and waiting is not the check's cost.
double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void unzip_and_parse() {
  trv::docx::ZipReader zip(large_document_path());
  auto bytes = zip.read("word/document.xml");
  auto xml = trv::docx::parse_xml(*bytes, "word/document.xml");
  benchmark::DoNotOptimize(xml.get());
}

void BM_CharSweep_FullCheck(benchmark::State& state) {
  const auto& path = large_document_path();
  trv::CheckConfig config;
  config.enabled_checks = {1, 4, 6, 7, 8, 13};
  for (const char* w : {"某某公司", "张三", "监理单位", "ISO", "合格"}) config.sensitive_words.push_back(trv::T(w));

  std::size_t findings = 0;
  double check_seconds = 0, floor_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double floor_start = cpu_seconds();
    unzip_and_parse();
    floor_seconds += cpu_seconds() - floor_start;
    state.ResumeTiming();

    const double start = cpu_seconds();
    {
      trv::FormatChecker checker(config);
      const auto result = checker.check(path);
      findings = result.violations.size();
    }
    check_seconds += cpu_seconds() - start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["check_ms"] = check_seconds / n * 1000.0;
  state.counters["floor_ms"] = floor_seconds / n * 1000.0;
  state.counters["x_floor"] = check_seconds / floor_seconds;
}
BENCHMARK(BM_CharSweep_FullCheck)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
