// The per-document pipeline of a check run: conversion, page location, the checks, the
// marked copy and the report for one file. Shared by the desktop window's worker thread and
// the batch checker; it knows nothing of any window.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audit_model.h"
#include "engine/checker.h"
#include "office/suite_session.h"
#include "output/fixed_copy.h"
#include "output/report_generator.h"

namespace trv {

struct RunOptions {
  CheckConfig config;
  std::string output_dir;     // the output folder as the user gave it; empty for none
  bool marked_copy = true;    // write a marked copy for a document with findings
  bool force_estimate = false;
  // Off Windows: pages from the office suite's layout where the file holds no saved layout that
  // can be trusted (office::OfficePlatform::suite_layout); else the estimate.
  bool suite_layout = false;
  // The office suite serving every document of the run (office::make_run_suite()); null for
  // none. It starts at its first use and ends when the last owner lets it go.
  std::shared_ptr<office::SuiteSession> office_suite;
  // Write a clean copy (properties, authors, people part and picture metadata removed) into
  // the report folder; only while the anonymity audit is on.
  bool clean_copy = false;
  // Write a corrected copy (what formatting cures, cured by the settings) into the report
  // folder and check it again; `fix_punctuation` lets it turn Western punctuation in Chinese
  // text into Chinese punctuation as well.
  bool fixed_copy = false;
  bool fix_punctuation = false;
};

// Callbacks of one document's processing; each may be empty. They run on the caller's thread.
struct DocumentHooks {
  // Polled by the locator, the engine and the marked copy, and between the steps. Once it
  // answers true the document is abandoned: no report is written for it.
  StopTest should_stop;
  // The file has reached this step: 0.1 conversion, 0.3 location, 0.5 checks, 0.65 after the
  // checks, 0.8 report.
  std::function<void(double)> phase;
  // A status text for the user, e.g. "正在生成检查报告：a.docx".
  std::function<void(const std::string&)> status;
  // Page location progress: paragraphs done, paragraphs in all, the locator's message.
  std::function<void(int, int, const std::string&)> locate_progress;
  // Character sweep progress: body paragraphs done, body paragraphs in all.
  std::function<void(int, int)> check_progress;
  // The failure's line for the error log ("[检查出错] {path}：{error}"); written to standard
  // error when empty. A caller that shows the outcome's status line itself passes a no-op.
  std::function<void(const std::string&)> failure;
};

struct DocumentOutcome {
  std::filesystem::path file;            // as given
  bool ok = false;                       // a report was written
  bool conversion_failed = false;        // the failure was the conversion's
  bool stopped = false;                  // abandoned after a stop request; nothing written
  std::string error;                     // the failure's text; empty when ok
  CheckResult result;
  std::string page_mode = "none";        // "exact", "saved", "layout", "estimate" or "none"
  std::string page_status;               // the locator's status message, when it ran
  std::string page_source;               // page_source_text() of the mode, when the locator ran
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> marked_copy;
  // Why no marked copy was written although one was due; empty otherwise. The report and the
  // status line say it too.
  std::string marked_copy_error;
  // The anonymity audit's findings when it ran (their paragraph handles cleared: the document
  // is closed by then).
  std::optional<AuditResult> audit;
  std::optional<std::filesystem::path> clean_copy;
  std::string clean_copy_error;          // why the clean copy asked for was not written
  std::optional<std::filesystem::path> fixed_copy;
  std::string fixed_copy_error;          // why the corrected copy asked for was not written
  FixRecord fixes;                       // what the corrected copy changed
  std::optional<int> fixed_remaining;    // the corrected copy's own findings, when it was checked
  std::string status_line;               // "✓ {name} 完成，…" or "✗ {name} …"
};

// Where the pages of a document came from, in the user's words: "Word排版" or "WPS排版"
// (`suite`, the suite connected to, through COM), "Word保存的版面", "LibreOffice排版",
// "估算"; empty for "none".
std::string page_source_text(const std::string& page_mode, const std::string& suite);

// 「检查报告」 inside `output_dir` when that names an existing folder, else beside `file`.
std::filesystem::path report_folder_for(const std::filesystem::path& file, const std::string& output_dir);

// Makes the output folder the user named, with its parents, when it does not exist yet; nothing
// for an empty name or a folder that exists. Throws trv::Error (a file of that name, no right
// to create it).
void make_output_folder(const std::string& output_dir);

// The full paths of what was written for a document: the report, the marked copy, the clean
// copy and the corrected copy, each on a line of its own ("  检查报告：/…/a_检查报告_….html"); empty when
// nothing was written.
std::string written_files_text(const DocumentOutcome& outcome);

// Takes one file through the whole pipeline. `index` (from 0) and `count` number the file in
// its run for the status texts. Never throws: a failure is recorded in the outcome, its text
// goes to hooks.failure (standard error), and nothing is left behind but what was completely
// written. The report and the marked copy get names of their own (never replacing an older
// file), so a stop or a failure removes only what this call created.
DocumentOutcome process_document(const std::filesystem::path& file, const RunOptions& options,
                                 const DocumentHooks& hooks, int index, int count);

}  // namespace trv
