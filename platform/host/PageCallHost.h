#pragma once
// The host: serves page calls given as JSON lines (docs/host-protocol.md) and prints, one
// JSON line each, what the pages receive. Lines of the layers (windows, the phone, touches,
// ...) go to the handlers they registered in HostLineRegistry. Reads the next line whenever the app is idle, so
// output order is fixed; what was printed is flushed before the host waits for input.
// Main thread only.
#include <any>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/foundation/HostLineAnswer.h"
#include "platform/host/HostInputBuffer.h"

class QLRCore;
struct PageCall;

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
  void frameDidReceiveCallbackText(const QLRCoreAppFrame& frame, const std::string& callbackId,
                                   const CallbackText& resultJSON) override;
  void frameDidEvaluateScript(const QLRCoreAppFrame& frame, const std::string& script) override;
  void frameDidLogToConsole(const QLRCoreAppFrame& frame, const std::string& level, const std::string& text) override;
  void coreDidShowToast(const std::string& text, int64_t verticalAlignment) override;
  void coreDidReceiveSysEvent(int64_t event, const std::any& object, bool instanceCall) override;
  void harnessDidReport(const std::string& lineJSON) override;

 private:
  // Whether the next line can be read without waiting.
  bool inputWaiting() const;
  void print(const nlohmann::ordered_json& line);
  void printError(const std::string& message);
  void printAnswer(const HostLineAnswer& answer);
  bool callKeysClaimedByALayer();
  void servePageCall(nlohmann::json& line);
  void servePageCall(PageCall&& call);
  void serveScript(const nlohmann::json& line);
  void serveEvent(const nlohmann::json& line);

  std::unique_ptr<HostInputBuffer> inputBuffer_;  // standard input or the calls file
  std::istream ownInput_{nullptr};
  std::istream* in_;
  std::ostream* out_;
  bool finished_ = false;
  std::optional<bool> callKeysClaimed_;  // known at the first page call
};
