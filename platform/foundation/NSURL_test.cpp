/*
 * Parses one URL holding every part and checks that scheme and host come out in lower case while
 * the path stays as written, then tries malformed texts.
 */
#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

namespace {
TEST(NSURLTest, ParsesTheParts) {
  auto url = NSURL::URLWithString("HTTPS://User@Example.COM:8443/a/b.html?x=1&y=2#top");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->host, "example.com");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/a/b.html");
  EXPECT_EQ(url->query, "x=1&y=2");
  EXPECT_EQ(url->fragment, "top");
  EXPECT_EQ(NSURL::URLWithString("http://h")->path, "/");
  EXPECT_TRUE(NSURL::URLWithString("file:///tmp/x")->isFileURL());
  // Among these are a missing host, a port that is not a number and a scheme that starts with a
  // digit.
  for (const char* bad : {"", "no scheme", "http://", "://x", "http://h:port/", "1http://h"})
    EXPECT_FALSE(NSURL::URLWithString(bad)) << bad;
}

}  // namespace
