#pragma once
// One XMLHttpRequest of a page: a JLNetConnection that is its own delegate and turns the
// response into readyState messages to the callback of its send. Messages are sent from the
// connection's thread, in order. Any thread may call; the fields are guarded by mutex_.
// Owned by ZPXHR's table (and by its running request); the plugin is held weakly.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/net/JLNetConnection.h"
#include "platform/core/net/JLNetConnectionDelegate.h"
#include "plugins/core/xhr/ZPXHRTextDecoder.h"

class ZPPlugin;

class ZPXHRConnection : public JLNetConnection, public JLNetConnectionDelegate {
 public:
  // Makes the connection its own delegate; call once after making it.
  void init();

  std::string UUID() const;
  void setUUID(std::string uuid);
  void setBridge(std::weak_ptr<ZPPlugin> bridge);
  std::string mCallbackid() const;
  void setMCallbackid(std::string callbackId);
  int64_t contentLength() const;
  double timeout() const { return timeoutInterval(); }
  void setTimeout(double seconds) { setTimeoutInterval(seconds); }
  std::string overrideMimeType() const;
  void setOverrideMimeType(const std::string& mimeType);  // stored in lower case
  // The whole body so far, decoded; none when it does not decode.
  std::optional<std::string> responseText() const;
  // 1 UTF-8 (the default), 0 GB18030.
  int64_t textEncoding() const;
  int64_t statusCode() const;
  // Body bytes received so far.
  uint64_t receivedLength() const;
  // How often open() ran; the plugin uses it to tell a reused id from a finished request.
  uint64_t openCount() const;
  uint64_t openCountAtSend() const;

  // Empties the body received so far.
  void open();
  // Starts the request (the core connection's start).
  void send();
  // Stops the request and clears the text, the callback id, the length and the body.
  void abort();

  // ---- JLNetConnectionDelegate: the connection's thread ----
  void netConnection(JLNetConnection& connection, const NSHTTPURLResponse& didReceiveResponse) override;
  void netConnection(JLNetConnection& connection, const std::vector<uint8_t>& didReceiveData) override;
  void netConnectionFinished(JLNetConnection& connection) override;
  void netConnection(JLNetConnection& connection, const NSError& didFailWithError) override;

 private:
  void post(const std::string& callbackId, const nlohmann::json& message, bool keep);
  // A body message with the whole text so far.
  void postBody();
  void fail();
  void end();

  mutable std::mutex mutex_;
  std::string UUID_;                 // guarded by mutex_
  std::weak_ptr<ZPPlugin> bridge_;   // guarded by mutex_
  std::string mCallbackid_;          // guarded by mutex_
  int64_t contentLength_ = 0;        // guarded by mutex_
  std::string overrideMimeType_;     // guarded by mutex_
  int64_t statusCode_ = 0;           // guarded by mutex_
  // The body itself is not kept: the decoder holds its text, so each piece costs its size.
  uint64_t received_ = 0;            // guarded by mutex_
  uint64_t messagedLength_ = 0;      // guarded by mutex_: received_ at the last body message
  ZPXHRTextDecoder decoder_;         // guarded by mutex_
  uint64_t opens_ = 0;               // guarded by mutex_
  uint64_t opensAtSend_ = 0;         // guarded by mutex_
};
