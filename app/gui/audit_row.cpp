// The anonymity audit's row of the check panel: its own switch, apart from the eighteen
// numbered checks; and the state of the clean-copy switch (in the output section, beside the
// marked copy's, where it is in sight), which only counts while the audit is on.
#include "app/gui/checker_app.h"
#include "app/gui/constants.h"
#include "app/gui/styles.h"

namespace trv::gui {

void CheckerApp::build_audit_row(const std::string& column, int row) {
  const std::string update = command("update_audit_state", [this] { update_audit_state(); });
  anonymity_audit_check = column + ".audit_check";
  const std::string container = column + ".audit";
  interp.call({"ttk::checkbutton", anonymity_audit_check, "-variable", var_anonymity_audit.name(), "-style",
               "Normal.TCheckbutton", "-command", update});
  interp.call({"grid", anonymity_audit_check, "-row", TclObj::from_int(row), "-column", "0", "-sticky", "nw",
               "-pady", "4"});
  interp.call({"frame", container, "-background", COLOR_CARD});
  interp.call({"grid", container, "-row", TclObj::from_int(row), "-column", "1", "-columnspan", "2", "-sticky", "w",
               "-pady", "2"});
  row_label(container + ".name", "匿名性检查", FONT_9_BOLD);
  interp.call({"label", container + ".description", "-text",
               "页眉页脚、批注、修订、文档属性、隐藏文字、图片信息等处的投标人身份", "-foreground", COLOR_HINT,
               "-background", COLOR_CARD, "-font", FONT_9, "-wraplength", "260", "-justify", "left"});
  interp.call({"grid", container + ".name", "-row", "0", "-column", "0", "-sticky", "w", "-padx", "4"});
  interp.call({"grid", container + ".description", "-row", "0", "-column", "1", "-sticky", "w", "-padx", "4"});
}

void CheckerApp::update_audit_state() {
  if (clean_copy_check.empty()) return;
  interp.call({clean_copy_check, "state", var_anonymity_audit.get() ? "!disabled" : "disabled"});
}

void CheckerApp::update_fix_state() {
  if (fix_punctuation_check.empty()) return;
  interp.call({fix_punctuation_check, "state", var_fixed_copy.get() ? "!disabled" : "disabled"});
}

}  // namespace trv::gui
