// Named settings at the top of the check panel: a list of the saved profiles (a new name can be
// typed in it), saving the panel as a profile, and a profile shared as a file.
#include "app/core/profiles.h"
#include "app/gui/checker_app.h"
#include "app/gui/constants.h"
#include "app/gui/edit_menu.h"
#include "app/gui/styles.h"

namespace trv::gui {

namespace {

// Both file dialogs offer profile files (*.json) first, then any file, in the nested list form Tk
// expects.
TclObj json_file_types() {
  return TclObj::list({TclObj::list({"方案文件", TclObj::list(std::vector<std::string>{"*.json"})}),
                       TclObj::list({"所有文件", "*.*"})});
}

}  // namespace

// Builds the row left to right: the label, the editable list bound to var_profile, then the three
// buttons, and fills the list. Choosing an entry loads that profile at once; a typed name only
// waits for a save.
void CheckerApp::build_profile_bar(const std::string& parent) {
  var_profile = TkVar(interp, "::trv::var_profile", "");
  const std::string label = parent + ".profile_label";
  profile_combo = parent + ".profile";
  interp.call({"label", label, "-text", "方案：", "-foreground", COLOR_TEXT, "-background", COLOR_CARD, "-font", FONT_9});
  interp.call({"ttk::combobox", profile_combo, "-textvariable", var_profile.name(), "-width", "16", "-style",
               "Normal.TCombobox"});
  add_right_click_menu(interp, profile_combo);
  interp.call({"bind", profile_combo, "<<ComboboxSelected>>", command("choose_profile", [this] { choose_profile(); })});
  struct Button {
    const char* name;
    const char* text;
    void (CheckerApp::*handler)();
  };
  const Button kButtons[] = {
      {"profile_save", "保存为方案", &CheckerApp::save_as_profile},
      {"profile_import", "导入…", &CheckerApp::import_profile_file},
      {"profile_export", "导出…", &CheckerApp::export_profile_file},
  };
  interp.call({"pack", label, "-side", "left", "-padx", TclObj::list({"24", "0"})});
  interp.call({"pack", profile_combo, "-side", "left"});
  for (const Button& b : kButtons) {
    const std::string path = parent + "." + b.name;
    interp.call({"ttk::button", path, "-text", b.text, "-style", "Secondary.TButton", "-command",
                 command(b.name, [this, handler = b.handler] { (this->*handler)(); })});
    interp.call({"pack", path, "-side", "left", "-padx", TclObj::list({"6", "0"})});
  }
  refresh_profiles();
}

void CheckerApp::refresh_profiles() {
  interp.call({profile_combo, "configure", "-values", TclObj::list(list_profiles())});
}

// A broken file's notice replaces the success text; when the file was set aside, the list is
// reloaded to match.
void CheckerApp::choose_profile() {
  const std::string name = var_profile.get();
  try {
    const LoadedConfig loaded = load_profile_keeping_broken(name);
    apply_config(loaded.config);
    status_var.set(loaded.notice.empty() ? "已载入方案「" + name + "」" : loaded.notice);
    if (loaded.set_aside) refresh_profiles();
  } catch (const std::exception& e) {
    show_message("error", "错误", std::string("无法载入方案：") + e.what());
  }
}

// Cheap checks come first: empty name, then unreadable values; name validation and the overwrite
// question run inside the try, so a refused name is reported as a failed save.
void CheckerApp::save_as_profile() {
  const std::string name = var_profile.get();
  if (name.empty()) {
    show_message("warning", "提示", "请先在“方案”框中输入方案名称，再保存。");
    return;
  }
  if (const auto refusal = unreadable_value("保存")) {
    show_message("warning", "提示", *refusal);
    return;
  }
  try {
    validate_profile_name(name);
    std::error_code ec;
    // With the error_code form, a failing existence test counts as no file, and the save goes
    // ahead without asking.
    if (std::filesystem::exists(profile_file(name), ec)) {
      const std::string answer = interp.call({"tk_messageBox", "-parent", root, "-icon", "question", "-type", "yesno",
                                              "-title", "保存方案", "-message",
                                              "方案「" + name + "」已存在，是否用当前设置替换它？"});
      // Any answer but "yes" keeps the existing profile and leaves the list and the status as they
      // were.
      if (answer != "yes") return;
    }
    save_profile(name, collect_config());
  } catch (const std::exception& e) {
    show_message("error", "错误", std::string("保存方案失败：") + e.what());
    return;
  }
  refresh_profiles();
  status_var.set("当前设置已保存为方案「" + name + "」");
}

void CheckerApp::import_profile_file() {
  const std::string path = interp.call(
      {"tk_getOpenFile", "-parent", root, "-title", "导入方案", "-filetypes", json_file_types()});
  if (path.empty()) return;
  try {
    // import_profile gives the name it stored the file under; choose_profile then loads it, and
    // the import status replaces choose_profile's message.
    const std::string name = import_profile(std::filesystem::u8path(path));
    refresh_profiles();
    var_profile.set(name);
    choose_profile();
    status_var.set("已导入方案「" + name + "」");
  } catch (const std::exception& e) {
    show_message("error", "错误", std::string("导入方案失败：") + e.what());
  }
}

void CheckerApp::export_profile_file() {
  // Only the name reaches export_profile, so the panel's unsaved widget values are not part of the
  // export.
  const std::string name = var_profile.get();
  if (name.empty()) {
    show_message("warning", "提示", "请先在“方案”框中选择要导出的方案。");
    return;
  }
  const std::string path =
      interp.call({"tk_getSaveFile", "-parent", root, "-title", "导出方案", "-initialfile", name + ".json",
                   "-defaultextension", ".json", "-confirmoverwrite", "0", "-filetypes", json_file_types()});
  if (path.empty()) return;
  try {
    export_profile(name, std::filesystem::u8path(path));
    status_var.set("方案「" + name + "」已导出到 " + path);
  } catch (const std::exception& e) {
    show_message("error", "错误", std::string("导出方案失败：") + e.what());
  }
}

}  // namespace trv::gui
