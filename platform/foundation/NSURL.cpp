/*
 * Parses a URL by cutting pieces off the text: the scheme up to the first colon, then fragment,
 * query and authority, with the path as what remains. A bad scheme, any blank, a bad port or a
 * missing host outside "file" gives no URL. Nothing is percent-decoded.
 */
#include "platform/foundation/NSStringCase.h"
#include "platform/foundation/NSURL.h"

#include <algorithm>
#include <cctype>

namespace {
}  // namespace

std::optional<NSURL> NSURL::URLWithString(const std::string& text) {
  NSURL url;
  url.absoluteString = text;
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    const bool letter = std::isalpha(static_cast<unsigned char>(c));
    if (!(letter || (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')))) return std::nullopt;
  }
  if (text.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
  url.scheme = lowercaseString(text.substr(0, colon));
  std::string rest = text.substr(colon + 1);
  // The fragment goes first because a '?' after '#' belongs to it: "a#b?c" has the fragment "b?c"
  // and no query.
  if (auto hash = rest.find('#'); hash != std::string::npos) {
    url.fragment = rest.substr(hash + 1);
    rest.erase(hash);
  }
  if (auto q = rest.find('?'); q != std::string::npos) {
    url.query = rest.substr(q + 1);
    rest.erase(q);
  }
  if (rest.rfind("//", 0) == 0) {
    rest.erase(0, 2);
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    url.path = slash == std::string::npos ? "/" : rest.substr(slash);
    // Drops user information, so "me@Host:80" leaves "Host:80", then port 80 and host "host".
    if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (auto portColon = authority.rfind(':'); portColon != std::string::npos && authority.find(']') == std::string::npos) {
      std::string port = authority.substr(portColon + 1);
      authority.erase(portColon);
      // An empty port, as in "host:", is accepted and leaves port unset.
      if (!port.empty()) {
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit)) return std::nullopt;
        url.port = std::stoi(port);
      }
    }
    url.host = lowercaseString(authority);
    if (url.host.empty() && url.scheme != "file") return std::nullopt;
    if (url.scheme == "file") url.path = slash == std::string::npos ? "/" : url.path;
  } else {
    url.path = rest;
  }
  return url;
}
