/*
 * Covers both ends of the limits: how settings merge with the defaults, and how the data length
 * bound stops mutable data from growing. The second part installs its own limits through a scope
 * object and then works right at the bound.
 */
#include "platform/foundation/ResourceLimits.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/runtime/NSData.h"
#include "platform/runtime/NSException.h"
#include "platform/testing/LimitsScope.h"

using nlohmann::json;

TEST(ResourceLimits, SettingsReplaceOnlyThePositiveNumbersTheyGive) {
  const ResourceLimits defaults;
  struct Case {
    json settings;
    int64_t unzipBytes;
    double xhrRequestSeconds;
  };
  // The rows are no object at all, an array, two valid numbers, zero and negative numbers, and
  // values of the wrong type.
  const Case cases[] = {
      {nullptr, defaults.unzipBytes, defaults.xhrRequestSeconds},
      {json::array(), defaults.unzipBytes, defaults.xhrRequestSeconds},
      {{{"unzipBytes", 5}, {"xhrRequestSeconds", 1.5}}, 5, 1.5},
      {{{"unzipBytes", 0}, {"xhrRequestSeconds", -1}}, defaults.unzipBytes, defaults.xhrRequestSeconds},
      {{{"unzipBytes", "5"}, {"xhrRequestSeconds", true}}, defaults.unzipBytes, defaults.xhrRequestSeconds},
  };
  for (const auto& c : cases) {
    const auto limits = ResourceLimits::fromJSON(c.settings);
    EXPECT_EQ(limits.unzipBytes, c.unzipBytes) << c.settings.dump();
    EXPECT_EQ(limits.xhrRequestSeconds, c.xhrRequestSeconds) << c.settings.dump();
    // No row names this field, so it must keep its default even when its neighbours change.
    EXPECT_EQ(limits.picturePixels, defaults.picturePixels) << c.settings.dump();
  }
}

TEST(ResourceLimits, DataLongerThanTheLimitIsRefusedAndNothingIsAllocated) {
  ResourceLimits limits;
  limits.dataLength = 1000;
  LimitsScope scope(limits);
  NSConcreteMutableData data;
  // The bound itself is still allowed; only a greater length throws.
  data.setLength(1000);
  EXPECT_THROW(data.setLength(4000000000), NSException);
  EXPECT_EQ(data.length(), 1000u);
  auto self = std::make_shared<NSConcreteMutableData>();
  self->setLength(400);
  self->appendData(self);  // appending data to itself doubles it
  EXPECT_EQ(self->length(), 800u);
  // Doubling again would need 1600 bytes, above the 1000 allowed, and the length must stay at 800
  // after the throw.
  EXPECT_THROW(self->appendData(self), NSException);
  EXPECT_EQ(self->length(), 800u);
}
