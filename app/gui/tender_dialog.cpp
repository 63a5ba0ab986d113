// 「从招标文件读取…」: a tender opened from a file or pasted, the settings read from its format
// requirements shown beside the sentences they came from, and — only when the user confirms —
// those values taken into the check panel; what the tender leaves open keeps the user's value.
#include <memory>

#include "app/core/profiles.h"
#include "app/gui/checker_app.h"
#include "app/gui/drag_drop.h"
#include "app/gui/platform.h"
#include "app/gui/constants.h"
#include "app/gui/styles.h"
#include "docx/error.h"
#include "tender/tender_reader.h"

namespace trv::gui {

namespace {

// Every widget path of the dialog starts with this path, and it names the dialog that a reopening
// destroys.
const char* const kDialog = ".tender";

// A key path of the settings as the check panel names it: "margin_left" 左页边距,
// "roles.heading1.chinese_font" 一级标题·中文字体.
std::string setting_name(const std::string& key) {
  // The scan is linear, and a part that is not in the table is returned unchanged.
  static const std::pair<const char*, const char*> kNames[] = {
      {"paper_size", "纸张大小"}, {"paper_orientation", "纸张方向"}, {"text_color", "文字颜色"},
      {"blank_page", "空白页"}, {"chinese_font", "正文中文字体"}, {"english_font", "正文英文字体"},
      {"font_size", "正文字号"}, {"line_spacing", "行距"}, {"margin_top", "上页边距"},
      {"margin_bottom", "下页边距"}, {"margin_left", "左页边距"}, {"margin_right", "右页边距"},
      {"paragraph_spacing", "段落间距"}, {"header_footer", "页眉页脚"}, {"page_number", "页码"},
      {"page_number_position", "页码位置"}, {"toc_page_numbers", "目录页码"}, {"pictures", "图片"},
      {"tables", "表格"}, {"chart_start_page", "图表检查起始页"}, {"chart_end_page", "图表检查结束页"},
      {"body", "正文"}, {"heading1", "一级标题"}, {"heading2", "二级标题"}, {"heading3", "三级标题"},
      {"heading4", "四级及以下标题"}, {"table", "表格"}, {"toc", "目录"}, {"bold", "加粗"},
      {"italic", "倾斜"}, {"underline", "下划线"}, {"alignment", "对齐方式"},
      {"first_line_indent", "首行缩进"}};
  auto name_of = [&](const std::string& part) -> std::string {
    for (const auto& [k, n] : kNames)
      if (part == k) return n;
    return part;
  };
  // A key outside roles maps directly, so "margin_top" gives 上页边距.
  if (key.rfind("roles.", 0) != 0) return name_of(key);
  // The search starts at 6, the length of "roles.", so it finds the dot after the role name.
  const std::size_t dot = key.find('.', 6);
  if (dot == std::string::npos) return name_of(key.substr(6));
  const std::string field = key.substr(dot + 1);
  // The font fields get short names because the role name comes first. For example,
  // "roles.heading1.font_size" becomes 一级标题·字号.
  const std::string what = field == "chinese_font" ? "中文字体" : field == "english_font" ? "英文字体"
                           : field == "font_size"  ? "字号"
                                                   : name_of(field);
  return name_of(key.substr(6, dot - 6)) + "·" + what;
}

// The proposal as the user reads it: one line per setting with its sentence, then the
// sentences left to do by hand.
std::string proposal_text(const tender::TenderSettings& read) {
  // When nothing was read and no sentences were left over, only the no-passage message is shown.
  if (read.sources.empty() && read.unhandled.empty()) return std::string(tender::kNoPassageMessage) + "。\n";
  std::string text = "将设置以下检查选项（确认后替换当前界面中的对应设置，其余设置不变）：\n\n";
  const CheckConfig& c = read.config;
  // Gives the value that the reading's config holds for one key of read.sources, with its unit.
  auto value_of = [&](const std::string& key) -> std::string {
    char buf[32];
    // %g drops trailing zeros, so 2.5 gives "2.5" and 3.0 gives "3".
    auto number = [&](double v) {
      std::snprintf(buf, sizeof buf, "%g", v);
      return std::string(buf);
    };
    if (key == "margin_top") return number(c.margin_top) + " cm";
    if (key == "margin_bottom") return number(c.margin_bottom) + " cm";
    if (key == "margin_left") return number(c.margin_left) + " cm";
    if (key == "margin_right") return number(c.margin_right) + " cm";
    if (key == "font_size") return number(c.font_size) + " 磅（" + font_size_name(c.font_size) + "）";
    // A key that text_option maps to a text member of CheckConfig shows that member's text.
    if (const auto field = text_option(key)) return c.*field;
    if (key.rfind("roles.", 0) == 0) {
      const std::size_t dot = key.find('.', 6);
      const auto it = c.roles.find(key.substr(6, dot - 6));
      // A key with no field part, or one that names a role the config lacks, shows an empty value.
      if (dot == std::string::npos || it == c.roles.end()) return {};
      const RoleRequirements& r = it->second;
      const std::string field = key.substr(dot + 1);
      if (field == "chinese_font") return r.chinese_font.value_or("");
      if (field == "english_font") return r.english_font.value_or("");
      if (field == "bold") return r.bold.value_or("");
      if (field == "italic") return r.italic.value_or("");
      if (field == "underline") return r.underline.value_or("");
      if (field == "first_line_indent") return r.first_line_indent ? number(*r.first_line_indent) + " 字符" : "";
      // Only font_size and alignment fill the list, joining the values with 、; any other field
      // gives "".
      std::string list;
      if (field == "font_size")
        for (double v : r.font_sizes) list += (list.empty() ? "" : "、") + std::string(font_size_name(v));
      if (field == "alignment")
        for (const std::string& a : r.alignments) list += (list.empty() ? "" : "、") + a;
      return list;
    }
    return {};
  };
  // Adds one bullet for each source, in the order of read.sources.
  for (const auto& [key, sentence] : read.sources)
    text += "• " + setting_name(key) + "：" + value_of(key) + "\n    原文：" + sentence + "\n";
  if (!read.unhandled.empty()) {
    text += "\n未能自动设置（请对照原文手动处理）：\n";
    for (const std::string& s : read.unhandled) text += "• " + s + "\n";
  }
  return text;
}

}  // namespace

void CheckerApp::show_tender_dialog() {
  const std::string dialog = kDialog;
  // Closes a dialog that is still open from an earlier call; the error when there is none is
  // ignored.
  interp.try_call({"destroy", dialog});
  interp.call({"toplevel", dialog, "-background", COLOR_CARD});
  interp.call({"wm", "title", dialog, "从招标文件读取检查设置"});
  // A transient window stays above root.
  interp.call({"wm", "transient", dialog, root});
  interp.call({"wm", "geometry", dialog, "760x620"});

  // The reading on show; the confirmation takes it, never a reading the user has not seen.
  auto shown = std::make_shared<std::optional<tender::TenderSettings>>();
  // show captures these paths before the widgets exist. It runs only from button and drop
  // callbacks, after this method has created them.
  const std::string result = dialog + ".result";
  const std::string apply = dialog + ".buttons.apply";
  // The result box is disabled against typing, so it is enabled only while its text is replaced.
  auto show = [this, shown, result, apply](std::optional<tender::TenderSettings> read, const std::string& text) {
    *shown = std::move(read);
    interp.call({result, "configure", "-state", "normal"});
    interp.call({result, "delete", "1.0", "end"});
    interp.call({result, "insert", "1.0", text});
    interp.call({result, "configure", "-state", "disabled"});
    // Apply stays disabled after a failed read (nullopt) or a reading that only has unhandled
    // sentences.
    const bool any = *shown && !(*shown)->sources.empty();
    interp.call({apply, "configure", "-state", any ? "normal" : "disabled"});
  };

  const std::string top = dialog + ".top";
  interp.call({"frame", top, "-background", COLOR_CARD});
  interp.call({"pack", top, "-fill", "x", "-padx", "12", "-pady", TclObj::list({"12", "4"})});
  // The profile the reading is saved as on confirmation: named after the tender, editable.
  var_tender_profile = TkVar(interp, "::trv::var_tender_profile", "");
  // Used by the file button, the paste-box drop and the shell drop. A failure shows the error and
  // clears shown, which disables Apply.
  auto open_tender = [this, show](const std::string& path) {
    try {
      tender::TenderSettings read = tender::read_tender_file(std::filesystem::u8path(path));
      const std::string text = proposal_text(read);
      // The profile name, for example "bid" for bid.docx, is set only after a read succeeds, so a
      // failed open keeps the previous name.
      var_tender_profile.set(std::filesystem::u8path(path).stem().u8string());
      show(std::move(read), text);
    } catch (const std::exception& e) {
      show(std::nullopt, std::string("无法读取招标文件：") + e.what() + "\n");
    }
  };
  interp.call({"ttk::button", top + ".open", "-text", "打开招标文件…", "-style", "Secondary.TButton", "-command",
               command("tender_open", [this, open_tender, dialog] {
                 // The filetypes value is built from nested lists, so its labels and patterns need
                 // no quoting.
                 const std::string path = interp.call(
                     {"tk_getOpenFile", "-parent", dialog, "-title", "选择招标文件", "-filetypes",
                      TclObj::list({TclObj::list({"招标文件", TclObj::list({".docx", ".doc", ".wps", ".pdf", ".txt"})}),
                                    TclObj::list({"所有文件", "*"})})});
                 // An empty path means the file dialog was cancelled.
                 if (!path.empty()) open_tender(path);
               })});
  interp.call({"pack", top + ".open", "-side", "left"});
  interp.call({"label", top + ".hint", "-text", "或在下方粘贴招标文件中的暗标格式要求：", "-background", COLOR_CARD,
               "-font", FONT_9});
  interp.call({"pack", top + ".hint", "-side", "left", "-padx", "10"});

  const std::string paste = dialog + ".paste";
  interp.call({"text", paste, "-height", "7", "-wrap", "char", "-font", FONT_9, "-relief", "solid", "-borderwidth",
               "1"});
  interp.call({"pack", paste, "-fill", "x", "-padx", "12"});
  // A tender dropped on the paste box is opened like one chosen in the file dialog.
  if (setup.drag_and_drop) {
    const std::string drop = "::trv::app::tender_drop";
    interp.create_command(drop, [this, open_tender](const CommandArgs& args) {
      // The first argument holds the dropped paths as a Tcl list, and only the first path is
      // opened.
      const auto paths = interp.split_list(args.empty() ? std::string() : args[0]);
      if (!paths.empty()) open_tender(paths.front());
      return std::string("copy");
    });
    // Kept in commands_ with the app's other command names.
    commands_.push_back(drop);
    register_file_drop_target(interp, paste, drop);
  }
  interp.call({"ttk::button", dialog + ".read", "-text", "读取粘贴的文字", "-style", "Secondary.TButton", "-command",
               command("tender_read_pasted", [this, show, paste] {
                 // "end" includes the newline that a text widget always keeps after its last line.
                 tender::TenderSettings read = tender::read_pasted_requirements(interp.call({paste, "get", "1.0", "end"}));
                 const std::string text = proposal_text(read);
                 show(std::move(read), text);
               })});
  interp.call({"pack", dialog + ".read", "-anchor", "w", "-padx", "12", "-pady", "4"});

  // Buttons first, so that the result takes only the space above them.
  const std::string buttons = dialog + ".buttons";
  interp.call({"frame", buttons, "-background", COLOR_CARD});
  interp.call({"pack", buttons, "-side", "bottom", "-fill", "x", "-padx", "12", "-pady", "10"});
  // Starts disabled until show finds a reading with sources.
  interp.call({"ttk::button", apply, "-text", "应用到当前设置", "-state", "disabled", "-command",
               command("tender_apply", [this, shown, dialog] {
                 // Without a reading on show there is nothing to apply.
                 if (!*shown) return;
                 const std::string answer =
                     interp.call({"tk_messageBox", "-parent", dialog, "-icon", "question", "-type", "yesno", "-title",
                                  "确认", "-message", "用招标文件中读到的 " + std::to_string((*shown)->sources.size()) +
                                                          " 项要求替换当前界面中的对应设置？其余设置保持不变。"});
                 if (answer != "yes") return;
                 // collect_config supplies the panel's current values as the base that the reading
                 // is applied over.
                 const CheckConfig config = tender::apply_tender_settings(collect_config(), **shown);
                 apply_config(config);
                 // Kept as a named profile, so that the next bid of this tender starts from it.
                 const std::string name = var_tender_profile.get();
                 // Holds the status suffix, which stays empty unless the profile is written.
                 std::string saved;
                 if (!name.empty()) {
                   try {
                     std::error_code ec;
                     // The error_code overload counts an unreadable location as free instead of
                     // throwing.
                     const bool taken = std::filesystem::exists(profile_file(name), ec);
                     // A no here keeps the old profile, but the config has already been applied to
                     // the panel.
                     const bool replace =
                         !taken || interp.call({"tk_messageBox", "-parent", dialog, "-icon", "question", "-type", "yesno",
                                                "-title", "保存方案", "-message",
                                                "方案「" + name + "」已存在，是否用读到的设置替换它？"}) == "yes";
                     if (replace) {
                       save_profile(name, config);
                       refresh_profiles();
                       var_profile.set(name);
                       saved = "，并保存为方案「" + name + "」";
                     }
                   } catch (const std::exception& e) {
                     // A failed save is reported, and the dialog still closes with a status that
                     // has no suffix.
                     show_message("error", "错误", std::string("保存方案失败：") + e.what());
                   }
                 }
                 interp.try_call({"destroy", dialog});
                 update_status("已按招标文件的要求更新检查设置" + saved);
               })});
  // Cancel is a plain Tcl destroy command, with no C++ state behind it.
  interp.call({"ttk::button", buttons + ".cancel", "-text", "取消", "-style", "Secondary.TButton", "-command",
               TclObj::list({"destroy", dialog})});
  interp.call({"pack", buttons + ".cancel", "-side", "right"});
  interp.call({"label", buttons + ".profile_label", "-text", "保存为方案：", "-background", COLOR_CARD, "-font", FONT_9});
  // The entry is bound to var_tender_profile, so an edit made by the user is what the confirmation
  // reads.
  interp.call({"ttk::entry", buttons + ".profile", "-textvariable", var_tender_profile.name(), "-width", "20"});
  interp.call({"pack", buttons + ".profile_label", "-side", "left"});
  interp.call({"pack", buttons + ".profile", "-side", "left"});
  // Packed after Cancel from the right, so it sits to Cancel's left.
  interp.call({"pack", apply, "-side", "right", "-padx", "8"});

  // Created last, so -expand gives it only the space between the paste controls and the buttons.
  interp.call({"text", result, "-wrap", "char", "-font", FONT_9, "-relief", "solid", "-borderwidth", "1",
               "-state", "disabled"});
  interp.call({"pack", result, "-fill", "both", "-expand", "1", "-padx", "12"});

  // On Windows a tender dragged from Explorer anywhere onto the dialog is opened the same way;
  // the dialog's frame window exists once Tk has made it.
  if (setup.shell_drop) {
    try {
      // wm frame returns the id of the outer window that the window manager adds around the
      // dialog.
      interp.call({"update", "idletasks"});
      accept_dropped_files(interp.call({"wm", "frame", dialog}), [open_tender](const std::vector<std::string>& paths) {
        if (!paths.empty()) open_tender(paths.front());
      });
    } catch (const Error&) {
      // No frame window: the tender comes through the file dialog or the paste box only.
    }
  }
}

}  // namespace trv::gui
