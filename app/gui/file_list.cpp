// The file list of section 1 (dialog, drop, remove, clear), the output-folder dialog of
// section 3 and the in-use test of a document.
#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>

#include "app/gui/checker_app.h"
#include "app/gui/file_chooser.h"
#include "app/gui/platform.h"

namespace trv::gui {

namespace {

bool has_document_extension(const std::string& path) {
  std::string lower = path;
  // Only ASCII letters can end in ".docx", ".doc" or ".wps", so ASCII lower-casing decides.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto ends_with = [&](const std::string& suffix) {
    return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return ends_with(".docx") || ends_with(".doc") || ends_with(".wps");
}

// Word and WPS keep "~$name.docx" beside a document while it is open: a small owner file,
// no document, which the run would report as damaged.
bool is_office_lock_file(const std::string& path) {
  return std::filesystem::u8path(path).filename().u8string().rfind("~$", 0) == 0;
}

}  // namespace

std::vector<std::string> CheckerApp::parse_drop_files(std::string_view data) {
  // The separators and braces are ASCII, which never occurs inside a multi-byte UTF-8
  // sequence, so scanning bytes splits exactly as scanning characters would.
  std::vector<std::string> items;
  std::string item;
  bool in_braces = false;
  for (char c : data) {
    if (c == '{') {
      in_braces = true;
      item.clear();
    } else if (c == '}') {
      in_braces = false;
      if (!item.empty()) items.push_back(std::move(item));
      item.clear();
    } else if (c == ' ' && !in_braces) {
      if (!item.empty()) items.push_back(std::move(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

std::string CheckerApp::on_drop_files(const std::string& data) {
  add_dropped_files(parse_drop_files(data));
  return "copy";
}

void CheckerApp::add_dropped_files(const std::vector<std::string>& paths) {
  std::vector<std::string> documents;
  for (const auto& path : paths)
    if (has_document_extension(path)) documents.push_back(path);
  // In the log, for a drop that seems to do nothing: what arrived and what the list took.
  std::cerr << "[拖入] " << paths.size() << " 个文件，其中文档 " << documents.size() << " 个";
  for (const auto& path : documents) std::cerr << "：" << path;
  std::cerr << std::endl;
  add_to_list(documents, true);
}

void CheckerApp::add_to_list(const std::vector<std::string>& paths, bool say_added) {
  int added = 0, lock_files = 0;
  for (const auto& path : paths) {
    if (path.empty()) continue;
    if (is_office_lock_file(path)) {
      ++lock_files;
      continue;
    }
    if (std::find(selected_files.begin(), selected_files.end(), path) != selected_files.end()) continue;
    selected_files.push_back(path);
    interp.call({file_listbox, "insert", "end", path});
    ++added;
  }
  std::string text;
  if (added > 0 && say_added) text = "已添加 " + std::to_string(added) + " 个文件";
  if (lock_files > 0)
    text += (text.empty() ? "" : "；") + std::string("已跳过 ") + std::to_string(lock_files) +
            " 个 Word/WPS 打开文档时留下的临时文件（~$ 开头）";
  if (!text.empty()) status_var.set(text);
}

void CheckerApp::add_files() {
  ChooserAnswer answer = choose_files_on_desktop(interp, file_chooser_of_session(interp), ".main");
  if (!answer.ran) {
    const TclObj filetypes = TclObj::list({
        TclObj::list({"Word文档", TclObj::list(std::vector<std::string>{"*.docx", "*.doc", "*.wps"})}),
        TclObj::list({"所有文件", "*.*"}),
    });
    answer.paths = interp.split_list(interp.call({"tk_getOpenFile", "-parent", root, "-title", "选择待检文件",
                                                  "-multiple", "1", "-filetypes", filetypes}));
  }
  add_to_list(answer.paths, false);
}

void CheckerApp::remove_files() {
  std::vector<int> indices;
  for (const auto& index : interp.split_list(interp.call({file_listbox, "curselection"}))) {
    indices.push_back(std::stoi(index));
  }
  std::sort(indices.begin(), indices.end(), std::greater<int>());
  for (int index : indices) {
    interp.call({file_listbox, "delete", TclObj::from_int(index)});
    if (index >= 0 && static_cast<std::size_t>(index) < selected_files.size()) {
      selected_files.erase(selected_files.begin() + index);
    }
  }
}

void CheckerApp::clear_files() {
  interp.call({file_listbox, "delete", "0", "end"});
  selected_files.clear();
}

void CheckerApp::choose_output_dir() {
  const ChooserAnswer answer =
      choose_folder_on_desktop(interp, file_chooser_of_session(interp), ".main", output_dir.get());
  std::string folder = answer.paths.empty() ? std::string() : answer.paths.front();
  if (!answer.ran)
    folder = interp.call({"tk_chooseDirectory", "-parent", root, "-title", "选择检查报告输出目录", "-initialdir",
                          output_dir.get()});
  if (!folder.empty()) output_dir.set(folder);
}

bool CheckerApp::is_file_locked(const std::string& path) {
  return !can_open_read_write(std::filesystem::u8path(path));
}

}  // namespace trv::gui
