/*
 * Wraps the Tcl C API. TclObj holds one reference on a Tcl_Obj. Interp owns a Tcl_Interp, runs
 * scripts and word lists at global level, and turns every Tcl error into a trv::Error carrying
 * errorInfo. A C++ command is stored in a heap CommandData that Tcl frees through the delete
 * callback, and it runs through a trampoline that turns its words into strings and turns
 * exceptions into Tcl errors.
 */
#include "app/gui/tcl.h"

#include <tk.h>

#include <exception>

#include "docx/error.h"

namespace trv::gui {

// A fresh object starts with no references, so the increment makes this handle its owner and the
// destructor's decrement frees it; null gives an empty handle.
TclObj::TclObj(Tcl_Obj* obj) : obj_(obj) {
  if (obj_) Tcl_IncrRefCount(obj_);
}

// The explicit length lets a view that is not NUL-terminated be used.
TclObj::TclObj(std::string_view utf8)
    : TclObj(Tcl_NewStringObj(utf8.data(), static_cast<int>(utf8.size()))) {}

TclObj TclObj::from_int(long long value) { return TclObj(Tcl_NewWideIntObj(value)); }

TclObj TclObj::list(const std::vector<std::string>& items) {
  TclObj result(Tcl_NewListObj(0, nullptr));
  for (const auto& item : items) {
    Tcl_ListObjAppendElement(nullptr, result.get(),
                             Tcl_NewStringObj(item.data(), static_cast<int>(item.size())));
  }
  return result;
}

TclObj TclObj::list(std::initializer_list<TclObj> items) {
  TclObj result(Tcl_NewListObj(0, nullptr));
  for (const auto& item : items) Tcl_ListObjAppendElement(nullptr, result.get(), item.get());
  return result;
}

// A copy shares the same Tcl_Obj and only adds a reference.
TclObj::TclObj(const TclObj& other) : TclObj(other.obj_) {}

TclObj::TclObj(TclObj&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }

// Copy-and-swap: the parameter arrives copied or moved, takes the old object, and releases it when
// it goes out of scope, so self-assignment is harmless.
TclObj& TclObj::operator=(TclObj other) noexcept {
  std::swap(obj_, other.obj_);
  return *this;
}

TclObj::~TclObj() {
  if (obj_) Tcl_DecrRefCount(obj_);
}

std::string TclObj::str() const {
  if (!obj_) return {};
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj_, &length);
  return std::string(bytes, static_cast<std::size_t>(length));
}

namespace {

// The temporary handle keeps the result object alive while its text is copied.
std::string result_text(Tcl_Interp* interp) {
  return TclObj(Tcl_GetObjResult(interp)).str();
}

// errorInfo carries Tcl's stack trace; the bare result message is used only when that variable is
// unset.
[[noreturn]] void throw_tcl_error(Tcl_Interp* interp) {
  std::string message = result_text(interp);
  const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
  throw Error("界面脚本出错", info ? std::string(info) : message);
}

// The state behind one C++ command; owned by Tcl and freed in the delete procedure.
struct CommandData {
  CommandFn fn;
};

// objv[0] is the command's own name, so a call with one argument has objc 2 and gives args of size
// 1.
int command_trampoline(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* command = static_cast<CommandData*>(data);
  try {
    CommandArgs args;
    args.reserve(objc > 0 ? static_cast<std::size_t>(objc - 1) : 0);
    for (int i = 1; i < objc; ++i) args.push_back(TclObj(objv[i]).str());
    std::string result = command->fn(args);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(result.data(), static_cast<int>(result.size())));
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(e.what(), -1));
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown C++ exception", -1));
  }
  // Appends the command name to errorInfo, so the trace shows which C++ command failed.
  std::string context = "\n    (in C++ command \"" + TclObj(objv[0]).str() + "\")";
  Tcl_AddErrorInfo(interp, context.c_str());
  return TCL_ERROR;
}

void command_delete(ClientData data) { delete static_cast<CommandData*>(data); }

}  // namespace

Interp::Interp() {
  // A function-local static runs Tcl_FindExecutable once per process, before the first interpreter
  // is created.
  static const bool found = [] {
    Tcl_FindExecutable(nullptr);
    return true;
  }();
  (void)found;
  interp_ = Tcl_CreateInterp();
  // The interpreter is deleted here because a constructor that throws never runs the destructor.
  if (Tcl_Init(interp_) != TCL_OK) {
    std::string reason = result_text(interp_);
    Tcl_DeleteInterp(interp_);
    throw Error("无法初始化 Tcl", reason);
  }
}

Interp::~Interp() {
  // Skips deletion when the interpreter is already being deleted.
  if (!Tcl_InterpDeleted(interp_)) Tcl_DeleteInterp(interp_);
}

void Interp::init_tk() {
  // Tk names the main window's class after argv0, capitalised: "Trelvane" is what X window
  // managers and desktop docks match to the desktop entry (StartupWMClass), where the
  // default would be Tk's "Tk".
  Tcl_SetVar2Ex(interp_, "argv0", nullptr, Tcl_NewStringObj("trelvane", -1), TCL_GLOBAL_ONLY);
  if (Tk_Init(interp_) != TCL_OK) throw Error("无法打开窗口（Tk 初始化失败）", result_text(interp_));
}

std::string Interp::eval(std::string_view script) {
  // TCL_EVAL_GLOBAL resolves names at global level even when this runs inside a Tcl procedure's
  // call.
  if (Tcl_EvalEx(interp_, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL) != TCL_OK) {
    throw_tcl_error(interp_);
  }
  return result_text(interp_);
}

std::string Interp::call(std::initializer_list<TclObj> words) {
  return call(std::vector<TclObj>(words));
}

// Tcl_EvalObjv performs no substitution on the words, and the TclObj vector holds their references
// during the call.
std::string Interp::call(const std::vector<TclObj>& words) {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  for (const auto& w : words) objv.push_back(w.get());
  if (Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL) != TCL_OK) {
    throw_tcl_error(interp_);
  }
  return result_text(interp_);
}

bool Interp::try_call(std::initializer_list<TclObj> words) {
  std::vector<Tcl_Obj*> objv;
  for (const auto& w : words) objv.push_back(w.get());
  bool ok = Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL) == TCL_OK;
  // Clears a failed call's message so it cannot be read as a later call's result.
  Tcl_ResetResult(interp_);
  return ok;
}

void Interp::set_var(const std::string& name, const TclObj& value) {
  // TCL_LEAVE_ERR_MSG leaves the failure text in the result, where throw_tcl_error reads it.
  if (!Tcl_SetVar2Ex(interp_, name.c_str(), nullptr, value.get(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
    throw_tcl_error(interp_);
  }
}

std::optional<std::string> Interp::get_var(const std::string& name) const {
  Tcl_Obj* value = Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
  if (!value) return std::nullopt;
  return TclObj(value).str();
}

// Example: "{a b} c" gives "a b" and "c".
std::vector<std::string> Interp::split_list(std::string_view list) {
  TclObj obj(list);
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp_, obj.get(), &count, &items) != TCL_OK) throw_tcl_error(interp_);
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(TclObj(items[i]).str());
  return out;
}

void Interp::create_command(const std::string& name, CommandFn fn) {
  // CommandData is freed by command_delete when Tcl deletes the command, and also when a later
  // command of the same name replaces it.
  auto* data = new CommandData{std::move(fn)};
  Tcl_CreateObjCommand(interp_, name.c_str(), command_trampoline, data, command_delete);
}

void Interp::delete_command(const std::string& name) { Tcl_DeleteCommand(interp_, name.c_str()); }

// done is checked only after each event, and Tcl_DoOneEvent blocks until an event arrives.
void Interp::run_until(const std::function<bool()>& done) {
  while (!done()) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

// Example: "50%" becomes "50%%".
std::string escape_percent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

}  // namespace trv::gui
