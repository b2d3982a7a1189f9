#pragma once
// What the messaging app's kit tells the app: requests the messaging app sends and responses
// to the app's requests. Called on the main thread; both are optional.
struct MessagingBaseReq;
struct MessagingBaseResp;

class MessagingKitDelegate {
 public:
  virtual ~MessagingKitDelegate() = default;
  virtual void onReq(const MessagingBaseReq&) {}
  virtual void onResp(const MessagingBaseResp&) {}
};
