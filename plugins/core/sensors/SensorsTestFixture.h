#pragma once
// Sensor plugin tests: a running engine on a bundle with the two sensor features, a fresh
// phone, page calls from any page and the answers each callback received. Main thread.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/base/QLRPluginResult.h"
#include "platform/device/Accelerometer.h"
#include "platform/device/ProximitySensor.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"
#include "plugins/core/sensors/ZPAccelerometer.h"
#include "plugins/core/sensors/ZPProximity.h"

class SensorsTestFixture : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    Accelerometer::current().reset();
    ProximitySensor::current().reset();
    registerZPAccelerometer(ClassTable::shared());
    registerZPProximity(ClassTable::shared());
    std::ofstream(bundle_.file("app.json")) << R"({"id": "SensorTest", "name": "Sensor Test"})";
    std::ofstream(bundle_.file("features.json"))
        << R"({"Accelerometer": "ZPAccelerometer", "Proximity": "ZPProximity"})";
    startEngine(bundle_.path());
  }
  void TearDown() override {
    PluginEngineFixture::TearDown();
    Accelerometer::current().reset();
    ProximitySensor::current().reset();
  }

  size_t answerCount() {
    runUntilIdle();
    return answers().size();
  }

  TempDir bundle_;
};
