#pragma once
// The simulated phone's keyboard beyond its keys (see Keyboard): the user pastes, or an input
// method composes text (marked text) and commits it; the keyboard's language is the input
// mode's primary language, and its height, when set, replaces the device's usual one. What
// the user does goes to the handler the UI layer installs (the first responder). Main thread
// only; one for the process, reset with the device.
#include <functional>
#include <optional>
#include <string>

class InputMethod {
 public:
  static InputMethod& current();

  enum class Input { Paste, Compose, Commit };
  using Handler = std::function<bool(Input input, const std::string& text)>;  // false: nothing has focus
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  bool send(Input input, const std::string& text) { return handler_ && handler_(input, text); }
  // The text goes in as one paste from the pasteboard.
  bool paste(const std::string& text) { return send(Input::Paste, text); }
  // The composition shows `text`, replacing the last one.
  bool compose(const std::string& text) { return send(Input::Compose, text); }
  // The composition ends with `text` in its place.
  bool commit(const std::string& text) { return send(Input::Commit, text); }

  const std::string& language() const { return language_; }
  void setLanguage(std::string language) { language_ = std::move(language); }
  std::optional<double> keyboardHeight() const { return keyboardHeight_; }
  void setKeyboardHeight(std::optional<double> height) { keyboardHeight_ = height; }
  // The language and height a new phone has; the handler stays.
  void reset() { language_ = "en-US", keyboardHeight_.reset(); }

 private:
  Handler handler_;
  std::string language_ = "en-US";
  std::optional<double> keyboardHeight_;
};
