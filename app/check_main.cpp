// trelvane-check: the batch checker. Runs the same per-document pipeline as the window over
// the files named on the command line.
//
//   trelvane-check [--config FILE] [--out DIR] [--no-marked] [--estimate] [--clean-copy] [--json] FILE...
//
// Exit status: 0 every file checked and none has findings (of the checks or of the anonymity
// audit); 1 every file checked and some have findings; 2 a usage error or a file that failed.
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/core/config.h"
#include "app/core/console.h"
#include "app/core/pipeline.h"
#include "app/core/preflight.h"
#include "docx/error.h"
#include "engine/check_options.h"
#include "office/office_platform.h"

namespace {

namespace fs = std::filesystem;
using trv::to_utf8;

constexpr const char* kUsage =
    "用法：trelvane-check [--config 文件] [--out 文件夹] [--no-marked] [--estimate] [--clean-copy] [--json] 文档...\n"
    "  --config 文件   从该设置文件（JSON）读取检查选项；缺省时使用已保存的默认配置\n"
    "  --out 文件夹    检查报告写入该文件夹下的「检查报告」；文件夹不存在时写在各文档旁\n"
    "  --no-marked     不生成标记版文档\n"
    "  --estimate      使用估算页码（快速模式）\n"
    "  --clean-copy    在检查报告文件夹中另存清理版（清空文档属性、批注和修订作者、用户信息与图片元数据）\n"
    "  --json          在标准输出打印 JSON 结果\n";

struct Arguments {
  std::optional<std::string> config;
  std::string out;
  bool marked = true;
  bool estimate = false;
  bool clean_copy = false;
  bool json = false;
  bool help = false;
  std::vector<std::string> files;
};

// Parses the command line; std::nullopt after printing the reason for a usage error.
std::optional<Arguments> parse_arguments(const std::vector<std::string>& argv) {
  Arguments args;
  bool only_files = false;
  const std::size_t argc = argv.size();
  for (std::size_t i = 0; i < argc; ++i) {
    const std::string& a = argv[i];
    if (only_files || a.empty() || a[0] != '-' || a == "-") {
      args.files.push_back(a);
    } else if (a == "--") {
      only_files = true;
    } else if (a == "--config" || a == "--out") {
      if (i + 1 >= argc) {
        std::cerr << "选项 " << a << " 需要一个参数\n" << kUsage;
        return std::nullopt;
      }
      const std::string value = argv[++i];
      if (a == "--config") args.config = value;
      else args.out = value;
    } else if (a == "--no-marked") {
      args.marked = false;
    } else if (a == "--estimate") {
      args.estimate = true;
    } else if (a == "--clean-copy") {
      args.clean_copy = true;
    } else if (a == "--json") {
      args.json = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      args.help = true;
      return args;
    } else {
      std::cerr << "未知选项：" << a << "\n" << kUsage;
      return std::nullopt;
    }
  }
  if (args.files.empty()) {
    std::cerr << "请指定至少一个待检文档\n" << kUsage;
    return std::nullopt;
  }
  return args;
}

nlohmann::json to_json(const trv::Violation& v) {
  return {{"check_id", v.check_id},
          {"check_name", to_utf8(v.check_name)},
          {"page_number", v.page_number},
          {"content", to_utf8(v.content)},
          {"description", to_utf8(v.description)},
          {"is_text_violation", v.is_text_violation},
          {"bookmark_name", v.bookmark_name},
          {"paragraph_index", v.paragraph_index},
          {"keyword", to_utf8(v.keyword)}};
}

nlohmann::json to_json(const trv::AuditFinding& f) {
  return {{"category", trv::audit_category_name(f.category)},
          {"place", to_utf8(f.place)},
          {"page_number", f.page},
          {"content", to_utf8(f.content)},
          {"description", to_utf8(f.description)},
          {"keyword", to_utf8(f.keyword)},
          {"bookmark_name", f.bookmark_name}};
}

// The anonymity audit's own array; null when the audit did not run.
nlohmann::json audit_json(const trv::DocumentOutcome& o) {
  if (!o.audit) return nullptr;
  nlohmann::json findings = nlohmann::json::array();
  for (const auto& f : o.audit->findings) findings.push_back(to_json(f));
  return findings;
}

nlohmann::json to_json(const std::string& given, const trv::DocumentOutcome& o) {
  nlohmann::json violations = nlohmann::json::array();
  for (const auto& v : o.result.violations) violations.push_back(to_json(v));
  auto path_or_null = [](const std::optional<fs::path>& p) -> nlohmann::json {
    return p ? nlohmann::json(p->u8string()) : nlohmann::json(nullptr);
  };
  return {{"file", given},
          {"ok", o.ok},
          {"error", o.ok ? nlohmann::json(nullptr) : nlohmann::json(o.error)},
          {"total_pages", o.result.total_pages},
          {"total_chars", o.result.total_chars},
          {"page_mode", o.page_mode},
          {"report", path_or_null(o.report)},
          {"marked_copy", path_or_null(o.marked_copy)},
          {"marked_copy_error", o.marked_copy_error.empty() ? nlohmann::json(nullptr) : nlohmann::json(o.marked_copy_error)},
          {"violations", violations},
          {"anonymity", audit_json(o)},
          {"anonymity_unreadable", o.audit ? nlohmann::json(o.audit->unreadable) : nlohmann::json(nullptr)},
          {"clean_copy", path_or_null(o.clean_copy)},
          {"clean_copy_error", o.clean_copy_error.empty() ? nlohmann::json(nullptr) : nlohmann::json(o.clean_copy_error)}};
}

// A progress line on standard error, only when it is a terminal.
class ProgressLine {
 public:
  ProgressLine() : enabled_(trv::error_stream_is_terminal()) {}
  void show(const std::string& text) {
    if (!enabled_) return;
    std::cerr << "\r\033[K" << text << std::flush;
    shown_ = true;
  }
  void clear() {
    if (enabled_ && shown_) std::cerr << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  bool enabled_;
  bool shown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const trv::Utf8Console console;
  const auto args = parse_arguments(trv::command_line_arguments(argc, argv));
  if (!args) return 2;
  if (args->help) return 0;
  // Standard output carries nothing but the JSON: the office bridge's diagnostics go elsewhere.
  if (args->json) trv::office::set_diagnostics_stream(std::cerr);

  trv::RunOptions options;
  try {
    options.config = args->config ? trv::load_config_strict(fs::u8path(*args->config)) : trv::load_config();
    trv::parse_check_options(options.config);  // an unknown label stops the run here, not per document
  } catch (const std::exception& e) {
    // The message names the file and the reason; nothing is checked.
    std::cerr << e.what() << "，未进行检查。\n";
    return 2;
  }
  options.output_dir = args->out;
  options.marked_copy = args->marked;
  options.force_estimate = args->estimate;
  options.office_suite = trv::office::make_run_suite();
  options.clean_copy = args->clean_copy;
  if (args->clean_copy && !options.config.anonymity_audit)
    std::cerr << "设置文件中匿名性检查已关闭（anonymity_audit 为 false），不生成清理版\n";
  if (trv::sensitive_words_missing(options.config)) std::cerr << trv::kNoSensitiveWordsLine << "\n";
  {
    std::vector<fs::path> files;
    for (const auto& given : args->files) files.push_back(fs::u8path(given));
    if (const auto problem = trv::unwritable_report_folder(files, options.output_dir)) {
      std::cerr << *problem << "\n未进行检查。\n";
      return 2;
    }
  }

  ProgressLine progress;
  nlohmann::json all = nlohmann::json::array();
  bool any_failed = false, any_findings = false;
  const int count = static_cast<int>(args->files.size());
  for (int i = 0; i < count; ++i) {
    const std::string& given = args->files[static_cast<std::size_t>(i)];
    const fs::path file = fs::u8path(given);
    const std::string name = file.filename().u8string();
    trv::DocumentHooks hooks;
    hooks.failure = [](const std::string&) {};  // the outcome's own line is printed below, once
    hooks.status = [&](const std::string& text) { progress.show(text); };
    hooks.locate_progress = [&](int done, int total, const std::string& message) {
      progress.show(message + "：" + name);
    };
    hooks.check_progress = [&](int done, int total) {
      progress.show("正在检查字符格式 " + std::to_string(done) + "/" + std::to_string(total) + "段：" + name);
    };
    const trv::DocumentOutcome outcome = trv::process_document(file, options, hooks, i, count);
    progress.clear();
    if (!outcome.page_status.empty()) std::cerr << name << "：" << outcome.page_status << std::endl;
    any_failed |= !outcome.ok;
    any_findings |= outcome.ok && (!outcome.result.violations.empty() ||
                                   (outcome.audit && !outcome.audit->findings.empty()));
    if (args->json) all.push_back(to_json(given, outcome));
    // A failure goes to standard error only, so that it is printed once.
    if (!outcome.ok) std::cerr << outcome.status_line << std::endl;
    else if (!args->json) std::cout << outcome.status_line << std::endl;
  }
  if (args->json) std::cout << all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
  return any_failed ? 2 : any_findings ? 1 : 0;
}
