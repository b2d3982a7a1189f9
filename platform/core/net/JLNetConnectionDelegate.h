#pragma once
// What a JLNetConnection tells about its request. Calls come from the connection's thread,
// one at a time and in this order: the response head once, body pieces, then either
// netConnectionFinished or didFailWithError. The connection holds its delegate weakly.
#include <cstdint>
#include <vector>

struct NSError;
struct NSHTTPURLResponse;
class JLNetConnection;

class JLNetConnectionDelegate {
 public:
  virtual ~JLNetConnectionDelegate() = default;

  virtual void netConnection(JLNetConnection& connection, const NSHTTPURLResponse& didReceiveResponse) = 0;
  virtual void netConnection(JLNetConnection& connection, const std::vector<uint8_t>& didReceiveData) = 0;
  virtual void netConnectionFinished(JLNetConnection& connection) = 0;
  virtual void netConnection(JLNetConnection& connection, const NSError& didFailWithError) = 0;
};
