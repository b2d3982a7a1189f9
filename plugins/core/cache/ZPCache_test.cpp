// The cache feature through the app: what clear leaves behind, what calculate measures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

namespace fs = std::filesystem;

namespace {
// Builds one request line. args is pasted in as raw JSON, so it must already be a valid array
// text. The sync flag is added only when asked for, and such a call is answered by a "sync" line
// instead of a "callback" line.
std::string call(const char* feature, const char* action, const char* args, bool sync = false) {
  return std::string(R"({"page": "p", "feature": ")") + feature + R"(", "action": ")" + action + R"(", "args": )" + args +
         (sync ? R"(, "sync": true})" : "}");
}

// Seeds one cookie and one nested file, clears, then checks that both are gone and that the caches
// folder itself is still there.
TEST(ZPCacheTest, ClearEmptiesCachesAndCookies) {
  TempDir sandbox;
  const std::string caches = sandbox.file("Library/Caches");
  // Two folder levels, so that a clear which removed only top-level files would leave something
  // behind.
  fs::create_directories(caches + "/deep/er");
  std::ofstream(caches + "/deep/er/file.bin") << std::string(1000, 'x');
  auto run = runHost(sandbox.path(), {
                                         call("Navigator", "setCookie", R"(["http://a.test/", "a=1"])"),
                                         call("Cache", "clear", R"(["c1"])"),
                                         call("Navigator", "getCookie", R"(["http://a.test/"])", true),
                                         call("Cache", "clear", "[]"),  // no callback id: nothing happens
                                         call("Cache", "calculate", R"(["c2"])"),
                                     });
  // Five calls give three lines: setCookie answers nothing, and neither does the clear without a
  // callback id. The cookie reads as "null" because the clear before it emptied the store, and
  // calculate measures 0 rather than the 1000 bytes written above.
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           R"({"page":"p","callback":"c1","status":1,"message":"sucess","keepCallback":false})",
                           R"({"page":"p","sync":"null"})",
                           R"({"page":"p","callback":"c2","status":1,"message":0,"keepCallback":false})",
                       }));
  // Checked before is_empty, which would throw for a folder that is missing.
  EXPECT_TRUE(fs::is_directory(caches));
  EXPECT_TRUE(fs::is_empty(caches));
}

// Measures two files at different depths, which shows that the walk goes into subfolders and that
// the sum keeps more than 32 bits.
TEST(ZPCacheTest, CalculateAnswersTheFullSizeOfLargeCaches) {
  TempDir sandbox;
  const std::string caches = sandbox.file("Library/Caches");
  fs::create_directories(caches + "/a");
  // Five bytes beside the big file: the expected answer is 5368709120 + 5 = 5368709125, so losing
  // either file shows in the number.
  std::ofstream(caches + "/small") << "12345";
  // A sparse file: 5 GiB of size without the disk space; 32 bits would wrap it to 1 GiB.
  { std::ofstream(caches + "/a/big"); }
  fs::resize_file(caches + "/a/big", 5ull << 30);
  auto run = runHost(sandbox.path(), {call("Cache", "calculate", R"(["c1"])"), call("Cache", "calculate", "[]")});
  // One line for two calls, since the calculate with an empty array has no callback id and stays
  // silent.
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           R"({"page":"p","callback":"c1","status":1,"message":5368709125,"keepCallback":false})"}));
}

// Follows two cookies through their life: a=1 has no lifetime and so belongs to the session, while
// b=2 carries Max-Age and outlasts it.
TEST(ZPCacheTest, CookiesThroughTheHost) {
  TempDir sandbox;
  // The order matters, as each getCookie reads what the calls before it left in the one cookie
  // store of this run.
  auto run = runHost(sandbox.path(), {
                                         call("Navigator", "setCookie", R"(["https://shop.test/a", "a=1"])"),
                                         call("Navigator", "setCookie", R"(["https://shop.test/a", "b=2; Max-Age=100"])"),
                                         call("Navigator", "getCookie", R"(["https://shop.test/a"])", true),
                                         call("Navigator", "getCookie", R"(["https://other.test/a"])", true),
                                         call("Navigator", "removeSessionCookie", "[]"),
                                         call("Navigator", "getCookie", R"(["https://shop.test/a"])", true),
                                         call("Navigator", "removeCookie", R"(["https://shop.test/a"])"),
                                         call("Navigator", "getCookie", R"(["https://shop.test/a"])", true),
                                         call("Navigator", "getCookie", R"([42])", true),
                                     });
  // Only the five synchronous reads print a line. In order they show both cookies, none for
  // another host, b=2 alone once the session cookies are removed, none after removeCookie, and
  // "null" for an argument that is a number instead of an address.
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           R"({"page":"p","sync":"a=1; b=2"})",
                           R"({"page":"p","sync":"null"})",
                           R"({"page":"p","sync":"b=2"})",
                           R"({"page":"p","sync":"null"})",
                           R"({"page":"p","sync":"null"})",
                       }));
}
}  // namespace
