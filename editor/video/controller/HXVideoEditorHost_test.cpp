// The video editor through the app binary: opened by the harness line, driven by taps and the
// clock, its files read back with the media libraries.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/testing/HostRunner.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
