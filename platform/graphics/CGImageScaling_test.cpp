#include "platform/graphics/CGImageScaling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(CGImageScaling, ScaledGivesExactlyTheSizeEitherWay) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 40 * 30; ++i) pixels.insert(pixels.end(), {200, 40, 10, 255});
  auto image = CGImage::withPixels(40, 30, pixels);
  const std::pair<int, int> sizes[] = {{13, 7}, {80, 60}, {40, 30}, {1, 1}, {99, 3}};
  for (auto [w, h] : sizes) {
    auto out = CGImageCreateScaled(*image, w, h);
    ASSERT_TRUE(out) << w << "x" << h;
    EXPECT_EQ(out->width(), w);
    EXPECT_EQ(out->height(), h);
    EXPECT_EQ(out->pixelAt(w / 2, h / 2), (std::array<uint8_t, 4>{200, 40, 10, 255})) << w << "x" << h;
  }
  EXPECT_FALSE(CGImageCreateScaled(*image, 0, 10));
}

TEST(CGImageScaling, ScaledKeepsClearPixelsFromBleeding) {
  // Left half opaque green, right half clear red: no red may show in the green half.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) pixels.insert(pixels.end(), x < 8 ? std::initializer_list<uint8_t>{0, 255, 0, 255}
                                                                  : std::initializer_list<uint8_t>{255, 0, 0, 0});
  auto out = CGImageCreateScaled(*CGImage::withPixels(16, 8, pixels), 8, 4);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixelAt(3, 2)[0], 0);  // at the edge: part clear, never red
  EXPECT_EQ(out->pixelAt(0, 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(out->pixelAt(7, 2)[3], 0);
}

TEST(CGImageScaling, ScalesOnManyThreadsAtOnce) {
  // The resampler's vector programs are made and let go on every call: concurrent calls must
  // not trip over each other.
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 64 * 48; ++i) pixels.insert(pixels.end(), {uint8_t(i), 90, uint8_t(i / 7), 255});
  const auto image = CGImage::withPixels(64, 48, pixels);
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        const int w = 5 + (t * 7 + i) % 40, h = 3 + (t + i * 3) % 30;
        const auto out = CGImageCreateScaled(*image, w, h);
        if (!out || out->width() != w || out->height() != h) ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}
