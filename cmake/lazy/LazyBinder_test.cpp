#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
#include <libavutil/version.h>
}

namespace {
bool utilitiesLoaded() {
  const std::string soname = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
  void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Each first call goes through the binder, which must hand the function every argument as
// the caller passed it: integer and vector registers, the variadic vector count, the stack.
TEST(LazyBinderTest, FirstCallsLoadTheLibraryAndKeepEveryArgument) {
  Dl_info where{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&av_d2q), &where), 0);
  EXPECT_EQ(std::string(where.dli_fname).find("libavutil"), std::string::npos) << "linked at start-up";
  EXPECT_FALSE(utilitiesLoaded());

  char text[64] = "";
  av_strlcatf(text, sizeof text, "%d %.2f %s %.1f", 7, 1.25, "x", -3.5);
  EXPECT_STREQ(text, "7 1.25 x -3.5");
  EXPECT_TRUE(utilitiesLoaded());

  const AVRational ratio = av_d2q(0.75, 100);
  EXPECT_EQ(ratio.num, 3);
  EXPECT_EQ(ratio.den, 4);

  // The seventh argument, the alignment, is passed on the stack.
  uint8_t buffer[1024];
  uint8_t* planes[2] = {};
  int lineSize = 0;
  EXPECT_EQ(av_samples_fill_arrays(planes, &lineSize, buffer, 2, 100, AV_SAMPLE_FMT_S16P, 64), 512);
  EXPECT_EQ(lineSize, 256);
  EXPECT_EQ(planes[1], buffer + 256);

  // Bound now: the same answers without the binder.
  EXPECT_EQ(av_d2q(0.75, 100).den, 4);
  text[0] = '\0';
  av_strlcatf(text, sizeof text, "%.1f", 2.5);
  EXPECT_STREQ(text, "2.5");
}

TEST(LazyBinderTest, ThreadsBindingOneFunctionAtOnceAllReachIt) {
  std::atomic<bool> go{false};
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  for (int64_t i = 1; i <= 8; ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      if (av_gcd(12 * i, 18 * i) == 6 * i) ++right;
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(right.load(), 8);
}
}  // namespace
