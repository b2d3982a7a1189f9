#pragma once
// The simulated phone's keyboard: text the user types goes to the handler the UI layer
// installs (the first responder). "\n" is the return key, "\b" deletes backwards.
// Main thread only; owned by Device.
#include <functional>
#include <string>

class Keyboard {
 public:
  using Handler = std::function<bool(const std::string& text)>;  // false: nothing has focus
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  bool type(const std::string& text) { return handler_ && handler_(text); }

 private:
  Handler handler_;
};
