// The whole check of the large generated bid with check 1 and the character checks (4, 6, 7, 8,
// 13) enabled. Its CPU time is judged against BM_Check_UnzipAndParse, the floor any reader pays
// (unzip word/document.xml, parse it with libxml2), run in the same program:
//   build/trelvane-bench --benchmark_filter='CharSweep|Check_UnzipAndParse'
#include <benchmark/benchmark.h>

#include "bench/large_document.h"
#include "engine/checker.h"

namespace {

void BM_CharSweep_FullCheck(benchmark::State& state) {
  const auto& path = trv::bench::large_document_path();
  trv::CheckConfig config;
  config.enabled_checks = {1, 4, 6, 7, 8, 13};
  for (const char* w : {"某某公司", "张三", "监理单位", "ISO", "合格"}) config.sensitive_words.push_back(trv::T(w));

  std::size_t findings = 0;
  for (auto _ : state) {
    trv::FormatChecker checker(config);
    const auto result = checker.check(path);
    findings = result.violations.size();
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_CharSweep_FullCheck)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
