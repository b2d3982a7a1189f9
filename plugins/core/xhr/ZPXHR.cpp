#include "plugins/core/xhr/ZPXHR.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/base/VNURLEncode.h"
#include "platform/foundation/ResourceLimits.h"
#include "platform/runtime/ClassTable.h"
#include "plugins/core/xhr/ZPXHRConnection.h"

namespace {
constexpr double kDefaultTimeoutMilliseconds = 120000;

// Slot 0 as the request id; empty when the call has no argument list or slot 0 is not text.
std::optional<std::string> requestIdOf(const ZPMethod& command) {
  if (!command.arguments.is_array()) return std::nullopt;
  const auto& id = command.getArgumentAtIndex(0);
  if (!id.is_string()) return std::nullopt;
  return id.get<std::string>();
}

// Header fields as a page gives them: texts, and numbers written out; other values dropped.
std::map<std::string, std::string> headerFieldsOf(const nlohmann::json& fields) {
  std::map<std::string, std::string> out;
  if (!fields.is_object()) return out;
  for (const auto& [name, value] : fields.items()) {
    if (value.is_string()) out[name] = value.get<std::string>();
    else if (value.is_boolean()) out[name] = std::to_string(ZPPluginParamHelper::getIntValue(value, 0));
    else if (value.is_number()) out[name] = value.dump();
  }
  return out;
}
}  // namespace

ZPXHR::~ZPXHR() { stopXhr(); }

std::shared_ptr<ZPXHRConnection> ZPXHR::getXHRLocked(const std::string& requestId) {
  auto it = XHRConnections.find(requestId);
  if (it != XHRConnections.end()) return it->second;
  auto connection = std::make_shared<ZPXHRConnection>();
  connection->init();
  connection->setUUID(requestId);
  // The app information carries no SSL setting here; the flag never weakens verification.
  connection->setESslActive(false);
  connection->setBridge(weakAs<ZPPlugin>());
  XHRConnections.emplace(requestId, connection);
  return connection;
}

std::shared_ptr<ZPXHRConnection> ZPXHR::getXHR(const std::string& requestId) {
  std::lock_guard lock(mutex_);
  return getXHRLocked(requestId);
}

std::shared_ptr<ZPXHRConnection> ZPXHR::connectionFor(const std::string& requestId) const {
  std::lock_guard lock(mutex_);
  auto it = XHRConnections.find(requestId);
  return it == XHRConnections.end() ? nullptr : it->second;
}

size_t ZPXHR::connectionCount() const {
  std::lock_guard lock(mutex_);
  return XHRConnections.size();
}

void ZPXHR::open(const ZPMethod& command) {
  auto requestId = requestIdOf(command);
  if (!requestId) return;
  std::shared_ptr<ZPXHRConnection> connection;
  {
    // Taking the connection and marking it opened is one step against connectionEnd.
    std::lock_guard lock(mutex_);
    connection = getXHRLocked(*requestId);
    connection->open();
  }
  connection->setUser(ZPPluginParamHelper::stringValueOrNone(command.getArgumentAtIndex(3)));
  connection->setPassword(ZPPluginParamHelper::stringValueOrNone(command.getArgumentAtIndex(4)));
  connection->setHTTPMethod(ZPPluginParamHelper::getStringValue(command.getArgumentAtIndex(1), "GET"));
  auto url = ZPPluginParamHelper::stringValueOrNone(command.getArgumentAtIndex(2));
  connection->setURL(url ? std::optional<std::string>(vn_URLEncode(*url)) : std::nullopt);
  // No time-out (0 or less) would let a silent server hold the request for ever.
  double timeout = ZPPluginParamHelper::getFloatValue(command.getArgumentAtIndex(5), kDefaultTimeoutMilliseconds);
  if (!(timeout > 0)) timeout = kDefaultTimeoutMilliseconds;
  connection->setTimeout(timeout / 1000.0);
  const ResourceLimits limits = ResourceLimits::current();
  connection->setTimeoutIntervalForResource(limits.xhrRequestSeconds);
  connection->setMaximumBodyLength(static_cast<uint64_t>(limits.xhrBodyBytes));
}

void ZPXHR::send(const ZPMethod& command) {
  auto requestId = requestIdOf(command);
  if (!requestId) return;
  auto connection = connectionFor(*requestId);
  if (!connection) return;
  // End an earlier send of this id first, so none of its messages reach the new callback.
  connection->JLNetConnection::abort();
  connection->setMCallbackid(ZPPluginParamHelper::callbackIdValue(command.getArgumentAtIndex(1)));
  auto body = ZPPluginParamHelper::stringValueOrNone(command.getArgumentAtIndex(2));
  connection->setHTTPBody(body ? std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(body->begin(), body->end()))
                               : std::nullopt);
  connection->setAllHTTPHeaderFields(headerFieldsOf(command.getArgumentAtIndex(3)));
  {
    // The earlier request may have ended (and dropped the id) since the look-up above.
    std::lock_guard lock(mutex_);
    XHRConnections.emplace(*requestId, connection);
  }
  connection->send();
}

void ZPXHR::abort(const ZPMethod& command) {
  auto requestId = requestIdOf(command);
  if (!requestId) return;
  if (auto connection = connectionFor(*requestId)) connection->abort();
}

void ZPXHR::overrideMimeType(const ZPMethod& command) {
  auto requestId = requestIdOf(command);
  if (!requestId) return;
  auto connection = getXHR(*requestId);
  if (auto type = ZPPluginParamHelper::stringValueOrNone(command.getArgumentAtIndex(1))) connection->setOverrideMimeType(*type);
}

void ZPXHR::connectionEnd(const std::shared_ptr<ZPXHRConnection>& connection) {
  std::lock_guard lock(mutex_);
  auto it = XHRConnections.find(connection->UUID());
  if (it == XHRConnections.end() || it->second != connection) return;
  if (connection->openCount() != connection->openCountAtSend()) return;  // the page opened it again
  XHRConnections.erase(it);
}

void ZPXHR::stopXhr() {
  std::vector<std::shared_ptr<ZPXHRConnection>> connections;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, connection] : XHRConnections) connections.push_back(connection);
  }
  // Abort off the lock: an abort waits for a message in progress, which may end the request.
  for (const auto& connection : connections) connection->abort();
  std::lock_guard lock(mutex_);
  XHRConnections.clear();
}

void registerZPXHR(ClassTable& table) {
  table.add<ZPXHR>("ZPXHR", "ZPPlugin")
      .method("open:", &ZPXHR::open)
      .method("send:", &ZPXHR::send)
      .method("abort:", &ZPXHR::abort)
      .method("overrideMimeType:", &ZPXHR::overrideMimeType);
}
