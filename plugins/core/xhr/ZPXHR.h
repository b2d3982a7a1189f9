#pragma once
// The XMLHttpRequest feature: pages open a request under an id, send it with a callback and
// receive its progress as readyState messages (see ZPXHRConnection). Actions run on the
// main thread; connectionEnd comes from a connection's thread, so the table is guarded.
// Releasing the plugin aborts every request.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/engine/ZPPlugin.h"

class ClassTable;
class ZPXHRConnection;

class ZPXHR : public ZPPlugin {
 public:
  ~ZPXHR() override;

  // [0] id, [1] method, [2] URL, [3] user, [4] password, [5] time-out in ms (120000).
  void open(const ZPMethod& command);
  // [0] id, [1] callback id, [2] body text, [3] header fields.
  void send(const ZPMethod& command);
  // [0] id.
  void abort(const ZPMethod& command);
  // [0] id, [1] MIME type.
  void overrideMimeType(const ZPMethod& command);

  // The connection of an id, made (and stored) when there is none.
  std::shared_ptr<ZPXHRConnection> getXHR(const std::string& requestId);
  // Forgets a connection whose request ended, unless its id was opened again meanwhile.
  void connectionEnd(const std::shared_ptr<ZPXHRConnection>& connection);
  // Aborts every connection.
  void stopXhr();

  std::shared_ptr<ZPXHRConnection> connectionFor(const std::string& requestId) const;
  size_t connectionCount() const;

 private:
  std::shared_ptr<ZPXHRConnection> getXHRLocked(const std::string& requestId);

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ZPXHRConnection>> XHRConnections;  // guarded by mutex_
};

void registerZPXHR(ClassTable& table);
