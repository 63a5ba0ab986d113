// The one error type of the project: a message the user can act on (Chinese, UTF-8),
// with the system's own reason kept beside it where there is one.
#pragma once

#include <stdexcept>
#include <string>

namespace trv {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, std::string reason = {})
      : std::runtime_error(reason.empty() ? message : message + "：" + reason),
        message_(message), reason_(std::move(reason)) {}

  // The message without the system's reason.
  const std::string& message() const noexcept { return message_; }
  // The system's reason (errno text, library message); empty when there is none.
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string message_;
  std::string reason_;
};

}  // namespace trv
