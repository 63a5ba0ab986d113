#include "app/core/pipeline.h"

#include "app/core/preflight.h"
#include "app/core/system_texts.h"

#include <algorithm>
#include <iostream>
#include <system_error>

#include "docx/error.h"
#include "docx/temp_files.h"
#include "engine/anonymity_audit.h"
#include "office/doc_converter.h"
#include "office/page_locator.h"
#include "output/clean_copy.h"
#include "output/html_text.h"
#include "output/mark_document.h"

namespace trv {

namespace fs = std::filesystem;

namespace {

std::string counter(int index, int count) {
  return "（" + std::to_string(index + 1) + "/" + std::to_string(count) + "）";
}

}  // namespace

std::string page_source_text(const std::string& page_mode, const std::string& suite) {
  if (page_mode == "exact") return (suite.empty() ? std::string("Word/WPS") : suite) + "排版";
  if (page_mode == "saved") return "Word保存的版面";
  if (page_mode == "layout") return (suite.empty() ? std::string("LibreOffice") : suite) + "排版";
  if (page_mode == "estimate") return "估算（未经办公软件排版，可能与Word有出入）";
  return {};
}

fs::path report_folder_for(const fs::path& file, const std::string& output_dir) {
  const fs::path folder_name = fs::u8path("检查报告");
  std::error_code ec;
  if (!output_dir.empty()) {
    const fs::path out = fs::u8path(output_dir);
    if (fs::is_directory(out, ec)) return out / folder_name;
  }
  fs::path parent = file.parent_path();
  if (parent.empty()) parent = fs::current_path(ec);
  return parent / folder_name;
}

void make_output_folder(const std::string& output_dir) {
  if (output_dir.empty()) return;
  const fs::path out = fs::u8path(output_dir);
  std::error_code ec;
  if (fs::is_directory(out, ec)) return;
  if (fs::exists(out, ec)) throw Error("输出文件夹的位置已有同名文件：" + out.u8string());
  fs::create_directories(out, ec);
  if (ec) throw Error("无法创建输出文件夹：" + out.u8string(), ec.message());
}

std::string written_files_text(const DocumentOutcome& outcome) {
  std::string text;
  auto line = [&](const char* label, const std::optional<fs::path>& path) {
    if (!path) return;
    std::error_code ec;
    const fs::path full = fs::absolute(*path, ec);
    text += std::string("  ") + label + "：" + (ec ? *path : full).u8string() + "\n";
  };
  line("检查报告", outcome.report);
  line("标记版", outcome.marked_copy);
  line("清理版", outcome.clean_copy);
  line("修正版", outcome.fixed_copy);
  return text;
}

namespace {

// Removes the converted copy of a .doc or .wps file when the document is done, whatever the
// outcome; the user's own file is never removed. The copy is registered as a temporary file,
// so that a program ending in the middle of the document removes it too.
class ConvertedCopy {
 public:
  explicit ConvertedCopy(const fs::path& user_file) : user_file_(user_file), path_(user_file) {}
  ~ConvertedCopy() { clear(); }
  ConvertedCopy(const ConvertedCopy&) = delete;
  ConvertedCopy& operator=(const ConvertedCopy&) = delete;
  void set(const fs::path& path) {
    clear();
    path_ = path;
    if (path_ == user_file_) return;
    try {
      temp_files().add(path_);
    } catch (...) {
      clear();  // the program is ending
      throw;
    }
  }
  const fs::path& path() const { return path_; }

 private:
  void clear() noexcept {
    if (path_ == user_file_) return;
    office::cleanup_temp_file(path_, user_file_);
    temp_files().forget(path_);
    path_ = user_file_;
  }

  fs::path user_file_;
  fs::path path_;
};

// A folder, a missing file or a name without extension is said plainly, before any reader
// gives a less helpful message.
void check_is_document(const fs::path& file) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) throw Error("这是一个文件夹，不是文档；请选择 .docx、.doc 或 .wps 文件");
  if (!fs::exists(file, ec)) throw Error("找不到文件：" + file.u8string());
  if (file.extension().empty())
    throw office::ConversionError("不支持的文件格式：文件名没有扩展名，请选择 .docx、.doc 或 .wps 文件");
}

bool is_legacy_format(const fs::path& file) {
  std::string ext = file.extension().u8string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".doc" || ext == ".wps";
}

// "（LibreOffice 启动与排版需要一些时间）": which program the step waits for.
std::string suite_words(const office::OfficePlatform& platform) {
  const std::string suite = platform.suite ? platform.suite->name() : platform.windows ? "Word/WPS" : "";
  if (suite.empty()) return {};
  return "（等待 " + suite + "，启动与排版可能需要数十秒）";
}

void report_failure(const DocumentHooks& hooks, const std::string& line) {
  if (hooks.failure) hooks.failure(line);
  else std::cerr << line << std::endl;
}

}  // namespace

DocumentOutcome process_document(const fs::path& file, const RunOptions& options, const DocumentHooks& hooks,
                                 int index, int count) {
  DocumentOutcome outcome;
  outcome.file = file;
  const std::string name = file.filename().u8string();
  const auto start_time = LocalClock::now();
  auto phase = [&](double f) {
    if (hooks.phase) hooks.phase(f);
  };
  auto status = [&](const std::string& text) {
    if (hooks.status) hooks.status(text);
  };
  // A stop leaves no partial result behind: the document gets no report at all.
  auto stop_requested = [&] {
    if (!hooks.should_stop || !hooks.should_stop()) return false;
    outcome.stopped = true;
    outcome.error = "用户中止";
    outcome.status_line = "✗ " + name + " 已中止，未生成检查报告";
    return true;
  };

  status("正在处理：" + name + counter(index, count));
  ConvertedCopy converted(file);
  office::OfficePlatform platform = office::system_platform();
  platform.suite = options.office_suite;
  platform.suite_layout = options.suite_layout;
  try {
    phase(0.1);
    check_is_document(file);
    // The steps that can take many seconds (the office suite starts with the first of them)
    // say what they are doing.
    if (is_legacy_format(file))
      status("正在转换为 .docx 格式" + suite_words(platform) + "：" + name + counter(index, count));
    converted.set(office::convert_to_docx(file, platform));
    const fs::path& docx_path = converted.path();
    if (stop_requested()) return outcome;

    phase(0.3);
    // One reading of the document serves the page location, the checks and the marked copy.
    auto document = std::make_unique<docx::Document>(docx_path);
    office::PageLocator locator(*document, platform);
    if (!options.force_estimate && ((platform.suite && platform.suite_layout) || platform.windows))
      status("正在定位页码" + suite_words(platform) + "：" + name + counter(index, count));
    locator.should_stop = hooks.should_stop;
    if (hooks.locate_progress) locator.progress_callback = hooks.locate_progress;
    locator.locate(options.force_estimate);
    if (stop_requested()) return outcome;
    outcome.page_mode = office::page_mode_name(locator.mode);
    outcome.page_status = locator.status_message;
    outcome.page_source = page_source_text(outcome.page_mode, locator.app_type.value_or(""));
    status("[" + locator.status_message + "] 正在检查：" + name + counter(index, count));
    phase(0.5);

    FormatChecker checker(options.config, std::move(locator.pages));
    checker.set_stop_test(hooks.should_stop);
    if (hooks.check_progress) checker.set_progress(hooks.check_progress);
    outcome.result = checker.check(std::move(document));
    document = checker.release_document();
    if (stop_requested()) return outcome;
    if (options.config.anonymity_audit) {
      status("正在进行匿名性检查：" + name);
      AuditOptions audit_options;
      if (options.config.enabled_checks.count(1)) audit_options.sensitive_words = options.config.sensitive_words;
      audit_options.file_name = name;
      audit_options.page_map = checker.pages().paragraphs;
      audit_options.table_pages = checker.pages().tables;
      audit_options.should_stop = hooks.should_stop;
      outcome.audit = run_anonymity_audit(*document, audit_options);
      if (stop_requested()) return outcome;
    }

    phase(0.65);
    const fs::path report_dir = report_folder_for(file, options.output_dir);
    std::error_code ec;
    const bool made_report_dir = fs::create_directories(report_dir, ec);
    if (ec) throw Error("无法创建检查报告文件夹：" + report_dir.u8string(), ec.message());

    // The report and the marked copy carry the same time stamp, so that they pair up.
    const auto name_time = LocalClock::now();
    // The checker's view of docx_path is marked (not read a second time), the audit's marks with
    // the checks'. The audit's findings point into that view: they let go of it once it is used.
    const bool audit_marks = outcome.audit && std::any_of(outcome.audit->findings.begin(), outcome.audit->findings.end(),
                                                          [](const AuditFinding& f) { return bool(f.paragraph); });
    std::vector<AuditFinding>* audit_findings = outcome.audit ? &outcome.audit->findings : nullptr;
    auto let_go_of_view = [&] {
      if (audit_findings)
        for (auto& f : *audit_findings) f.paragraph = {};
    };
    if (options.marked_copy && (!outcome.result.violations.empty() || audit_marks)) {
      status("正在生成标记版文档：" + name);
      // The findings are named here, once: the copy places these bookmarks, the report offers them.
      assign_bookmark_names(outcome.result.violations, audit_findings);
      try {
        // Named after the user's file, not the converted copy of a .doc or .wps.
        if (auto copy = generate_marked_copy(*document, report_dir, outcome.result.violations, hooks.should_stop,
                                             report::file_time_stamp(name_time), audit_findings,
                                             fs::path(file).replace_extension(".docx"))) {
          outcome.marked_copy = copy->path;
          withdraw_bookmark_names(outcome.result.violations, audit_findings, copy->unplaced);
        }
      } catch (const std::exception& e) {
        // The report is still written; it says why it offers no links.
        outcome.marked_copy_error = explain_system_texts(e.what());
        report_failure(hooks, "[标记版未生成] " + file.u8string() + "：" + outcome.marked_copy_error);
      }
      if (!outcome.marked_copy) withdraw_bookmark_names(outcome.result.violations, audit_findings);  // no copy holds them
      let_go_of_view();
      if (stop_requested()) {
        // Only what this call made goes: a copy saved just before the stop, and a folder made
        // for it that is left empty. Older copies have names of their own.
        if (outcome.marked_copy) fs::remove(*outcome.marked_copy, ec);
        outcome.marked_copy.reset();
        if (made_report_dir) fs::remove(report_dir, ec);  // only when empty
        return outcome;
      }
    }

    // The corrected copy: from the checked view when no marked copy used it up, else read anew.
    FixSection fix_section;
    if (options.fixed_copy) {
      status("正在生成修正版：" + name);
      let_go_of_view();
      try {
        const bool view_used = options.marked_copy && (!outcome.result.violations.empty() || audit_marks);
        if (view_used) document.reset();
        FixOptions fix_options;
        fix_options.punctuation = options.fix_punctuation;
        fix_options.stamp = report::file_time_stamp(name_time);
        fix_options.named_after = fs::path(file).replace_extension(".docx");
        FixedCopy fixed = view_used ? generate_fixed_copy(docx_path, report_dir, options.config, fix_options)
                                    : generate_fixed_copy(*document, report_dir, options.config, fix_options);
        document.reset();
        outcome.fixed_copy = fixed.path;
        outcome.fixes = std::move(fixed.record);
      } catch (const std::exception& e) {
        outcome.fixed_copy_error = explain_system_texts(e.what());
        report_failure(hooks, "[修正版未生成] " + file.u8string() + "：" + outcome.fixed_copy_error);
      }
      if (outcome.fixed_copy) {
        status("正在复查修正版：" + name);
        try {
          FormatChecker again(options.config);
          again.set_stop_test(hooks.should_stop);
          const CheckResult after = again.check(*outcome.fixed_copy);
          outcome.fixed_remaining = static_cast<int>(after.violations.size());
          fix_section.remaining = outcome.fixed_remaining;
          fix_section.remaining_by_check = after.summary();
        } catch (const std::exception& e) {
          fix_section.recheck_error = explain_system_texts(e.what());
        }
      }
      fix_section.copy = outcome.fixed_copy;
      fix_section.error = outcome.fixed_copy_error;
      fix_section.record = &outcome.fixes;
      if (stop_requested()) {
        if (outcome.fixed_copy) fs::remove(*outcome.fixed_copy, ec);
        if (outcome.marked_copy) fs::remove(*outcome.marked_copy, ec);
        outcome.fixed_copy.reset();
        outcome.marked_copy.reset();
        if (made_report_dir) fs::remove(report_dir, ec);
        return outcome;
      }
    }

    // The report needs the findings only: the document's tree (marked, for a marked copy) goes
    // first, so that the two largest holdings of a big document are never held at once.
    document.reset();
    let_go_of_view();

    AuditSection audit_section;
    if (outcome.audit) {
      audit_section.result = &*outcome.audit;
      audit_section.words_searched = options.config.enabled_checks.count(1) != 0;
      audit_section.clean_requested = options.clean_copy;
      if (options.clean_copy) {
        status("正在生成清理版：" + name);
        try {
          CleanCopy clean = write_clean_copy(docx_path, report_dir, file);
          outcome.clean_copy = clean.path;
          audit_section.clean_copy = clean.path;
          audit_section.clean_notes = std::move(clean.notes);
        } catch (const std::exception& e) {
          // The check itself succeeded: the report says why there is no clean copy.
          outcome.clean_copy_error = explain_system_texts(e.what());
          audit_section.clean_error = outcome.clean_copy_error;
          report_failure(hooks, "[清理版未生成] " + file.u8string() + "：" + outcome.clean_copy_error);
        }
      }
    }

    phase(0.8);
    status("正在生成检查报告：" + name);
    const int enabled = static_cast<int>(options.config.enabled_checks.size());
    ReportExtras extras;
    extras.name_time = name_time;
    extras.marked_copy_error = outcome.marked_copy_error;
    if (outcome.audit) extras.audit = &audit_section;
    extras.page_source = outcome.page_source;
    extras.no_sensitive_words = sensitive_words_missing(options.config);
    if (docx_path != file) extras.converted_from = name;
    if (options.fixed_copy) extras.fixes = &fix_section;
    outcome.report = generate_report(outcome.result, report_dir, file, outcome.marked_copy,
                                     options.config.enabled_checks, "启用" + std::to_string(enabled) + "项",
                                     start_time, extras);
    outcome.ok = true;
    const std::size_t audit_count = outcome.audit ? outcome.audit->findings.size() : 0;
    outcome.status_line = "✓ " + name + " 完成，报警" + std::to_string(outcome.result.violations.size()) + "处" +
                          (audit_count ? "，匿名性检查发现" + std::to_string(audit_count) + "处" : std::string()) +
                          (outcome.page_source.empty() ? std::string() : "，页码来源：" + outcome.page_source) +
                          " → " + (fs::u8path("检查报告") / outcome.report->filename()).u8string();
    if (!outcome.marked_copy_error.empty())
      outcome.status_line += "（标记版文档未能生成：" + outcome.marked_copy_error + "）";
    if (outcome.fixed_remaining) outcome.status_line += "，" + report::remaining_text(fix_section);
    if (!outcome.fixed_copy_error.empty()) outcome.status_line += "（修正版未能生成：" + outcome.fixed_copy_error + "）";
  } catch (const office::ConversionError& e) {
    outcome.ok = false;
    outcome.conversion_failed = true;
    outcome.error = explain_system_texts(e.what());
    outcome.status_line = "✗ " + name + " 转换失败：" + outcome.error;
    report_failure(hooks, "[转换失败] " + file.u8string() + "：" + outcome.error);
  } catch (const std::exception& e) {
    outcome.ok = false;
    outcome.error = explain_system_texts(e.what());
    outcome.status_line = "✗ " + name + " 检查出错：" + outcome.error;
    report_failure(hooks, "[检查出错] " + file.u8string() + "：" + outcome.error);
  } catch (...) {
    outcome.ok = false;
    outcome.error = "未知错误";
    outcome.status_line = "✗ " + name + " 检查出错：" + outcome.error;
    report_failure(hooks, "[检查出错] " + file.u8string() + "：" + outcome.error);
  }
  return outcome;
}

}  // namespace trv
