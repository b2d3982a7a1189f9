#pragma once
// The messages the messaging app's kit passes: requests our app sends the messaging app (or
// the messaging app sends our app) and the messaging app's responses. Plain values.
#include <cstdint>
#include <string>

struct MessagingBaseReq {
  virtual ~MessagingBaseReq() = default;
};

// Asks the user to authorise the app; the response carries a code to exchange for tokens.
struct MessagingAuthReq : MessagingBaseReq {
  std::string scope;
  std::string state;  // handed back unchanged in the response
};

// The messaging app opened our app with a message of the app's own.
struct MessagingLaunchFromAppReq : MessagingBaseReq {
  std::string messageExt;
};

struct MessagingBaseResp {
  virtual ~MessagingBaseResp() = default;
  int64_t errCode = 0;  // 0: success
  std::string errStr;
};

struct MessagingAuthResp : MessagingBaseResp {
  std::string code;
  std::string state;
  std::string lang;
  std::string country;
};
