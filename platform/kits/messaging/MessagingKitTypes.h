#pragma once
// The messages the messaging app's kit passes: requests our app sends the messaging app (or
// the messaging app sends our app) and the messaging app's responses. Plain values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MessagingBaseReq {
  virtual ~MessagingBaseReq() = default;
};

// Asks the user to authorise the app; the response carries a code to exchange for tokens.
struct MessagingAuthReq : MessagingBaseReq {
  std::string scope;
  std::string state;  // handed back unchanged in the response
};

// Pays an order made on the app's server; every field comes from that order.
struct MessagingPayReq : MessagingBaseReq {
  std::string appId;  // the app id the order was made for
  std::string partnerId;
  std::string prepayId;
  std::string package;
  std::string nonceStr;
  uint32_t timeStamp = 0;
  std::string sign;
};

// Opens a mini-program of the messaging app.
struct MessagingLaunchMiniProgramReq : MessagingBaseReq {
  std::string userName;
  std::string path;
  int64_t miniProgramType = 0;  // 0 release, 1 test, 2 preview
};

// What a media message shows: a title, a description, a thumbnail and one media object, by
// kind ("image", "music", "video", "web", "miniProgram"; empty for none), with its fields.
struct MessagingMediaMessage {
  std::string title;
  std::string description;
  std::vector<uint8_t> thumbData;
  std::string kind;
  std::vector<uint8_t> imageData;                  // image
  std::string musicUrl, musicDataUrl;              // music
  std::string videoUrl, videoLowBandUrl;           // video
  std::string webpageUrl;                          // web, miniProgram
  std::string userName, path;                      // miniProgram
  int64_t miniProgramType = 0;                     // miniProgram
  std::vector<uint8_t> hdImageData;                // miniProgram
};

// Sends a message to a chat (scene 0), the timeline (1) or the favourites (2): a text alone
// (bText) or a media message.
struct MessagingSendMessageReq : MessagingBaseReq {
  bool bText = false;
  std::string text;
  int64_t scene = 0;
  std::optional<MessagingMediaMessage> message;
};

// Opens a customer-service chat of a company.
struct MessagingOpenCustomerServiceReq : MessagingBaseReq {
  std::string corpid;
  std::string url;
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

struct MessagingPayResp : MessagingBaseResp {
  std::string returnKey;
};

struct MessagingLaunchMiniProgramResp : MessagingBaseResp {
  std::string extMsg;  // what the mini-program handed back
};

struct MessagingSendMessageResp : MessagingBaseResp {};

struct MessagingOpenCustomerServiceResp : MessagingBaseResp {};
