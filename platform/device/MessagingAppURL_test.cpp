/*
 * Checks the two URL forms against literal strings and each other: first a round trip with
 * characters that need escaping, then tables of URLs to accept or refuse. `describe` turns an
 * optional message into one line of text, so results compare as plain strings.
 */
#include "platform/device/MessagingAppURL.h"

#include <gtest/gtest.h>

namespace {
std::string describe(const std::optional<MessagingAppMessage>& message) {
  if (!message) return "none";
  std::string out = message->kind;
  for (const auto& [key, value] : message->fields) out += " " + key + "=" + value;
  return out;
}

TEST(MessagingAppURLTest, MessagesTravelBothWays) {
  // The code holds characters that separate parts of a URL; the state is "été" in UTF-8, whose é
  // becomes %C3%A9.
  const MessagingAppMessage message{"auth", {{"code", "C 1&x=#"}, {"state", "\xC3\xA9t\xC3\xA9"}}};
  const std::string url = MessagingAppURL::callbackURL("wxA1", message);
  EXPECT_EQ(url, "wxA1://auth?code=C%201%26x%3D%23&state=%C3%A9t%C3%A9");
  EXPECT_EQ(describe(MessagingAppURL::fromCallbackURL(url, "WXa1")), "auth code=C 1&x=# state=\xC3\xA9t\xC3\xA9");
  const std::string link = MessagingAppURL::universalLink("https://vexo.dev/app", "wxA1", message);
  EXPECT_EQ(link, "https://vexo.dev/app/wxA1/auth?code=C%201%26x%3D%23&state=%C3%A9t%C3%A9");
  // The link was built without a last slash and is read with one; both give the same prefix.
  EXPECT_EQ(describe(MessagingAppURL::fromUniversalLink(link, "https://vexo.dev/app/", "wxA1")),
            describe(MessagingAppURL::fromCallbackURL(url, "wxA1")));
}

TEST(MessagingAppURLTest, TakesOnlyTheRegisteredSchemeAndLink) {
  struct Case {
    std::string url;
    std::string expected;
  };
  // In the third case the first code wins and the last '&' adds nothing; "wxA1x" and "wxA1:auth"
  // fail because "://" must follow the id.
  const Case callbackCases[] = {
      {"wxA1://auth?code=C1", "auth code=C1"},
      {"wxA1://launch/?messageExt=hi#frag", "launch messageExt=hi"},
      {"wxA1://auth?code=C1&code=C2&", "auth code=C1"},
      {"other://auth?code=C1", "none"},
      {"wxA1x://auth?code=C1", "none"},
      {"wxA1:auth?code=C1", "none"},
      {"wxA1://auth?code=%ZZ", "none"},
      {"wxA1://", "none"},
      {"wxA1://a/b?code=C1", "none"},
  };
  for (const auto& c : callbackCases) EXPECT_EQ(describe(MessagingAppURL::fromCallbackURL(c.url, "wxA1")), c.expected) << c.url;
  const Case linkCases[] = {
      {"https://vexo.dev/app/wxA1/auth?code=C1", "auth code=C1"},
      {"https://vexo.dev/app/other/auth?code=C1", "none"},
      {"https://vexo.dev/apps/wxA1/auth?code=C1", "none"},
      {"https://evil.example/app/wxA1/auth?code=C1", "none"},
      {"http://vexo.dev/app/wxA1/auth?code=C1", "none"},
  };
  for (const auto& c : linkCases)
    EXPECT_EQ(describe(MessagingAppURL::fromUniversalLink(c.url, "https://vexo.dev/app", "wxA1")), c.expected) << c.url;
  // The URL fits the registered link here, so the refusal comes from the link not being https.
  EXPECT_EQ(describe(MessagingAppURL::fromUniversalLink("http://vexo.dev/app/wxA1/auth", "http://vexo.dev/app", "wxA1")),
            "none");
  EXPECT_EQ(describe(MessagingAppURL::fromCallbackURL("://auth", "")), "none");
}
}  // namespace
