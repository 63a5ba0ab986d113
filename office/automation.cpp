/*
 * Reads call results as the type a caller expects, or throws AutomationError naming the member,
 * and computes the slot order IDispatch::Invoke wants for arguments.
 */
#include "office/automation.h"

namespace trv::office {

namespace {

[[noreturn]] void wrong_type(const std::string& member, const char* expected) {
  throw AutomationError("调用 " + member + " 失败", std::string("返回值不是") + expected);
}

}  // namespace

Object as_object(Result result, const std::string& member) {
  auto* object = std::get_if<Object>(&result);
  // A null Object counts as the wrong type, so callers never receive an empty pointer.
  if (!object || !*object) wrong_type(member, "对象");
  return std::move(*object);
}

std::int64_t as_integer(const Result& result, const std::string& member) {
  if (const auto* n = std::get_if<std::int64_t>(&result)) return *n;
  wrong_type(member, "整数");
}

bool as_bool(const Result& result, const std::string& member) {
  if (const auto* b = std::get_if<bool>(&result)) return *b;
  // Integers are accepted as booleans, nonzero meaning true.
  if (const auto* n = std::get_if<std::int64_t>(&result)) return *n != 0;
  wrong_type(member, "布尔值");
}

Text as_text(const Result& result, const std::string& member) {
  if (const auto* t = std::get_if<Text>(&result)) return *t;
  // A call that returned nothing reads as empty text.
  if (std::holds_alternative<std::monostate>(result)) return {};
  wrong_type(member, "文本");
}

std::vector<ArgSlot> dispatch_arg_order(std::size_t positional, std::size_t named) {
  std::vector<ArgSlot> slots;
  slots.reserve(positional + named);
  for (std::size_t i = 0; i < named; ++i) slots.push_back({true, i});
  // Positional arguments go in reverse: with 2 positional and 1 named, the slots are named 0,
  // positional 1, positional 0.
  for (std::size_t i = positional; i > 0; --i) slots.push_back({false, i - 1});
  return slots;
}

}  // namespace trv::office
