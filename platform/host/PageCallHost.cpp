#include "platform/host/PageCallHost.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreFrameHostControl.h"
#include "platform/core/engine/QLRNativePageHostControl.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/core/engine/QLRWebEngine.h"
#include "platform/device/Microphone.h"
#include "platform/device/AudioHardware.h"
#include "platform/device/CameraHostControl.h"
#include "platform/device/RemoteControl.h"
#include "platform/device/DocumentPicks.h"
#include "platform/device/MessagingAppHostControl.h"
#include "platform/device/SensorHostControl.h"
#include "platform/device/LocationHostControl.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIHostControl.h"
#include "platform/ui/UIKitTypes.h"

using ordered_json = nlohmann::ordered_json;

namespace {
// What an event's object looks like on the wire.
nlohmann::json describeObject(const std::any& object) {
  if (!object.has_value()) return nullptr;
  if (auto* request = std::any_cast<OpenURLRequest>(&object)) return nlohmann::json::array({request->url, request->options});
  if (auto* item = std::any_cast<UIApplicationShortcutItem>(&object))
    return {{"type", item->type}, {"localizedTitle", item->localizedTitle}, {"userInfo", item->userInfo}};
  if (auto* activity = std::any_cast<NSUserActivity>(&object))
    return {{"activityType", activity->activityType}, {"webpageURL", activity->webpageURL}};
  if (auto* number = std::any_cast<int64_t>(&object)) return *number;
  if (auto* flag = std::any_cast<bool>(&object)) return *flag;
  return "(object)";
}

// A line as an error line shows it: invalid lines may be of any length.
std::string excerpt(const std::string& line) {
  constexpr size_t kShown = 200;
  if (line.size() <= kShown) return line;
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return line.substr(0, cut) + "... (" + std::to_string(line.size()) + " bytes)";
}

// {"audioDevice": {...}}: the lock screen's commands and display, interruptions, routes.
// Answers the error text, or empty; `shown` gets the lock screen when asked for.
std::string serveAudioDevice(const nlohmann::json& a, std::optional<nlohmann::json>& shown) {
  if (!a.is_object()) return "\"audioDevice\" takes an object";
  if (a.contains("show")) shown = RemoteControl::current().nowPlaying();
  if (a.contains("interruption")) {
    const auto& v = a["interruption"];
    if (v != "began" && v != "ended") return "\"interruption\" is \"began\" or \"ended\"";
    AudioHardware::current().interrupt(v == "began" ? 1 : 0);
  }
  if (a.contains("route")) {
    const auto& v = a["route"];
    if (v != "oldDeviceUnavailable" && v != "newDeviceAvailable")
      return "\"route\" is \"oldDeviceUnavailable\" or \"newDeviceAvailable\"";
    AudioHardware::current().changeRoute(v == "oldDeviceUnavailable" ? 2 : 1);
  }
  if (a.contains("press")) {
    const auto& v = a["press"];
    if (!v.is_string() || !RemoteControl::isCommand(v.get<std::string>()))
      return "\"press\" is \"play\", \"pause\", \"nextTrack\", \"previousTrack\" or \"togglePlayPause\"";
    RemoteControl::current().press(v.get<std::string>());
  }
  return {};
}

std::string textField(const nlohmann::json& line, const char* key) {
  auto it = line.find(key);
  return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

PageCallHost::PageCallHost(QLRCore&, const std::string& callsPath) : in_(&std::cin), out_(&std::cout) {
  if (callsPath != "-") {
    file_.open(callsPath);
    in_ = &file_;
    if (!file_) {
      printError("cannot read calls file " + callsPath);
      finished_ = true;
    }
  }
}

PageCallHost::PageCallHost(QLRCore&, std::istream& in, std::ostream& out) : in_(&in), out_(&out) {}

void PageCallHost::begin() {
  if (auto core = QLRCore::Instance()) core->setObserver(shared_from_this());
  RunLoop::main().setIdleHandler([weak = weak_from_this()] {
    auto self = weak.lock();
    return self && self->processNextLine();
  });
}

void PageCallHost::end() {
  finished_ = true;
  RunLoop::main().setIdleHandler(nullptr);
}

bool PageCallHost::processNextLine() {
  auto self = shared_from_this();  // a "quit" line destroys the engine that owns us
  std::string line;
  while (!finished_) {
    if (!std::getline(*in_, line)) {
      finished_ = true;
      UIApplication::sharedApplication()->terminate();
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // Nothing a line sets off may end the host: what throws is answered as an error line.
    try {
      processLine(line);
    } catch (const std::exception& e) {
      printError(std::string("the line failed: ") + e.what());
    } catch (...) {
      printError("the line failed");
    }
    return !finished_;
  }
  return false;
}

template <class Control>
bool PageCallHost::serveControl(const nlohmann::json& line) {
  if (!Control::handles(line)) return false;
  printAnswer(Control::serve(line));
  return true;
}

void PageCallHost::printAnswer(const HostLineAnswer& answer) {
  if (answer.error) printError(*answer.error);
  else if (answer.line) print(*answer.line);
}

void PageCallHost::processLine(const std::string& text) {
  auto line = nlohmann::json::parse(text, nullptr, false);
  if (line.is_discarded() || !line.is_object()) return printError("not a JSON object: " + excerpt(text));
  if (serveControl<QLRCoreFrameHostControl>(line)) return;   // what happens to a window's page
  if (serveControl<QLRNativePageHostControl>(line)) return;  // native-engine pages, the phone's model
  if (line.contains("eval") || line.contains("load")) return serveScript(line);
  if (line.contains("feature") || line.contains("action")) return servePageCall(line);
  if (line.contains("event")) return serveEvent(line);
  if (line.contains("advance")) {
    if (!line["advance"].is_number() || line["advance"].get<double>() < 0)
      return printError("\"advance\" takes a number of seconds");
    Clock::advance(line["advance"].get<double>());
    return;
  }
  if (line.contains("close")) {
    auto core = QLRCore::Instance();
    auto app = core ? core->appManager().getFirstApp() : nullptr;
    if (!line["close"].is_string()) return printError("\"close\" takes a page id");
    if (!app || !app->frameWithId(line["close"])) return printError("unknown page: " + line["close"].get<std::string>());
    app->closeFrame(line["close"]);
    return;
  }
  if (line.contains("microphone")) return serveMicrophone(line["microphone"]);
  if (line.contains("documentPicker")) return serveDocumentPicker(line["documentPicker"]);
  if (line.contains("audioDevice")) {
    std::optional<nlohmann::json> shown;
    auto error = serveAudioDevice(line["audioDevice"], shown);
    if (!error.empty()) return printError(error);
    if (shown) {
      ordered_json out;
      out["nowPlaying"] = *shown;
      print(out);
    }
    return;
  }
  if (serveControl<SensorHostControl>(line)) return;  // how the phone is moved, what is near its screen
  if (serveControl<CameraHostControl>(line)) return;  // what the cameras see
  if (serveControl<LocationHostControl>(line)) return;  // where the phone is, its location settings
  if (serveControl<MessagingAppHostControl>(line)) return;  // the simulated messaging app
  if (serveControl<UIHostControl>(line)) return;      // the user's touches, typing, turning; snapshots
  if (line.contains("quit")) {
    if (line["quit"] != true) return printError("\"quit\" takes true");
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
  if (line.contains("eval")) {
    if (!line["eval"].is_string()) return printError("\"eval\" takes script text");
    result = frame->webEngine().evaluate(line["eval"].get<std::string>());
  } else {
    if (!line["load"].is_string()) return printError("\"load\" takes a page path");
    auto loaded = frame->runScriptFile(line["load"]);
    if (!loaded) return printError("cannot read script " + line["load"].get<std::string>());
    result = std::move(*loaded);
  }
  if (result.exception) {
    ordered_json out;
    out["page"] = frame->frameID();
    out["exception"] = *result.exception;
    print(out);
  }
}

void PageCallHost::servePageCall(const nlohmann::json& line) {
  PageCall call;
  auto page = line.find("page"), feature = line.find("feature"), action = line.find("action");
  if (page == line.end() || !page->is_string() || page->get<std::string>().empty())
    return printError("a page call needs a text \"page\"");
  if (feature == line.end() || !feature->is_string()) return printError("a page call needs a text \"feature\"");
  if (action == line.end() || !action->is_string()) return printError("a page call needs a text \"action\"");
  if (line.contains("args") && !line["args"].is_array()) return printError("\"args\" must be an array");
  if (line.contains("sync") && !line["sync"].is_boolean()) return printError("\"sync\" must be true or false");
  call.page = *page;
  call.feature = *feature;
  call.action = *action;
  call.args = line.contains("args") ? line["args"] : nlohmann::json();  // no "args": no argument array
  call.sync = line.value("sync", false);

  auto core = QLRCore::Instance();
  if (!core) return printError("the engine is not running");
  auto answer = core->execPageCall(call);
  if (answer.error) return printError(*answer.error);
  if (call.sync) {
    ordered_json out;
    out["page"] = call.page;
    out["sync"] = answer.syncText ? ordered_json(*answer.syncText) : ordered_json(nullptr);
    print(out);
  }
}

void PageCallHost::serveEvent(const nlohmann::json& line) {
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
      auto options = line.contains("options") && line["options"].is_object() ? line["options"] : nlohmann::json::object();
      auto answer = app->openURL(textField(line, "url"), options);
      out["answer"] = answer ? ordered_json(*answer) : ordered_json(nullptr);
      break;
    }
    case 14: {
      UIApplicationShortcutItem item;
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
      return printError("no system callback delivers event " + std::to_string(event));
  }
  print(out);
}

void PageCallHost::frameDidReceiveCallback(const QLRCoreAppFrame& frame, const std::string& callbackId,
                                           const std::string& resultJSON) {
  ordered_json out;
  out["page"] = frame.frameID();
  out["callback"] = callbackId;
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

void PageCallHost::print(const ordered_json& line) {
  *out_ << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
  out_->flush();
}

void PageCallHost::printError(const std::string& message) {
  ordered_json out;
  out["error"] = message;
  print(out);
}

void PageCallHost::serveMicrophone(const nlohmann::json& m) {
  if (!m.is_object()) return printError("\"microphone\" takes an object");
  auto& microphone = Microphone::current();
  if (m.contains("permission")) {
    const auto& p = m["permission"];
    if (p == "authorized") microphone.setPermission(Microphone::Permission::Authorized);
    else if (p == "denied") microphone.setPermission(Microphone::Permission::Denied);
    else if (p == "notDetermined") microphone.setPermission(Microphone::Permission::NotDetermined);
    else return printError("\"permission\" is \"authorized\", \"denied\" or \"notDetermined\"");
  }
  if (m.contains("answer")) {
    if (!m["answer"].is_boolean()) return printError("\"answer\" must be true or false");
    microphone.setPromptAnswer(m["answer"].get<bool>());
  }
  if (m.contains("tone")) {
    const auto number = [&](const char* key, double fallback) {
      return m.contains(key) && m[key].is_number() ? m[key].get<double>() : fallback;
    };
    const double seconds = number("seconds", 1), rate = number("rate", 48000), channels = number("channels", 1);
    if (!m["tone"].is_number() || seconds <= 0 || seconds > 3600 || rate < 1000 || rate > 192000 ||
        (channels != 1 && channels != 2))
      return printError("\"tone\" takes a frequency, with \"seconds\" (0..3600], \"rate\", \"channels\" 1 or 2");
    microphone.feedTone(m["tone"].get<double>(), seconds, int(rate), int(channels), number("amplitude", 0.5));
  }
  if (m.contains("wav")) {
    if (!m["wav"].is_string() || !microphone.feedWAVFile(m["wav"].get<std::string>()))
      return printError("\"wav\" takes the path of a 16-bit PCM WAV file");
  }
}

void PageCallHost::serveDocumentPicker(const nlohmann::json& picker) {
  // {"files": [paths or file URLs]} picks them in that order; {"cancel": true} cancels.
  if (!picker.is_object()) return printError("\"documentPicker\" takes {\"files\": [...]} or {\"cancel\": true}");
  if (auto cancel = picker.find("cancel"); cancel != picker.end() && cancel->is_boolean() && cancel->get<bool>())
    return DocumentPicks::current().setCancels();
  auto files = picker.find("files");
  if (files == picker.end() || !files->is_array()) return printError("\"documentPicker\" needs \"files\" or \"cancel\"");
  std::vector<std::string> picked;
  for (const auto& file : *files) {
    if (!file.is_string()) return printError("\"documentPicker\" files are texts");
    picked.push_back(file.get<std::string>());
  }
  DocumentPicks::current().setPickedDocuments(std::move(picked));
}
