// The main of every test binary. Each test process keeps the app's files in a sandbox of its
// own, made fresh at start and removed at the end: tests that ran at the same time in other
// processes, or earlier runs, leave nothing a test could depend on (first-time tips, stored
// settings, caches).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/NSSandbox.h"
#include "platform/testing/TempDir.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  TempDir sandbox;
  NSSandbox::setHome(sandbox.path());
  return RUN_ALL_TESTS();
}
