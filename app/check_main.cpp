// trelvane-check: the batch checker. Runs the same per-document pipeline as the window over
// the files named on the command line.
//
//   trelvane-check [--config FILE | --profile NAME] [--out DIR] [--no-marked] [--estimate | --office-layout] [--clean-copy] [--fixed-copy [--fix-punctuation]] [--json] FILE...
//   trelvane-check --from-tender TENDER --print-settings
//   trelvane-check --from-tender TENDER [options] FILE...   (the tender's settings over the defaults)
//
// Exit status: 0 every file checked and none has findings (of the checks or of the anonymity
// audit); 1 every file checked and some have findings; 2 a usage error or a file that failed.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/config.h"
#include "app/core/profiles.h"
#include "app/core/console.h"
#include "app/core/pipeline.h"
#include "app/core/result_json.h"
#include "app/core/preflight.h"
#include "docx/error.h"
#include "engine/check_options.h"
#include "office/office_platform.h"
#include "tender/tender_reader.h"

namespace {

namespace fs = std::filesystem;
using trv::to_utf8;

constexpr const char* kUsage =
    "用法：trelvane-check [--config 文件 | --profile 方案名] [--out 文件夹] [--no-marked] [--estimate | --office-layout] [--clean-copy] [--fixed-copy [--fix-punctuation]] [--json] 文档...\n"
    "  --config 文件   从该设置文件（JSON）读取检查选项；缺省时使用已保存的默认配置\n"
    "  --profile 方案名 使用在窗口中保存（或导入）的该方案的检查选项\n"
    "  --out 文件夹    检查报告写入该文件夹下的「检查报告」；文件夹不存在时先创建\n"
    "  --no-marked     不生成标记版文档\n"
    "  --estimate      使用估算页码（快速模式）\n"
    "  --office-layout 非Windows系统：文档没有可信的Word保存版面时，按 LibreOffice 的排版定位页码（较慢）\n"
    "  --clean-copy    在检查报告文件夹中另存清理版（清空文档属性、批注和修订作者、用户信息与图片元数据）\n"
    "  --fixed-copy    在检查报告文件夹中另存修正版（按检查设置修正字体、字号、颜色、行距、对齐、页边距等格式问题，不改文字），并复查修正版\n"
    "  --fix-punctuation 与 --fixed-copy 一起：修正版中的西文标点改为中文标点\n"
    "  --json          在标准输出打印 JSON 结果\n"
    "  --from-tender 招标文件   从招标文件（.docx/.doc/.wps/.pdf/.txt）的暗标格式要求读取检查选项\n"
    "  --print-settings        与 --from-tender 一起：在标准输出打印读到的设置（JSON）及其出处，不检查文档\n";

struct Arguments {
  std::optional<std::string> config;
  std::optional<std::string> profile;
  std::optional<std::string> tender;
  bool print_settings = false;
  std::string out;
  bool marked = true;
  bool estimate = false;
  bool office_layout = false;
  bool clean_copy = false;
  bool fixed_copy = false;
  bool fix_punctuation = false;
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
    } else if (a == "--config" || a == "--out" || a == "--profile" || a == "--from-tender") {
      if (i + 1 >= argc) {
        std::cerr << "选项 " << a << " 需要一个参数\n" << kUsage;
        return std::nullopt;
      }
      const std::string value = argv[++i];
      if (a == "--config") args.config = value;
      else if (a == "--profile") args.profile = value;
      else if (a == "--from-tender") args.tender = value;
      else args.out = value;
    } else if (a == "--print-settings") {
      args.print_settings = true;
    } else if (a == "--no-marked") {
      args.marked = false;
    } else if (a == "--estimate") {
      args.estimate = true;
    } else if (a == "--office-layout") {
      args.office_layout = true;
    } else if (a == "--clean-copy") {
      args.clean_copy = true;
    } else if (a == "--fixed-copy") {
      args.fixed_copy = true;
    } else if (a == "--fix-punctuation") {
      args.fix_punctuation = true;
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
  if (args.print_settings && !args.tender) {
    std::cerr << "--print-settings 需要与 --from-tender 一起使用\n" << kUsage;
    return std::nullopt;
  }
  if (args.files.empty() && !args.print_settings) {
    std::cerr << "请指定至少一个待检文档\n" << kUsage;
    return std::nullopt;
  }
  return args;
}

// The settings read from a tender as the settings file words them (every rule written, also
// those at their defaults), with "sources" (key path → sentence) and "unhandled" (sentences).
nlohmann::json tender_settings_json(const trv::tender::TenderSettings& read) {
  nlohmann::json out = nlohmann::json::parse(trv::config_to_json(read.config));
  for (std::size_t i = trv::TEXT_OPTIONS.size() - trv::kLayoutRuleCount; i < trv::TEXT_OPTIONS.size(); ++i)
    out[trv::TEXT_OPTIONS[i].key] = read.config.*trv::TEXT_OPTIONS[i].field;
  nlohmann::json sources = nlohmann::json::object();
  for (const auto& [key, sentence] : read.sources) sources[key] = sentence;
  out["sources"] = sources;
  out["unhandled"] = read.unhandled;
  return out;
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
  if (args->json || args->print_settings) trv::office::set_diagnostics_stream(std::cerr);

  trv::RunOptions options;
  std::optional<trv::tender::TenderSettings> from_tender;
  if (args->tender) {
    try {
      from_tender = trv::tender::read_tender_file(fs::u8path(*args->tender));
    } catch (const std::exception& e) {
      std::cerr << e.what() << "，未进行检查。\n";
      return 2;
    }
    if (!from_tender->found_passage) std::cerr << trv::tender::kNoPassageMessage << "\n";
    for (const std::string& s : from_tender->unhandled) std::cerr << "未能自动设置：" << s << "\n";
    if (args->print_settings) {
      std::cout << tender_settings_json(*from_tender).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << std::endl;
      return 0;
    }
  }
  try {
    if (args->config && args->profile) throw trv::Error("--config 与 --profile 只能选用一个");
    if (args->estimate && args->office_layout) throw trv::Error("--estimate 与 --office-layout 只能选用一个");
    if (from_tender && (args->config || args->profile))
      throw trv::Error("--from-tender 不能与 --config 或 --profile 同时使用：招标文件的要求以默认配置为底");
    options.config = from_tender     ? from_tender->config
                     : args->config  ? trv::load_config_strict(fs::u8path(*args->config))
                     : args->profile ? trv::load_profile(*args->profile)
                                     : trv::load_config();
    trv::parse_check_options(options.config);  // an unknown label stops the run here, not per document
    trv::make_output_folder(args->out);
  } catch (const std::exception& e) {
    // The message names the file and the reason; nothing is checked.
    std::cerr << e.what() << "，未进行检查。\n";
    return 2;
  }
  options.output_dir = args->out;
  options.marked_copy = args->marked;
  options.force_estimate = args->estimate;
  options.suite_layout = args->office_layout;
  options.office_suite = trv::office::make_run_suite();
  options.clean_copy = args->clean_copy;
  options.fixed_copy = args->fixed_copy;
  options.fix_punctuation = args->fix_punctuation;
  if (args->fix_punctuation && !args->fixed_copy) std::cerr << "--fix-punctuation 需要与 --fixed-copy 一起使用，本次不生成修正版\n";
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
  // Each file's object is written once the file is done: a run holds one file's findings at a time.
  trv::JsonResultWriter json(std::cout);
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
    if (args->json) json.add(given, outcome);
    // A failure goes to standard error only, so that it is printed once.
    if (!outcome.ok) std::cerr << outcome.status_line << std::endl;
    else if (!args->json) std::cout << outcome.status_line << "\n" << trv::written_files_text(outcome) << std::flush;
  }
  if (args->json) json.finish();
  return any_failed ? 2 : any_findings ? 1 : 0;
}
