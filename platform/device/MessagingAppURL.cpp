/*
 * Writes messages into URLs and reads them back. Both builders share `pathAndQuery` and both
 * readers share `parse`; only the prefix in front differs. A reader first matches the prefix for
 * the app id, then parses what follows, and answers none if either step fails.
 */
#include "platform/device/MessagingAppURL.h"

#include <strings.h>

#include "platform/foundation/NSStringEncoding.h"

namespace {
std::string encoded(const std::string& text) { return NSStringEncoding::stringByAddingPercentEncoding(text, ""); }

// Fields come out in key order, as the map sorts them; without fields there is no '?'. The kind is
// written unescaped.
std::string pathAndQuery(const MessagingAppMessage& message) {
  std::string out = message.kind;
  char separator = '?';
  for (const auto& [key, value] : message.fields) {
    out += separator + encoded(key) + "=" + encoded(value);
    separator = '&';
  }
  return out;
}

// "<kind>?k=v&..." (a fragment is no part of it); none when an escape is broken.
std::optional<MessagingAppMessage> parse(const std::string& rest) {
  const std::string text = rest.substr(0, rest.find('#'));
  const size_t question = text.find('?');
  MessagingAppMessage message;
  // Trailing slashes are dropped, so "launch/" is "launch"; an inner one, as in "a/b", makes the
  // message invalid.
  message.kind = text.substr(0, question);
  while (!message.kind.empty() && message.kind.back() == '/') message.kind.pop_back();
  if (message.kind.empty() || message.kind.find('/') != std::string::npos) return std::nullopt;
  if (question == std::string::npos) return message;
  const std::string query = text.substr(question + 1);
  // `<=` lets an empty last pair through to be skipped; `end + 1` passes the size after the last
  // pair and ends the loop.
  for (size_t begin = 0; begin <= query.size();) {
    size_t end = query.find('&', begin);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(begin, end - begin);
    begin = end + 1;
    if (pair.empty()) continue;
    // Split before decoding, so an escaped '&' or '=' stays part of its text. A pair without '='
    // is a key with an empty value.
    const size_t equals = pair.find('=');
    auto key = NSStringEncoding::stringByRemovingPercentEncoding(pair.substr(0, equals));
    auto value = NSStringEncoding::stringByRemovingPercentEncoding(equals == std::string::npos ? "" : pair.substr(equals + 1));
    if (!key || !value) return std::nullopt;
    message.fields.emplace(*key, *value);  // the first of a repeated key counts
  }
  return message;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Lets a link registered with or without its last slash give the same prefix.
std::string withSlash(std::string link) {
  if (link.empty() || link.back() != '/') link += '/';
  return link;
}
}  // namespace

std::string MessagingAppURL::callbackURL(const std::string& appId, const MessagingAppMessage& message) {
  return appId + "://" + pathAndQuery(message);
}

std::string MessagingAppURL::universalLink(const std::string& link, const std::string& appId,
                                           const MessagingAppMessage& message) {
  return withSlash(link) + encoded(appId) + "/" + pathAndQuery(message);
}

std::optional<MessagingAppMessage> MessagingAppURL::fromCallbackURL(const std::string& url, const std::string& appId) {
  // With no id the prefix would be "://", and "://auth" would match.
  if (appId.empty()) return std::nullopt;
  const std::string prefix = appId + "://";
  if (!startsWithIgnoringCase(url, prefix)) return std::nullopt;
  return parse(url.substr(prefix.size()));
}

std::optional<MessagingAppMessage> MessagingAppURL::fromUniversalLink(const std::string& url, const std::string& link,
                                                                      const std::string& appId) {
  if (appId.empty() || !startsWithIgnoringCase(link, "https://")) return std::nullopt;
  // The slash after the id keeps "wxA1" from matching "wxA1x".
  const std::string prefix = withSlash(link) + encoded(appId) + "/";
  // Compared exactly: a link on another host or path is not ours.
  if (url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return parse(url.substr(prefix.size()));
}
