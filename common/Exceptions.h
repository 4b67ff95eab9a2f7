// Run-time exception classes shared by every unit.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace morvane {

// General run-time exception; carries its message text as given.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Raised when a text cannot be read as a number ("'%s' is not a valid integer value").
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// An assertion failure; the text is "<message> (<source>, line <line>)".
class EAssertionFailed : public Exception {
 public:
  EAssertionFailed(const std::string& message, const std::string& source, int line)
      : Exception(message + " (" + source + ", line " + std::to_string(line) + ")") {}
};

}  // namespace morvane
