// Tcl variables that widgets are bound to (-variable, -textvariable), seen from C++.
#pragma once

#include <string>

#include "app/gui/tcl.h"

namespace trv::gui {

// A text variable. Reading a variable that has been unset gives "".
class TkVar {
 public:
  TkVar() = default;
  // Binds to the global variable `name` and gives it `initial`.
  TkVar(Interp& interp, std::string name, const std::string& initial);

  const std::string& name() const { return name_; }
  std::string get() const;
  void set(const std::string& value) const;

 private:
  Interp* interp_ = nullptr;
  std::string name_;
};

// A boolean variable as check buttons use it: any Tcl boolean reads, 1 or 0 is written.
class TkBoolVar {
 public:
  TkBoolVar() = default;
  TkBoolVar(Interp& interp, std::string name, bool initial);

  const std::string& name() const { return name_; }
  // False for an unset variable or a value that is not a boolean.
  bool get() const;
  void set(bool value) const;

 private:
  Interp* interp_ = nullptr;
  std::string name_;
};

}  // namespace trv::gui
