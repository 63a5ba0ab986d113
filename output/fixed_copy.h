// The corrected copy: a copy of the checked .docx in the report folder in which what formatting
// can cure is cured by the run's settings — fonts, sizes, colour, extra formats, line and
// paragraph spacing, alignment, first-line indent, white space at a paragraph's start, paper
// size and margins. The words, numbering forms, blank pages and pictures or tables in a
// forbidden range are never touched: they stay findings for the user. The user's file is only
// read.
//
// Fixes go to the source: a paragraph style whose run properties are wrong for the one role
// that uses it is changed once, and a run's own formatting that then conflicts with it is
// removed; a run is given formatting of its own only where its style cannot be right.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "docx/document.h"
#include "engine/check_model.h"

namespace trv {

// What the fixes changed in one document.
struct FixRecord {
  // Kind of fix ("中文字体", "行距" …) to the number of runs, paragraphs, styles or sections fixed.
  std::map<std::string, int> by_kind;
  // Check number to the number of fixes of its findings.
  std::map<int, int> by_check;
  // Body paragraph indices (0-based, as the findings count them) that changed, ascending.
  std::vector<int> paragraphs;
  // Paragraph styles changed once in place of their paragraphs' runs.
  int styles = 0;

  int total() const;
};

struct FixOptions {
  // Western punctuation in Chinese text to its Chinese form: it changes characters, so only on
  // request.
  bool punctuation = false;
  std::string stamp;                     // "{base}_修正版_{stamp}{ext}"; none when empty
  std::filesystem::path named_after;     // names the copy in place of the document's path
};

struct FixedCopy {
  std::filesystem::path path;
  FixRecord record;
};

// Cures in `doc` (in memory; nothing is saved) the findings of the enabled checks that
// formatting cures, by `config`. Throws trv::Error when a label of the settings is unknown.
FixRecord fix_document(docx::Document& doc, const CheckConfig& config, bool punctuation = false);

// "{base}_修正版{ext}", or "{base}_修正版_{stamp}{ext}".
std::filesystem::path fixed_copy_name(const std::filesystem::path& source, const std::string& stamp = {});

// Opens `docx_path`, fixes it and writes the result into `output_dir` under the first free name
// after fixed_copy_name ("(2)", "(3)" … when taken): no file is ever replaced, and the folder
// receives the complete copy or nothing. Throws trv::Error with a message for the user.
FixedCopy generate_fixed_copy(const std::filesystem::path& docx_path, const std::filesystem::path& output_dir,
                              const CheckConfig& config, const FixOptions& options = {});

// The same for a document already open (the checked view, unchanged since it was read): its
// tree is fixed and saved, and is fit for nothing else afterwards.
FixedCopy generate_fixed_copy(docx::Document& doc, const std::filesystem::path& output_dir, const CheckConfig& config,
                              const FixOptions& options = {});

}  // namespace trv
