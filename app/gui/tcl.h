// A small C++ face over the Tcl C API: reference-counted value handles, an owning interpreter,
// evaluation of static scripts and of word lists, variables, and C++ commands.
//
// User text (paths, sensitive words, folder names) never becomes part of a script: it travels
// as separate words (call) or through variables (set_var), where Tcl never parses it.
#pragma once

#include <tcl.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trv::gui {

// Holds one reference to a Tcl_Obj. Copying takes another reference; an empty handle holds none.
class TclObj {
 public:
  TclObj() = default;
  // Takes a reference to `obj` (which may be a fresh object with no references yet).
  explicit TclObj(Tcl_Obj* obj);
  TclObj(std::string_view utf8);  // NOLINT: a word from text is the common case
  TclObj(const char* utf8) : TclObj(std::string_view(utf8)) {}  // NOLINT
  TclObj(const std::string& utf8) : TclObj(std::string_view(utf8)) {}  // NOLINT
  static TclObj from_int(long long value);
  static TclObj list(const std::vector<std::string>& items);
  static TclObj list(std::initializer_list<TclObj> items);

  TclObj(const TclObj& other);
  TclObj(TclObj&& other) noexcept;
  TclObj& operator=(TclObj other) noexcept;
  ~TclObj();

  Tcl_Obj* get() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }
  // The value as UTF-8 text; "" for an empty handle.
  std::string str() const;

 private:
  Tcl_Obj* obj_ = nullptr;
};

// Arguments of a C++ command, the command's own name excluded, as UTF-8.
using CommandArgs = std::vector<std::string>;
// A command body. Its return value becomes the command's result; any exception it throws
// becomes a Tcl error carrying the exception's text.
using CommandFn = std::function<std::string(const CommandArgs&)>;

// Owns one interpreter and deletes it on destruction. Non-copyable, non-movable: commands hold
// its address.
class Interp {
 public:
  // Creates the interpreter with Tcl initialised (Tcl_FindExecutable, Tcl_Init). Throws
  // trv::Error when the Tcl library cannot be set up.
  Interp();
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  Tcl_Interp* get() const { return interp_; }

  // Loads Tk into the interpreter; its main window "." exists afterwards, of class
  // "Trelvane" (application name "trelvane"). Throws trv::Error (for example when no display
  // can be opened).
  void init_tk();

  // Evaluates a static script of the program's own at global level and returns its result.
  // Throws trv::Error with Tcl's message and error info on failure.
  std::string eval(std::string_view script);
  // Calls one command with its words, none of them parsed as script. Throws like eval.
  std::string call(std::initializer_list<TclObj> words);
  std::string call(const std::vector<TclObj>& words);
  // Like call, but a Tcl error is returned as false instead of thrown.
  bool try_call(std::initializer_list<TclObj> words);

  // Global (or namespace-qualified) variables; values are UTF-8.
  void set_var(const std::string& name, const TclObj& value);
  std::optional<std::string> get_var(const std::string& name) const;

  // The elements of a Tcl list. Throws trv::Error when `list` is not a well-formed list.
  std::vector<std::string> split_list(std::string_view list);

  // Registers `fn` as the command `name`. Its state is freed when the command is deleted,
  // either by delete_command or with the interpreter.
  void create_command(const std::string& name, CommandFn fn);
  void delete_command(const std::string& name);

  // Processes events until `done()` is true, waiting for events in between.
  void run_until(const std::function<bool()>& done);

 private:
  Tcl_Interp* interp_ = nullptr;
};

// Wraps `text` for a position in a bind script where Tk substitutes %-sequences: every "%"
// becomes "%%", so Tk passes the text through unchanged.
std::string escape_percent(std::string_view text);

}  // namespace trv::gui
