/*
 * Drives a capture with simulated cameras and drawn pictures, on a main queue the tests run by
 * hand. A typical test sets a delegate, calls runUntilIdle() so that the session starts, then
 * shows pictures one by one and looks at what the recorder collected. running() changes as soon as
 * the capture is told to start or stop, whereas results and the camera-ready notice need the queue
 * to run.
 */
#include "plugins/barcode/BarcodeCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/barcode/BarcodeResult.h"
#include "platform/barcode/BarcodeTestImages.h"
#include "platform/device/SimulatedCameras.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"
#include "plugins/barcode/BarcodeCaptureDelegate.h"
#include "plugins/barcode/BarcodeReading.h"

namespace {
// Keeps results in order of arrival. onMainThread is and-ed with each result's thread, so a single
// delivery on another thread leaves it false for good.
class Recorder : public BarcodeCaptureDelegate {
 public:
  void captureResult(BarcodeCapture&, std::shared_ptr<BarcodeResult> result) override {
    onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    results.push_back(result);
  }
  std::optional<Done> captureCameraIsReady(BarcodeCapture&) override {
    ++cameraReady;
    return done;
  }
  std::thread::id mainThread = std::this_thread::get_id();
  bool onMainThread = true;
  int cameraReady = 0;
  std::vector<std::shared_ptr<BarcodeResult>> results;
};

// The capture is held by a shared_ptr because it uses shared_from_this(). It holds its delegate
// weakly, so the recorder member is what keeps that alive.
class BarcodeCaptureTest : public MainQueueFixture {
 protected:
  // The capture's constructor looks up its reader in the class table, so registration must come
  // before the first SetUp().
  static void SetUpTestSuite() { registerBarcodeReading(ClassTable::shared()); }
  void SetUp() override {
    MainQueueFixture::SetUp();
    capture = std::make_shared<BarcodeCapture>();
    capture->setRotation(90);  // the sensor's frames turned upright, as the scan view asks
  }
  void TearDown() override {
    // Released before the cameras are reset, so that its destructor detaches the input while the
    // simulated cameras are still set up.
    capture.reset();
    SimulatedCameras::current().reset();
    MainQueueFixture::TearDown();
  }

  // The camera sees the picture (the phone held upright); one frame reaches the capture.
  void show(const std::shared_ptr<CGImage>& picture) {
    // PNG keeps the drawn pixels exactly. After step() hands the frame over, runUntilIdle() lets
    // decoding and delivery finish, so a test can check results right after show().
    CameraPicture frame;
    frame.encoded = picture->pngData();
    SimulatedCameras::current().queue(CameraPosition::Back, std::move(frame));
    SimulatedCameras::current().step(CameraPosition::Back);
    runUntilIdle();
  }
  static std::shared_ptr<CGImage> blank(int w = 300, int h = 300) {
    // Every byte at 255 gives opaque white, with no code to find. The cast keeps the product from
    // overflowing an int.
    return CGImage::withPixels(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255));
  }

  std::shared_ptr<BarcodeCapture> capture;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};
}  // namespace

TEST_F(BarcodeCaptureTest, AReadStopsTheCaptureAndReachesTheDelegateOnTheMainQueue) {
  capture->setDelegate(recorder);  // a delegate starts the capture
  runUntilIdle();
  EXPECT_TRUE(capture->running());
  show(blank());
  show(blank());
  EXPECT_EQ(recorder->cameraReady, 1);
  EXPECT_TRUE(recorder->results.empty());
  EXPECT_TRUE(capture->running());

  show(BarcodeTestImages::draw(BarcodeFormat::QRCode, "first read"));
  ASSERT_EQ(recorder->results.size(), 1u);
  EXPECT_EQ(recorder->results[0]->text, "first read");
  EXPECT_FALSE(recorder->results[0]->rawBytes.empty());
  EXPECT_TRUE(recorder->onMainThread);
  EXPECT_FALSE(capture->running());

  // The read cleared running_, so this picture gives no result until start() is called again.
  show(BarcodeTestImages::draw(BarcodeFormat::QRCode, "not read: stopped"));
  EXPECT_EQ(recorder->results.size(), 1u);
  capture->start();
  runUntilIdle();
  show(BarcodeTestImages::draw(BarcodeFormat::QRCode, "second read"));
  ASSERT_EQ(recorder->results.size(), 2u);
  EXPECT_EQ(recorder->results[1]->text, "second read");
  EXPECT_EQ(recorder->cameraReady, 1);
}

TEST_F(BarcodeCaptureTest, WhatTheReaderMissesTheSystemQRDetectorReads) {
  BarcodeDecodeHints eanOnly;
  eanOnly.addPossibleFormat(BarcodeFormat::EAN13);
  capture->setHints(eanOnly);
  capture->setDelegate(recorder);
  runUntilIdle();
  show(BarcodeTestImages::draw(BarcodeFormat::QRCode, "detected"));
  ASSERT_EQ(recorder->results.size(), 1u);
  EXPECT_EQ(recorder->results[0]->text, "detected");
  EXPECT_EQ(recorder->results[0]->format, BarcodeFormat::QRCode);
  // The first test shows that the reader fills rawBytes; empty ones here mean the text came from
  // the detector, which isn't bound by the hints.
  EXPECT_TRUE(recorder->results[0]->rawBytes.empty());
  EXPECT_TRUE(recorder->results[0]->resultPoints.empty());
}

TEST_F(BarcodeCaptureTest, OneFilePerSaveRequest) {
  TempDir dir;
  const std::string path = dir.path() + "/barcode_frame.jpg";
  capture->setCaptureToFilename(path);
  capture->setDelegate(recorder);
  runUntilIdle();
  show(BarcodeTestImages::draw(BarcodeFormat::QRCode, "saved"));
  ASSERT_EQ(recorder->results.size(), 1u);
  ASSERT_TRUE(std::filesystem::exists(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);  // a JPEG, as its name says
  EXPECT_EQ(bytes[1], 0xD8);
  // The first read used up the request. The file is then removed so that a second write would be
  // noticed.
  EXPECT_FALSE(capture->captureToFilename());
  std::filesystem::remove(path);

  capture->start();
  runUntilIdle();
  show(BarcodeTestImages::draw(BarcodeFormat::QRCode, "not saved"));
  ASSERT_EQ(recorder->results.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BarcodeCaptureTest, HardStopKeepsItStoppedUntilADelegateIsSet) {
  capture->setDelegate(recorder);
  runUntilIdle();
  ASSERT_TRUE(capture->running());
  capture->hard_stop();
  EXPECT_FALSE(capture->running());
  // Both calls are refused although the delegate is still set.
  capture->start();
  capture->startStop();
  EXPECT_FALSE(capture->running());
  show(BarcodeTestImages::draw(BarcodeFormat::QRCode, "ignored"));
  EXPECT_TRUE(recorder->results.empty());
  // Setting even the same delegate lifts the hard stop and restarts the capture, with no turn of
  // the queue needed.
  capture->setDelegate(recorder);
  EXPECT_FALSE(capture->hardStop());
  EXPECT_TRUE(capture->running());
  // Without a delegate (and off screen) startStop stops it.
  capture->setDelegate(std::weak_ptr<BarcodeCaptureDelegate>());
  EXPECT_FALSE(capture->running());
}

TEST_F(BarcodeCaptureTest, ThePreviewGoingOnScreenStartsItAndSkippedOrdersAreIgnored) {
  auto layer = capture->layer();
  auto action = capture->actionForLayer(*layer, kCAOnOrderIn);
  ASSERT_TRUE(action);
  EXPECT_FALSE(capture->actionForLayer(*layer, "bounds"));
  // Arms one skip in each direction: the first order-in and the first order-out are swallowed, and
  // the second of each counts.
  capture->order_skip();
  action->runActionForKey(kCAOnOrderIn, *layer, nullptr);
  EXPECT_FALSE(capture->onScreen());
  action->runActionForKey(kCAOnOrderIn, *layer, nullptr);
  EXPECT_TRUE(capture->onScreen());
  EXPECT_TRUE(capture->running());
  action->runActionForKey(kCAOnOrderOut, *layer, nullptr);  // skipped
  EXPECT_TRUE(capture->running());
  action->runActionForKey(kCAOnOrderOut, *layer, nullptr);
  EXPECT_FALSE(capture->running());
}

TEST_F(BarcodeCaptureTest, TheScanRectangleCropsTheUprightFrame) {
  // The preview's points to the frame's pixels; the size follows the vertical factor.
  EXPECT_EQ(BarcodeCapture::cropRectForScanRect({{62, 208}, {250, 250}}, {375, 667}, {1080, 1920}),
            (CGRect{{179, 599}, {720, 720}}));
  // Here fx is 1080 / 320 = 3.375 and fy is 1920 / 480 = 4, so x is 118.125, rounded up to 119, y
  // is 460 and both sides are 1000.
  EXPECT_EQ(BarcodeCapture::cropRectForScanRect({{35, 115}, {250, 250}}, {320, 480}, {1080, 1920}),
            (CGRect{{119, 460}, {1000, 1000}}));
  EXPECT_EQ(BarcodeCapture::cropRectForScanRect({{10, 20}, {30, 40}}, {300, 300}, {300, 300}),
            (CGRect{{10, 20}, {30, 40}}));

  // A preview whose aspect differs from the frame's asks for more than the frame: cut to it.
  capture->layer()->setFrame({{0, 0}, {320, 480}});
  capture->setScanRect({{35, 115}, {250, 250}});
  capture->setDelegate(recorder);
  runUntilIdle();
  show(blank(1080, 1920));
  auto cropped = capture->lastScannedImage();
  ASSERT_TRUE(cropped);
  // The crop starts at 119 and ends at the frame's edge, 1080, which leaves 961 of the 1000 asked
  // for.
  EXPECT_EQ(cropped->width(), 961);
  EXPECT_EQ(cropped->height(), 1000);
  EXPECT_TRUE(capture->running());
}

TEST_F(BarcodeCaptureTest, TorchCameraChoiceAndVideoOrientation) {
  EXPECT_TRUE(capture->hasBack());
  EXPECT_TRUE(capture->hasFront());
  EXPECT_TRUE(capture->hasTorch());
  // Makes the camera input, without which setTorch() has no camera to act on.
  capture->session();
  capture->setTorch(true);
  EXPECT_TRUE(capture->torch());
  EXPECT_EQ(capture->device()->torchMode(), AVCaptureTorchMode::On);
  capture->setTorch(false);
  capture->setCamera(capture->front());
  EXPECT_EQ(capture->device()->position(), AVCaptureDevicePosition::Front);
  EXPECT_FALSE(capture->hasTorch());
  capture->setTorch(true);  // unsupported: nothing changes, not even the stored value
  EXPECT_FALSE(capture->torch());
  capture->setVideoOrientation(4);
  EXPECT_EQ(capture->layer()->connection()->videoOrientation(), AVCaptureVideoOrientation::LandscapeLeft);
  capture->setMirror(true);
  // The layer already exists from the orientation call, so the flip reaches it and a goes from 1
  // to -1.
  EXPECT_EQ(capture->layer()->affineTransform().a, -1);
}
