#pragma once
// The core's HTTP connection: one request at a time, built from the fields below and run
// by start() on a global-queue task (the connection's thread), which makes every delegate
// call. abort() stops a running request; once abort() or a later start() has returned, no
// call of the earlier request reaches the delegate. Any thread may set fields, start or
// abort. Only http and https are fetched; certificates and host names are always verified.
// Owned by shared_ptr: a running request keeps its connection alive.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"

class JLNetConnectionDelegate;

class JLNetConnection : public NSObject {
 public:
  JLNetConnection();
  ~JLNetConnection() override;

  std::optional<std::string> user() const;
  void setUser(std::optional<std::string> user);
  std::optional<std::string> password() const;
  void setPassword(std::optional<std::string> password);
  std::string HTTPMethod() const;
  void setHTTPMethod(std::string method);
  std::optional<std::string> URL() const;
  void setURL(std::optional<std::string> url);
  std::optional<std::vector<uint8_t>> HTTPBody() const;
  void setHTTPBody(std::optional<std::vector<uint8_t>> body);
  std::map<std::string, std::string> allHTTPHeaderFields() const;
  void setAllHTTPHeaderFields(std::map<std::string, std::string> fields);
  // Seconds without progress (connecting included) after which the request fails; 0: none.
  double timeoutInterval() const;
  void setTimeoutInterval(double seconds);
  // A PEM file of the authorities to trust instead of the system's (a private API's own
  // authority, say); certificates and host names are still verified. None: the system's.
  std::optional<std::string> CAFile() const;
  void setCAFile(std::optional<std::string> path);
  // Seconds the whole request may take, however it progresses; 0: the process's limit for
  // outside requests (ResourceLimits::requestSeconds).
  double timeoutIntervalForResource() const;
  void setTimeoutIntervalForResource(double seconds);
  // The longest body taken; a longer one stops the request with NSURLErrorDataLengthExceedsMaximum
  // (-1103). 0: no limit.
  uint64_t maximumBodyLength() const;
  void setMaximumBodyLength(uint64_t bytes);
  // Kept for the app's information; it never turns verification off.
  bool ESslActive() const;
  void setESslActive(bool active);

  std::weak_ptr<JLNetConnectionDelegate> delegate() const;
  void setDelegate(std::weak_ptr<JLNetConnectionDelegate> delegate);

  // Starts the request built from the current fields; a running one is stopped first.
  void start();
  // Stops the running request, if any; its delegate calls end here.
  void abort();

 private:
  struct Request;
  struct Transfer;
  void run(const std::shared_ptr<Transfer>& transfer);
  // Makes a delegate call for run `run` unless that run has been aborted or replaced.
  template <class F>
  void deliver(uint64_t run, F&& call);
  friend struct TransferCallbacks;

  mutable std::mutex fieldsMutex_;
  std::optional<std::string> user_;          // guarded by fieldsMutex_
  std::optional<std::string> password_;      // guarded by fieldsMutex_
  std::string method_ = "GET";               // guarded by fieldsMutex_
  std::optional<std::string> url_;           // guarded by fieldsMutex_
  std::optional<std::vector<uint8_t>> body_; // guarded by fieldsMutex_
  std::map<std::string, std::string> headerFields_;  // guarded by fieldsMutex_
  double timeout_ = 60;                      // guarded by fieldsMutex_
  double resourceTimeout_ = 0;               // guarded by fieldsMutex_
  uint64_t maximumBodyLength_ = 0;           // guarded by fieldsMutex_
  bool sslActive_ = false;                   // guarded by fieldsMutex_
  std::optional<std::string> caFile_;        // guarded by fieldsMutex_
  std::weak_ptr<JLNetConnectionDelegate> delegate_;  // guarded by fieldsMutex_

  // Held across each delegate call, so abort() waits out a call in progress; recursive
  // because a delegate may abort or restart its own connection from inside a call.
  std::recursive_mutex deliveryMutex_;
  uint64_t currentRun_ = 0;              // guarded by deliveryMutex_
  std::shared_ptr<Transfer> transfer_;   // guarded by deliveryMutex_
};
