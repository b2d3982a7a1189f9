/*
 * Turns lines of JSON input into engine and app calls, and writes whatever the pages receive back
 * as lines of JSON output. The run loop's idle handler drives it: each idle turn serves at most
 * one line, tried first as a plain page call, then by the layers' handlers, then as one of the
 * host's own kinds. Answers, errors and observer callbacks all go through one output stream, so
 * their order there is the order in which things happened. begin must run once the host is held by
 * a shared pointer, and finished_ stops all further reading.
 */
#include "platform/host/PageCallHost.h"

#include <algorithm>
#include <iostream>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/base/JSONText.h"

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/PageCallLine.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIKitTypes.h"

using ordered_json = nlohmann::ordered_json;

namespace {
// What an event's object looks like on the wire.
nlohmann::json describeObject(const std::any& object) {
  // An empty object prints as null, while a held type not listed here prints as the text
  // "(object)", so the two can be told apart.
  if (!object.has_value()) return nullptr;
  if (auto* request = std::any_cast<OpenURLRequest>(&object)) return nlohmann::json::array({request->url, request->options});
  if (auto* item = std::any_cast<UIApplicationShortcutItem>(&object))
    return {{"type", item->type}, {"localizedTitle", item->localizedTitle}, {"userInfo", item->userInfo}};
  if (auto* activity = std::any_cast<NSUserActivity>(&object))
    return {{"activityType", activity->activityType}, {"webpageURL", activity->webpageURL}};
  // any_cast matches the exact type only: a plain int held in the object would not be found here
  // and would print as "(object)".
  if (auto* number = std::any_cast<int64_t>(&object)) return *number;
  if (auto* flag = std::any_cast<bool>(&object)) return *flag;
  return "(object)";
}

// A line as an error line shows it: invalid lines may be of any length.
std::string excerpt(const std::string& line) {
  constexpr size_t kShown = 200;
  if (line.size() <= kShown) return line;
  // line[cut] is the first byte left out. When it continues a character, the cut moves back to
  // that character's first byte. With a two-byte character at bytes 199 and 200, cut goes from 200
  // to 199 and the whole character is dropped.
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return line.substr(0, cut) + "... (" + std::to_string(line.size()) + " bytes)";
}

// Whether `text` has the form QLRPluginResult::toJSONString writes, {"status":S,"message":M,
// "keepCallback":K}: then the host's line is that text after the page and the callback, and
// a large answer is not parsed and written again.
bool startsAsResultText(std::string_view text) {
  constexpr std::string_view head = R"({"status":)", middle = R"(,"message":)";
  if (!text.starts_with(head)) return false;
  size_t at = head.size();
  // A status may be negative: {"status":-1,"message": passes, while {"status":,"message": fails
  // for want of a digit.
  if (at < text.size() && text[at] == '-') ++at;
  const size_t digits = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  // `at` never passes the end of the text, so substr cannot throw. A text that stops after the
  // digits gives an empty piece, which does not match.
  return at != digits && text.substr(at, middle.size()) == middle;
}

// Looks at the last bytes only, so the cost does not grow with the message in between. It is
// separate from the head test because an answer in pieces has its head and its tail in different
// strings.
bool endsAsResultText(std::string_view text) {
  return text.ends_with(R"(,"keepCallback":true})") || text.ends_with(R"(,"keepCallback":false})");
}

bool isResultText(std::string_view text) { return startsAsResultText(text) && endsAsResultText(text); }

// ASCII is valid UTF-8 as it stands, so such text needs no check of its encoding. The cast matters
// where char is signed, since bytes from 0x80 up would be negative there and pass the test.
bool isASCII(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A missing key, a value that is not text and a `line` that is not an object all give the empty
// string, because find returns end() for anything but an object.
std::string textField(const nlohmann::json& line, const char* key) {
  auto it = line.find(key);
  return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

// in_ points at a member of this object. out_ is set in the initializer list because printError
// may already be needed in the body.
PageCallHost::PageCallHost(QLRCore&, const std::string& callsPath) : in_(&ownInput_), out_(&std::cout) {
  const int fd = callsPath == "-" ? STDIN_FILENO : ::open(callsPath.c_str(), O_RDONLY | O_CLOEXEC);
  inputBuffer_ = std::make_unique<HostInputBuffer>(fd);
  // The stream was built on a null buffer and so starts in a failed state. Setting a buffer also
  // clears that state; without it the first getline would fail.
  ownInput_.rdbuf(inputBuffer_.get());
  if (fd < 0) {
    printError("cannot read calls file " + callsPath);
    // With the flag set, processNextLine returns false without touching the input.
    finished_ = true;
  }
}

// The streams are kept as bare pointers, so the caller must keep them alive as long as the host.
// inputBuffer_ stays null, which sends inputWaiting to the stream's own buffer.
PageCallHost::PageCallHost(QLRCore&, std::istream& in, std::ostream& out) : in_(&in), out_(&out) {}

void PageCallHost::begin() {
  // shared_from_this needs a shared pointer that already owns the host, so this cannot be done in
  // the constructor.
  if (auto core = QLRCore::Instance()) core->setObserver(shared_from_this());
  // The handler holds the host weakly, so the run loop does not keep it alive. Once the host is
  // gone the handler just returns false.
  RunLoop::main().setIdleHandler([weak = weak_from_this()] {
    auto self = weak.lock();
    return self && self->processNextLine();
  });
}

void PageCallHost::end() {
  finished_ = true;
  RunLoop::main().setIdleHandler(nullptr);
  // The other flush is in processNextLine, which no longer runs from the idle handler, so the last
  // lines are pushed out here.
  out_->flush();
}

bool PageCallHost::inputWaiting() const {
  // in_avail gives 0 or -1 when nothing is known to be ready. Both count as not waiting, which
  // costs an extra flush but never holds output back.
  return inputBuffer_ ? inputBuffer_->inputWaiting() : in_->rdbuf()->in_avail() > 0;
}

bool PageCallHost::processNextLine() {
  auto self = shared_from_this();  // a "quit" line destroys the engine that owns us
  std::string line;
  while (!finished_) {
    // Output is written out only here, when the app is idle and would wait for input: a
    // reader sees every answer before the host waits, and a fast writer costs no flushes.
    if (!inputWaiting()) out_->flush();
    // getline fails only when it gets no characters at all, so a last line without a newline is
    // still served and the end is met on the next call.
    if (!std::getline(*in_, line)) {
      finished_ = true;
      UIApplication::sharedApplication()->terminate();
      return false;
    }
    // Accepts input with CRLF line ends: getline removes only the "\n".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A blank line does not use up the idle turn. The loop goes round again, with the flush test
    // before the next read.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // Nothing a line sets off may end the host: what throws is answered as an error line.
    try {
      processLine(line);
    } catch (const std::exception& e) {
      printError(std::string("the line failed: ") + e.what());
    } catch (...) {
      printError("the line failed");
    }
    // One served line ends the call, so work it left on the run loop gets its turn before the next
    // line. After "quit" this is false.
    return !finished_;
  }
  return false;
}

// An error wins over a line, and an answer with neither prints nothing.
void PageCallHost::printAnswer(const HostLineAnswer& answer) {
  if (answer.error) printError(*answer.error);
  else if (answer.line) print(*answer.line);
}

void PageCallHost::processLine(const std::string& text) {
  // The layers are asked only after the line has been read as a valid call. If one of them claims
  // the keys, the call read here is dropped and the line takes the general way below.
  if (auto call = PageCallLine::read(text); call && !callKeysClaimedByALayer()) return servePageCall(std::move(*call));
  // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
  auto line = nlohmann::json::parse(text, nullptr, false);
  if (line.is_discarded() || !line.is_object()) return printError("not a JSON object: " + excerpt(text));
  // The layers' lines: windows, native pages, the phone, its sensors, touches, audio device...
  if (auto* handler = HostLineRegistry::shared().handlerFor(line)) return printAnswer((*handler)(line));
  // The order of these tests decides lines that hold several keys: one with both "eval" and
  // "action" runs as a script, not as a page call.
  if (line.contains("eval") || line.contains("load")) return serveScript(line);
  if (line.contains("feature") || line.contains("action")) return servePageCall(line);
  if (line.contains("event")) return serveEvent(line);
  if (line.contains("advance")) {
    // The type is tested first because get<double> throws on anything but a number. Zero is
    // accepted.
    if (!line["advance"].is_number() || line["advance"].get<double>() < 0)
      return printError("\"advance\" takes a number of seconds");
    Clock::advance(line["advance"].get<double>());
    return;
  }
  if (line.contains("close")) {
    auto core = QLRCore::Instance();
    auto app = core ? core->appManager().getFirstApp() : nullptr;
    if (!line["close"].is_string()) return printError("\"close\" takes a page id");
    // A missing engine or app is reported as an unknown page too. The text test above must come
    // first, as this message reads the value as a string.
    if (!app || !app->frameWithId(line["close"])) return printError("unknown page: " + line["close"].get<std::string>());
    app->closeFrame(line["close"]);
    return;
  }
  if (line.contains("quit")) {
    // Compares JSON values, so only a true boolean passes; 1 and "true" are refused.
    if (line["quit"] != true) return printError("\"quit\" takes true");
    // Set before terminate, so that processNextLine reads nothing more, whatever terminate sets
    // off.
    finished_ = true;
    UIApplication::sharedApplication()->terminate();
    return;
  }
  printError("unknown line: " + excerpt(text));
}

void PageCallHost::serveScript(const nlohmann::json& line) {
  auto page = line.find("page");
  if (page == line.end() || !page->is_string() || page->get<std::string>().empty())
    return printError("a script line needs a text \"page\"");
  auto core = QLRCore::Instance();
  auto app = core ? core->appManager().getFirstApp() : nullptr;
  if (!app) return printError("the engine is not running");
  auto frame = app->openFrame(*page);
  QLRWebEngine::Evaluation result;
  // When a line has both keys, "eval" is run and "load" is ignored.
  if (line.contains("eval")) {
    if (!line["eval"].is_string()) return printError("\"eval\" takes script text");
    result = frame->webEngine().evaluate(line["eval"].get<std::string>());
  } else {
    if (!line["load"].is_string()) return printError("\"load\" takes a page path");
    auto loaded = frame->runScriptFile(line["load"]);
    if (!loaded) return printError("cannot read script " + line["load"].get<std::string>());
    result = std::move(*loaded);
  }
  // Only an exception is printed here; a script that ends normally gives no line of its own from
  // this method.
  if (result.exception) {
    ordered_json out;
    out["page"] = frame->frameID();
    out["exception"] = *result.exception;
    print(out);
  }
}

// A layer's line holding a page call's keys goes to that layer, so it is not read as a call.
// The layers have registered their lines before the host reads its first.
bool PageCallHost::callKeysClaimedByALayer() {
  if (!callKeysClaimed_) {
    // One object with all the keys a page call can have, used to ask the registry whether a layer
    // would take such a line.
    static const nlohmann::json keys = {{"page", 0}, {"feature", 0}, {"action", 0}, {"args", 0}, {"sync", 0}};
    // Asked once and kept for the life of the host, so a handler registered after the first page
    // call does not change the answer.
    callKeysClaimed_ = HostLineRegistry::shared().handlerFor(keys) != nullptr;
  }
  return *callKeysClaimed_;
}

// Takes the line by non-const reference because it moves the texts and the arguments out of it;
// the caller must not use them afterwards. All checks come before the first move.
void PageCallHost::servePageCall(nlohmann::json& line) {
  PageCall call;
  auto page = line.find("page"), feature = line.find("feature"), action = line.find("action");
  auto args = line.find("args"), sync = line.find("sync");
  // Only the page must be non-empty. An empty "feature" or "action" passes, as it does in
  // PageCallLine::read.
  if (page == line.end() || !page->is_string() || page->get_ref<const std::string&>().empty())
    return printError("a page call needs a text \"page\"");
  if (feature == line.end() || !feature->is_string()) return printError("a page call needs a text \"feature\"");
  if (action == line.end() || !action->is_string()) return printError("a page call needs a text \"action\"");
  if (args != line.end() && !args->is_array()) return printError("\"args\" must be an array");
  if (sync != line.end() && !sync->is_boolean()) return printError("\"sync\" must be true or false");
  call.page = std::move(page->get_ref<std::string&>());
  call.feature = std::move(feature->get_ref<std::string&>());
  call.action = std::move(action->get_ref<std::string&>());
  call.args = args != line.end() ? std::move(*args) : nlohmann::json();  // no "args": no argument array
  call.sync = sync != line.end() && sync->get<bool>();
  servePageCall(std::move(call));
}

void PageCallHost::servePageCall(PageCall&& call) {
  auto core = QLRCore::Instance();
  if (!core) return printError("the engine is not running");
  // Both are copied because the call is moved away below and they are still needed for the answer
  // line.
  const bool syncCall = call.sync;
  const std::string pageID = call.page;
  auto answer = core->execPageCall(std::move(call));  // hands the arguments on
  if (answer.error) return printError(*answer.error);
  // Without "sync" no answer line is written here; results reach the output through the callback
  // methods.
  if (!syncCall) return;
  // {"page":P,"sync":S} written straight, as print would write it. The page id was read from
  // JSON, so it is valid UTF-8; an answer that may not be is written by the JSON writer.
  std::string out = R"({"page":")";
  vn_appendJSONStringContent(out, pageID);
  out += R"(","sync":)";
  // No text prints as null and an empty text as "". For page "main" and the text "v" the line is
  // {"page":"main","sync":"v"}.
  if (!answer.syncText) {
    out += "null";
  } else if (isASCII(*answer.syncText)) {
    out += '"';
    vn_appendJSONStringContent(out, *answer.syncText);
    out += '"';
  } else {
    out += vn_JSONText(*answer.syncText);
  }
  out += "}\n";
  out_->write(out.data(), static_cast<std::streamsize>(out.size()));
}

// The line is const, and operator[] on a const object must not be given a missing key. processLine
// has made sure of "event"; every other key is tested with contains or read through textField.
void PageCallHost::serveEvent(const nlohmann::json& line) {
  // A number written with a fraction, such as 2.0, is refused because it is parsed as floating
  // point.
  if (!line["event"].is_number_integer()) return printError("\"event\" takes an event number");
  const int64_t event = line["event"];
  auto app = UIApplication::sharedApplication();
  ordered_json out;
  out["event"] = event;
  switch (event) {
    case 2: app->enterBackground(); break;
    case 3: app->enterForeground(); break;
    case 15: app->resignActive(); break;
    case 16: app->becomeActive(); break;
    case 10: app->receiveMemoryWarning(); break;
    case 5: {
      // Options that are missing or not an object become an empty object rather than an error.
      auto options = line.contains("options") && line["options"].is_object() ? line["options"] : nlohmann::json::object();
      auto answer = app->openURL(textField(line, "url"), options);
      // An empty optional prints as null, which keeps "no answer" apart from any answer the app
      // gave.
      out["answer"] = answer ? ordered_json(*answer) : ordered_json(nullptr);
      break;
    }
    case 14: {
      UIApplicationShortcutItem item;
      // The reference keeps the temporary empty object alive until the end of the case. A
      // "shortcut" that is not an object does no harm: the lookups below find nothing and the item
      // keeps empty fields.
      const auto& s = line.contains("shortcut") ? line["shortcut"] : nlohmann::json::object();
      item.type = textField(s, "type");
      item.localizedTitle = textField(s, "title");
      if (s.contains("userInfo") && s["userInfo"].is_object()) item.userInfo = s["userInfo"];
      auto handed = app->performShortcut(item);
      out["answer"] = handed ? ordered_json(*handed) : ordered_json(nullptr);
      break;
    }
    case 21: {
      NSUserActivity activity;
      // Only the URL is taken from the line; the activity's other fields keep their defaults.
      activity.webpageURL = textField(line, "url");
      auto answer = app->continueUserActivity(activity);
      out["answer"] = answer.answer ? ordered_json(*answer.answer) : ordered_json(nullptr);
      out["restorationHandlerCalled"] = answer.restorationHandlerCalled;
      break;
    }
    case 11: {
      if (!line.contains("orientation") || !line["orientation"].is_number_integer())
        return printError("event 11 needs an integer \"orientation\"");
      app->rotateTo(line["orientation"]);
      break;
    }
    default:
      // Returning here skips the print below, so an unknown number gives one error line and no
      // event line.
      return printError("no system callback delivers event " + std::to_string(event));
  }
  // Printed after the app has handled the event, so lines the observer methods write during that
  // call come before this one.
  print(out);
}

// An answer in pieces whose head and tail have the result form is written piece by piece, as
// the joined text would be: the shared middle (a large body) is neither copied nor parsed.
void PageCallHost::frameDidReceiveCallbackText(const QLRCoreAppFrame& frame, const std::string& callbackId,
                                               const CallbackText& resultJSON) {
  // A text in one piece is all in the head.
  if (resultJSON.isWhole()) return frameDidReceiveCallback(frame, callbackId, resultJSON.head);
  // Joining copies the whole text, so it is done only when the pieces cannot be passed straight
  // through.
  if (!startsAsResultText(resultJSON.head) || !endsAsResultText(resultJSON.tail))
    return frameDidReceiveCallback(frame, callbackId, resultJSON.joined());
  *out_ << R"({"page":)" << vn_JSONText(frame.frameID()) << R"(,"callback":)" << vn_JSONText(callbackId) << ',';
  const auto write = [this](std::string_view text) { out_->write(text.data(), static_cast<std::streamsize>(text.size())); };
  // Leaves out the head's opening brace, as the line already has one: {"status":0,"message":
  // follows {"page":"p","callback":"c", and continues the same object.
  write(std::string_view(resultJSON.head).substr(1));
  write(resultJSON.middle());
  write(resultJSON.tail);
  *out_ << '\n';
}

void PageCallHost::frameDidReceiveCallback(const QLRCoreAppFrame& frame, const std::string& callbackId,
                                           const std::string& resultJSON) {
  if (isResultText(resultJSON)) {
    *out_ << R"({"page":)" << vn_JSONText(frame.frameID()) << R"(,"callback":)" << vn_JSONText(callbackId) << ',';
    // Skips the opening brace, for the same reason as in the version for pieces.
    out_->write(resultJSON.data() + 1, static_cast<std::streamsize>(resultJSON.size() - 1)) << '\n';
    return;
  }
  ordered_json out;
  out["page"] = frame.frameID();
  out["callback"] = callbackId;
  // Reached by texts in another form, for example with spaces or another key order. If they still
  // parse as a result their fields are printed one by one; otherwise the text goes out unparsed as
  // a string under "result".
  if (auto result = QLRPluginResult::fromJSONString(resultJSON)) {
    out["status"] = result->status();
    out["message"] = result->orderedMessage();  // keys as the plugin put them
    out["keepCallback"] = result->keepCallback();
  } else {
    out["result"] = resultJSON;
  }
  print(out);
}

void PageCallHost::frameDidEvaluateScript(const QLRCoreAppFrame& frame, const std::string& script) {
  ordered_json out;
  out["page"] = frame.frameID();
  out["script"] = script;
  print(out);
}

// The level is not used, so the output does not show it.
void PageCallHost::frameDidLogToConsole(const QLRCoreAppFrame& frame, const std::string&, const std::string& text) {
  ordered_json out;
  out["page"] = frame.frameID();
  out["console"] = text;
  print(out);
}

void PageCallHost::coreDidShowToast(const std::string& text, int64_t verticalAlignment) {
  ordered_json out;
  out["toast"] = text;
  out["verticalAlignment"] = verticalAlignment;
  print(out);
}

void PageCallHost::coreDidReceiveSysEvent(int64_t event, const std::any& object, bool instanceCall) {
  ordered_json out;
  out["sysEvent"] = event;
  out["object"] = describeObject(object);
  out["to"] = instanceCall ? "instance" : "class";
  print(out);
}

// Written as it is, without parsing: the caller must pass one complete JSON value with no newline
// in it, or the one-line-per-message form breaks.
void PageCallHost::harnessDidReport(const std::string& lineJSON) { *out_ << lineJSON << '\n'; }

// An indent of -1 keeps the value on one line, and the replace handler puts U+FFFD for invalid
// UTF-8, where the default would throw.
void PageCallHost::print(const ordered_json& line) {
  *out_ << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
}

// Errors share the stream with the answers, so a reader can match each to its line by order.
void PageCallHost::printError(const std::string& message) {
  ordered_json out;
  out["error"] = message;
  print(out);
}
