#pragma once
// The host: serves page calls given as JSON lines (docs/host-protocol.md) and prints, one
// JSON line each, what the pages receive. Reads the next line whenever the app is idle, so
// output order is fixed. Main thread only.
#include <any>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/foundation/HostLineAnswer.h"

class QLRCore;

class PageCallHost : public QLRCoreObserver, public std::enable_shared_from_this<PageCallHost> {
 public:
  // `callsPath` "-" reads standard input.
  PageCallHost(QLRCore& core, const std::string& callsPath);
  PageCallHost(QLRCore& core, std::istream& in, std::ostream& out);

  // Becomes the core's observer and the main run loop's idle handler.
  void begin();
  void end();
  // Reads and serves one line; false at the end of the input or after "quit".
  bool processNextLine();
  void processLine(const std::string& line);

  void frameDidReceiveCallback(const QLRCoreAppFrame& frame, const std::string& callbackId,
                               const std::string& resultJSON) override;
  void frameDidEvaluateScript(const QLRCoreAppFrame& frame, const std::string& script) override;
  void frameDidLogToConsole(const QLRCoreAppFrame& frame, const std::string& level, const std::string& text) override;
  void coreDidShowToast(const std::string& text, int64_t verticalAlignment) override;
  void coreDidReceiveSysEvent(int64_t event, const std::any& object, bool instanceCall) override;

 private:
  void print(const nlohmann::ordered_json& line);
  void printError(const std::string& message);
  // Serves the line when the control handles it; whether it did.
  template <class Control>
  bool serveControl(const nlohmann::json& line);
  void printAnswer(const HostLineAnswer& answer);
  void servePageCall(const nlohmann::json& line);
  void serveScript(const nlohmann::json& line);
  void serveEvent(const nlohmann::json& line);
  void serveMicrophone(const nlohmann::json& microphone);
  void serveDocumentPicker(const nlohmann::json& picker);

  std::ifstream file_;
  std::istream* in_;
  std::ostream* out_;
  bool finished_ = false;
};
