// The anonymity audit on the large generated bid, as the run does it: the checks open the
// document, the audit reads the same view. Its cost is the difference between the two
// benchmarks below, judged against BM_CheckThenAudit's check part (BM_AllChecks, same program):
//   build/trelvane-bench --benchmark_filter='AllChecks$|CheckThenAudit|AnonymityAuditAlone'
#include <benchmark/benchmark.h>

#include "bench/large_document.h"
#include "docx/document.h"
#include "engine/anonymity_audit.h"
#include "engine/checker.h"

namespace {

using trv::bench::large_document_path;

trv::CheckConfig bench_config() {
  trv::CheckConfig config;
  for (const char* w : {"某某公司", "张三", "监理单位", "ISO", "合格"}) config.sensitive_words.push_back(trv::T(w));
  return config;
}

trv::PageMap paragraph_pages(const trv::docx::Document& doc) {
  trv::PageMap pages;
  for (int i = 0; i < static_cast<int>(doc.paragraphs().size()); ++i) pages[i] = i / 30 + 1;
  return pages;
}

void BM_CheckThenAudit(benchmark::State& state) {
  const trv::CheckConfig config = bench_config();
  std::size_t findings = 0;
  for (auto _ : state) {
    trv::FormatChecker checker(config);
    checker.check(large_document_path());
    const auto doc = checker.release_document();
    trv::AuditOptions options;
    options.sensitive_words = config.sensitive_words;
    options.file_name = "large_bid.docx";
    options.page_map = paragraph_pages(*doc);
    findings = trv::run_anonymity_audit(*doc, options).findings.size();
  }
  state.counters["audit_findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_CheckThenAudit)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The audit alone on a document opened once, outside the timing.
void BM_AnonymityAuditAlone(benchmark::State& state) {
  const trv::docx::Document doc(large_document_path());
  trv::AuditOptions options;
  options.sensitive_words = bench_config().sensitive_words;
  options.page_map = paragraph_pages(doc);
  std::size_t findings = 0;
  for (auto _ : state) findings = trv::run_anonymity_audit(doc, options).findings.size();
  state.counters["audit_findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_AnonymityAuditAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
