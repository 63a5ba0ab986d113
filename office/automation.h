// Late-bound automation of an office suite: objects reached by member name and driven with
// plain values, as COM's IDispatch offers them. The Windows client (com_automation.cpp) and
// the test double implement these two interfaces; everything above them is shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "docx/error.h"
#include "docx/text.h"

namespace trv::office {

class Dispatch;
// One reference to a suite object; dropping it releases the reference.
using Object = std::unique_ptr<Dispatch>;

// An argument of a call.
using Arg = std::variant<bool, std::int32_t, Text>;
struct NamedArg {
  std::string name;
  Arg value;
};

// The result of a call; std::monostate when the call returns nothing.
using Result = std::variant<std::monostate, bool, std::int64_t, Text, Object>;

enum class CallKind { method, property_get, property_put };

// A failed call to the suite. message() names the call, reason() carries the suite's or the
// system's own text.
class AutomationError : public trv::Error {
 public:
  using trv::Error::Error;
};

class Dispatch {
 public:
  virtual ~Dispatch() = default;
  // Calls `member`. A property put takes exactly one argument, the new value; named arguments
  // are matched by name, positional ones by position. Throws AutomationError.
  virtual Result invoke(CallKind kind, const std::string& member, const std::vector<Arg>& args = {},
                        const std::vector<NamedArg>& named = {}) = 0;
};

// The automation client of one operation on the calling thread. It outlives every Object it
// hands out: the Windows client ends the thread's COM use when it is dropped.
class AutomationBackend {
 public:
  virtual ~AutomationBackend() = default;
  // The instance of `prog_id` that is registered as running; null when there is none.
  virtual Object attach(const std::string& prog_id) = 0;
  // Starts a new instance of `prog_id`. Throws AutomationError.
  virtual Object create(const std::string& prog_id) = 0;
};

// Results read as the caller expects them; a result of another type throws AutomationError
// naming `member`.
Object as_object(Result result, const std::string& member);
std::int64_t as_integer(const Result& result, const std::string& member);
bool as_bool(const Result& result, const std::string& member);
Text as_text(const Result& result, const std::string& member);

// Where each argument goes in IDispatch::Invoke's argument array: named arguments first, in
// the order of their names, then the positional arguments from last to first.
struct ArgSlot {
  bool named;
  std::size_t index;  // into the named or the positional arguments
};
std::vector<ArgSlot> dispatch_arg_order(std::size_t positional, std::size_t named);

}  // namespace trv::office
