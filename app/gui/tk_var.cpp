/*
 * Each variable object keeps an interpreter pointer and a name, and every get or set goes to the
 * Tcl global variable, so it sees a value a widget has changed. Both constructors write the
 * initial value at once.
 */
#include "app/gui/tk_var.h"

namespace trv::gui {

TkVar::TkVar(Interp& interp, std::string name, const std::string& initial)
    : interp_(&interp), name_(std::move(name)) {
  set(initial);
}

std::string TkVar::get() const { return interp_->get_var(name_).value_or(""); }

void TkVar::set(const std::string& value) const { interp_->set_var(name_, value); }

TkBoolVar::TkBoolVar(Interp& interp, std::string name, bool initial)
    : interp_(&interp), name_(std::move(name)) {
  set(initial);
}

bool TkBoolVar::get() const {
  Tcl_Obj* value = Tcl_GetVar2Ex(interp_->get(), name_.c_str(), nullptr, TCL_GLOBAL_ONLY);
  int result = 0;
  // A null interpreter means a bad value leaves no error message.
  if (!value || Tcl_GetBooleanFromObj(nullptr, value, &result) != TCL_OK) return false;
  return result != 0;
}

void TkBoolVar::set(bool value) const { interp_->set_var(name_, TclObj::from_int(value ? 1 : 0)); }

}  // namespace trv::gui
