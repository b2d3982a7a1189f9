/*
 * Runs the shared cookie store against a temporary sandbox, feeding it Set-Cookie text and
 * comparing what it would send to a URL. The helpers turn both sides into short strings, so an
 * expectation checks names, values and order at once.
 */
#include "platform/foundation/NSHTTPCookieStorage.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSURL.h"
#include "platform/testing/TempDir.h"

namespace {
class NSHTTPCookieStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NSSandbox::setHome(sandbox_.path());
    // The store is one object for the whole process, so cookies of an earlier test must be
    // cleared. The home is set first so that the emptied file is written in this test's directory.
    storage().removeAllCookies();
  }
  static NSHTTPCookieStorage& storage() { return NSHTTPCookieStorage::sharedHTTPCookieStorage(); }
  static NSURL url(const char* text) { return *NSURL::URLWithString(text); }
  static void set(const char* forURL, const char* header) {
    storage().setCookies(NSHTTPCookie::cookiesWithResponseHeaderFields(header, url(forURL)));
  }
  static std::string names(const char* forURL) {
    std::string out;
    // Joins in store order, giving for example "a=1,b=2"; no match gives an empty string.
    for (const auto& c : storage().cookiesForURL(url(forURL))) out += (out.empty() ? "" : ",") + c.name + "=" + c.value;
    return out;
  }
  TempDir sandbox_;
};

TEST_F(NSHTTPCookieStorageTest, MatchesByDomainPathAndScheme) {
  set("https://www.example.com/shop/cart", "a=1; Path=/shop, b=2; Domain=example.com; Path=/, s=3; Secure");
  set("https://other.org/", "o=9");
  struct Case {
    const char* url;
    const char* expected;
  } cases[] = {
      {"https://www.example.com/shop/x", "a=1,b=2,s=3"},
      {"http://www.example.com/shop/x", "a=1,b=2"},  // secure cookie needs https
      {"https://www.example.com/shopping", "b=2"},   // "/shop" does not match "/shopping"
      {"https://api.example.com/", "b=2"},           // only the domain cookie reaches subdomains
      {"https://example.com/shop", "b=2"},  // the host-only cookies belong to www.example.com
      {"https://notexample.com/", ""},
      {"https://other.org/a", "o=9"},
  };
  for (const auto& c : cases) EXPECT_EQ(names(c.url), c.expected) << c.url;
}

TEST_F(NSHTTPCookieStorageTest, ReplacesRemovesAndExpires) {
  set("http://h.test/", "a=1, b=2");
  set("http://h.test/", "a=3");  // same name, domain and path: replaced in place
  EXPECT_EQ(names("http://h.test/"), "a=3,b=2");
  set("http://h.test/", "gone=1; Max-Age=10");
  set("http://h.test/", "old=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT");  // already expired
  EXPECT_EQ(names("http://h.test/"), "a=3,b=2,gone=1");
  // Eleven seconds pass the Max-Age of 10, so "gone" disappears while the session cookies a and b
  // stay.
  Clock::advance(11);
  EXPECT_EQ(names("http://h.test/"), "a=3,b=2");
  set("http://h.test/", "keep=1; Max-Age=1000");
  storage().removeSessionCookies();
  EXPECT_EQ(names("http://h.test/"), "keep=1");
  set("http://evil.test/", "x=1; Domain=h.test");  // a host may not set cookies for another
  EXPECT_EQ(names("http://h.test/"), "keep=1");
}

TEST_F(NSHTTPCookieStorageTest, PersistentCookiesSurviveANewSandboxLoad) {
  set("http://h.test/", "p=1; Max-Age=1000, s=2");
  TempDir other;
  NSSandbox::setHome(other.path());
  // This lookup is a needed step as well as a check: it makes the store load the other sandbox and
  // forget its list. Without it the path would look unchanged on return, and s would still be in
  // memory.
  EXPECT_EQ(names("http://h.test/"), "");
  NSSandbox::setHome(sandbox_.path());
  EXPECT_EQ(names("http://h.test/"), "p=1");  // the session cookie ended with the session
}
}  // namespace
