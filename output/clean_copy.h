// The clean copy: a copy of the checked document in the report folder with what names its
// author removed — document properties emptied, comment and revision authors replaced by a
// neutral name, the people part dropped, picture metadata stripped. Text, layout, revisions
// and comments themselves stay as they are. The user's document is only read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trv {

// The neutral name that replaces comment and revision authors (and their initials).
inline constexpr const char* kNeutralAuthor = "匿名";

struct CleanCopy {
  std::filesystem::path path;
  // What could not be cleaned (a picture the library cannot rewrite), for the report.
  std::vector<std::string> notes;
};

// "{base}_清理版.docx" for the user's file; the copy takes "{base}_清理版(2).docx" and so on when
// that name is taken.
std::string clean_copy_name(const std::filesystem::path& user_file);

// Writes the clean copy of the .docx at `docx_path` into `output_dir` (which must exist) under
// the first free name after clean_copy_name(user_file). The copy is written whole under a
// temporary name and then given its name only when no file holds it: no file is ever
// replaced. Throws trv::Error with a message for the user; nothing is left behind then.
CleanCopy write_clean_copy(const std::filesystem::path& docx_path, const std::filesystem::path& output_dir,
                           const std::filesystem::path& user_file);

}  // namespace trv
