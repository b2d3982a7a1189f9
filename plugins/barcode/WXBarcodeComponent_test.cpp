// The native-page barcode component on an engine instance: waiting behind its background
// until started, "marked" only while a page listens, restyled from an update alone.
#include "plugins/barcode/WXBarcodeComponent.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeTestImages.h"
#include "platform/device/SimulatedCameras.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/media/AudioServices.h"
#include "platform/pageengine/NativePageEngine.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/PluginEngineFixture.h"
#include "platform/ui/UIView.h"
#include "plugins/barcode/BarcodeCapture.h"
#include "plugins/barcode/BarcodeReading.h"
#include "plugins/barcode/ZPBarcodeOverlayView.h"
#include "plugins/barcode/ZPWXBarcodeScanView.h"

using json = nlohmann::json;

namespace {
// Runs a page instance on a started engine with a simulated back camera. Events sent to the page's
// script are collected as the event name, a space and the JSON payload.
class WXBarcodeComponentTest : public PluginEngineFixture {
 protected:
  void SetUp() override {
    PluginEngineFixture::SetUp();
    // The classes are registered before the engine starts and the page is created, so that the
    // type "barcode" can be resolved.
    registerBarcodeReading(ClassTable::shared());
    registerWXBarcode(ClassTable::shared());
    AudioServicesTEST_reset();
    std::ofstream(bundle.file("app.json")) << R"({"id": "WXBarcodeTest", "name": "WX Barcode Test"})";
    std::ofstream(bundle.file("features.json")) << "{}";
    startEngine(bundle.path());
    page = NativePageEngine::shared().createInstance();
    root = std::make_shared<UIView>(CGRect{{0, 0}, {390, 844}});
    page->setRootView(root);
    page->setScriptSink([this](const std::string& name, const json& args) {
      if (name == "__event") events.push_back(args[1].get<std::string>() + " " + args[2].dump());
    });
  }
  void TearDown() override {
    // The page is released first, before the page engine, the fixture and the cameras it depends
    // on are reset.
    page.reset();
    NativePageEngine::shared().TEST_reset();
    PluginEngineFixture::TearDown();
    SimulatedCameras::current().reset();
    AudioServicesTEST_reset();
  }
  // Delivers one camera frame holding a code with this text, then drains the pending work so that
  // any event has arrived on return.
  void show(const std::string& text) {
    CameraPicture frame;
    frame.encoded = BarcodeTestImages::cameraFrame(text)->pngData();
    SimulatedCameras::current().queue(CameraPosition::Back, std::move(frame));
    SimulatedCameras::current().step(CameraPosition::Back);
    runUntilIdle();
  }
  json request(json r) {
    auto answer = page->handleScriptRequest(r);
    runUntilIdle();
    return answer;
  }
  // Looks the component up afresh on each call. It expects one created under the ref "s", as the
  // cast result is used unchecked.
  std::shared_ptr<ZPWXBarcodeScanView> view() {
    return std::dynamic_pointer_cast<WXBarcodeComponent>(page->component("s"))->barcodeView();
  }
  TempDir bundle;
  std::shared_ptr<NativePageInstance> page;
  std::shared_ptr<UIView> root;
  std::vector<std::string> events;
};

TEST_F(WXBarcodeComponentTest, AWaitingViewShowsItsBackgroundUntilStarted) {
  request({{"op", "create"}, {"ref", "s"}, {"type", "barcode"},
           {"attributes", {{"autostart", false}, {"background", "#ff0000"}}}, {"styles", {{"width", 750}, {"height", 750}}}});
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->backgroundColor(), UIColor::colorWithCSS("#ff0000"));
  // This update carries no autostart, so the view's own setting must keep it in the waiting state.
  request({{"op", "updateAttributes"}, {"ref", "s"}, {"attributes", {{"background", "#0000ff"}}}});
  EXPECT_EQ(view()->pbackGroundColor(), UIColor::colorWithCSS("#0000ff"));  // the colour it waits behind
  EXPECT_TRUE(view()->capture()->layer()->isHidden());
  EXPECT_TRUE(view()->capture()->hardStop());
  // Listening begins before the first frame, so the empty list below proves that the waiting view
  // read nothing, not that nobody was listening.
  request({{"op", "addEvent"}, {"ref", "s"}, {"event", "marked"}});
  show("before start");
  EXPECT_TRUE(events.empty());
  // With the sound set to "none", vibration is the only feedback left for the last check to count.
  request({{"op", "callComponent"}, {"ref", "s"}, {"method", "start"}, {"args", {{{"sound", "none"}}}}});
  EXPECT_FALSE(view()->capture()->layer()->isHidden());
  EXPECT_FALSE(view()->backgroundColor());
  show("after start");
  ASSERT_EQ(events.size(), 1u);
  // "marked " is 7 characters long, so the JSON payload begins at index 7.
  EXPECT_EQ(json::parse(events[0].substr(7)),
            json({{"detail", {{"type", "success"}, {"code", 0}, {"message", "after start"}, {"file", nullptr}, {"charSet", "UTF-8"}}}}));
  // Not listening: a read still stops and vibrates, but nothing is fired.
  request({{"op", "removeEvent"}, {"ref", "s"}, {"event", "marked"}});
  // No cancel is needed in between, because the previous read has already cleared the scanning
  // flag.
  request({{"op", "callComponent"}, {"ref", "s"}, {"method", "start"}, {"args", {{{"sound", "none"}}}}});
  show("unheard");
  EXPECT_EQ(events.size(), 1u);
  // Two entries for three frames: the reads after each start vibrate, heard or not, and the frame
  // shown before the first start leaves no trace.
  EXPECT_EQ(AudioServicesTEST_played(), (std::vector<std::string>{"vibrate", "vibrate"}));
}

TEST_F(WXBarcodeComponentTest, AnUpdateRestylesTheOverlayFromTheUpdateAlone) {
  request({{"op", "create"}, {"ref", "s"}, {"type", "barcode"},
           {"attributes", {{"autostart", true}, {"frameColor", "#00ff00"}, {"scanbarColor", "#0000ff"}}}});
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->overlayView()->style().scanbarColor, UIColor::colorWithCSS("#0000ff"));
  // Only frameColor is sent, so a blue scan line surviving this update would mean the styles had
  // been merged.
  request({{"op", "updateAttributes"}, {"ref", "s"}, {"attributes", {{"frameColor", "#ffffff"}}}});
  EXPECT_EQ(view()->overlayView()->style().frameColor, UIColor::colorWithCSS("#ffffff"));
  EXPECT_FALSE(view()->overlayView()->style().scanbarColor);  // back to the default red line
}
}  // namespace
