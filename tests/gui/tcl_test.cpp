/*
 * Tests the Tcl wrapper. TclObj is checked for holding one reference per owner. call is checked to
 * pass each word as its own argument and never parse it as script. Script errors must become Error
 * exceptions carrying Tcl's message. Commands written in C++ must get their arguments, turn their
 * exceptions into Tcl errors and release captured state with the command or the interpreter.
 * escape_percent closes the file.
 */
#include "app/gui/tcl.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "docx/error.h"

namespace trv::gui {
namespace {

TEST(TclObj, HoldsAReferenceAndGivesBackUtf8) {
  TclObj word("中文 {brace} $dollar [bracket] 100%");
  // Constructing takes one reference. A copy adds one, while a move hands its reference on without
  // adding another.
  EXPECT_EQ(word.get()->refCount, 1);
  {
    TclObj copy = word;
    EXPECT_EQ(word.get()->refCount, 2);
    TclObj moved = std::move(copy);
    EXPECT_EQ(word.get()->refCount, 2);
  }
  EXPECT_EQ(word.get()->refCount, 1);
  EXPECT_EQ(word.str(), "中文 {brace} $dollar [bracket] 100%");
  EXPECT_EQ(TclObj().str(), "");
}

TEST(Interp, WordsAreNeverParsedAsScript) {
  Interp interp;
  // Braces, brackets, $ substitution, a backslash, a semicolon and % are all in one word, so any
  // parsing by call would show.
  const std::string nasty = "C:/a b/{x} [exit] $env(HOME) \\n; set y 1 %D";
  interp.call({"set", "::value", nasty});
  EXPECT_EQ(interp.get_var("::value"), nasty);
  EXPECT_EQ(interp.call({"string", "length", nasty}), std::to_string(nasty.size()));
  // ::y still unset proves the "; set y 1" inside the word never ran.
  EXPECT_FALSE(interp.get_var("::y").has_value());
  interp.set_var("::other", TclObj(nasty));
  EXPECT_EQ(interp.eval("set ::other"), nasty);
}

TEST(Interp, ScriptErrorsThrowWithTclsMessage) {
  Interp interp;
  try {
    interp.eval("error {broken on purpose}");
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("broken on purpose"), std::string::npos);
  }
  EXPECT_THROW(interp.call({"no_such_command"}), Error);
  // try_call reports the same failure as false instead of throwing.
  EXPECT_FALSE(interp.try_call({"no_such_command"}));
  EXPECT_THROW(interp.split_list("{unbalanced"), Error);
  // Splitting follows Tcl list rules: braces group words, and {} is an empty element.
  EXPECT_EQ(interp.split_list("a {b c} {}"), (std::vector<std::string>{"a", "b c", ""}));
}

TEST(Interp, CommandsGetTheirArgumentsAndTurnExceptionsIntoTclErrors) {
  Interp interp;
  interp.create_command("::join_args", [](const CommandArgs& args) {
    std::string out;
    for (const auto& a : args) out += "<" + a + ">";
    return out;
  });
  interp.create_command("::fails", [](const CommandArgs&) -> std::string { throw std::runtime_error("出错了"); });
  interp.create_command("::fails_oddly", [](const CommandArgs&) -> std::string { throw 42; });

  EXPECT_EQ(interp.call({"::join_args", "a b", "{", "中"}), "<a b><{><中>");
  // A thrown std::exception becomes a Tcl error whose message is its what(), and errorInfo names
  // the command.
  EXPECT_EQ(interp.eval("list [catch {::fails} message] $message"), "1 出错了");
  EXPECT_NE(interp.eval("catch {::fails}; set ::errorInfo").find("::fails"), std::string::npos);
  // An exception that is not a std::exception still ends as a Tcl error rather than escaping.
  EXPECT_EQ(interp.eval("catch {::fails_oddly}"), "1");
}

TEST(Interp, CommandStateIsFreedWithTheCommandOrTheInterpreter) {
  auto state = std::make_shared<int>(0);
  {
    Interp interp;
    interp.create_command("::a", [state](const CommandArgs&) { return std::string(); });
    interp.create_command("::b", [state](const CommandArgs&) { return std::string(); });
    // Each command keeps its own copy of the lambda, so the count is the local one plus two.
    // Deleting ::a drops one, and destroying the interpreter drops the other.
    EXPECT_EQ(state.use_count(), 3);
    interp.delete_command("::a");
    EXPECT_EQ(state.use_count(), 2);
  }
  EXPECT_EQ(state.use_count(), 1);
}

TEST(EscapePercent, DoublesEveryPercentSign) {
  // Every % is doubled, so %20 becomes %%20.
  EXPECT_EQ(escape_percent("C:/100%/a%20b.docx"), "C:/100%%/a%%20b.docx");
  EXPECT_EQ(escape_percent("plain"), "plain");
}

}  // namespace
}  // namespace trv::gui
