#pragma once
// An exception a method raises ("NSRangeException", ...). Thrown by runtime-called methods
// and caught at the boundary that called them (an invocation's caller); never crosses a
// plugin action.
#include <stdexcept>
#include <string>

class NSException : public std::runtime_error {
 public:
  NSException(std::string name, std::string reason)
      : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}
  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string name_;
  std::string reason_;
};
