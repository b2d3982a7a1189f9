/*
 * Drives the editing view through real video files written for each test and checks what it shows,
 * keeps as edit state and renders. A test puts a video in, lets the main queue run until the
 * player is ready, then acts through the view's own methods or its trimmer callbacks. Exports are
 * judged by probing or decoding the written file, not only by the values handed to the completion.
 * The order matters: until the queue has run, the range's end is still 0, and some tests act in
 * that gap on purpose.
 */
#include "editor/video/HXVideoEditingView.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "editor/video/HXAudioItem.h"
#include "editor/video/HXFilterVideoExportSession.h"
#include "editor/video/HXVideoClippingView.h"
#include "editor/video/HXVideoEdit.h"
#include "editor/video/HXVideoPlayer.h"
#include "editor/video/HXVideoTrimmerView.h"
#include "platform/device/Device.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/graphics/CGImage.h"
#include "platform/media/AVMutableComposition.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVURLAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TempDir.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIKitFixture.h"

namespace fs = std::filesystem;

namespace {
// A video of no kind the export can name: the tracks of a file under no URL.
class NamelessAsset : public AVAsset {
 public:
  // Duration and tracks come from the wrapped file, so the asset plays and renders as usual; only
  // a URL to take a name from is lacking.
  explicit NamelessAsset(std::shared_ptr<AVAsset> file) : file_(std::move(file)) {}
  CMTime duration() const override { return file_->duration(); }
  std::vector<AVAssetTrack> tracks() const override { return file_->tracks(); }
  bool isPlayable() const override { return true; }

 private:
  std::shared_ptr<AVAsset> file_;
};

// The count lets a test tell a completion that never came from one that came without an error, as
// both leave the error empty.
struct Exported {
  int calls = 0;
  std::string url;
  std::optional<NSError> error;
};

class HXVideoEditingViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    // The home moves into the test's own folder before the view is made and before the temporary
    // folder is asked for, so that exports stay apart from the machine's real files.
    NSSandbox::setHome(dir.file("sandbox"));
    editing = HXVideoEditingView::initWithFrame(window()->bounds());
    window()->addSubview(editing);
  }

  std::shared_ptr<AVURLAsset> video(const std::string& name, int seconds, int width = 128, int height = 72) {
    VideoFixture fixture;
    // At 5 frames a second the frame count gives the length: 4 seconds are 20 frames.
    fixture.width = width, fixture.height = height, fixture.fps = 5, fixture.frames = seconds * 5;
    EXPECT_TRUE(MediaFixtures::writeVideo(dir.file(name), fixture));
    auto asset = AVURLAsset::URLAssetWithURL("file://" + dir.file(name));
    // The asset is loaded here, so a broken fixture fails at this line and not later as an odd
    // duration or an empty track list.
    EXPECT_FALSE(asset->loadSynchronously());
    return asset;
  }
  // The video set and ready to play.
  void load(const std::shared_ptr<AVAsset>& asset) {
    editing->setVideoAsset(asset, nullptr);
    // The player prepares in a block on the main queue; without this run the view would not yet
    // know the duration.
    runUntilIdle();
  }
  // The completion writes into a local by reference, so it has to arrive while the queue runs
  // below, before this method returns.
  Exported exportNow() {
    Exported out;
    editing->exportAsynchronouslyWithTrimVideo([&out](const std::string& url, const std::optional<NSError>& error) {
      ++out.calls;
      out.url = url;
      out.error = error;
    });
    runUntilIdle();
    return out;
  }
  std::string folder() const { return NSTemporaryDirectory() + HXVideoEditingViewExportFolderName; }
  // Directory order is unspecified, hence the sort. The iterator throws when the folder does not
  // exist, so call this only after something has created it.
  std::vector<std::string> exportedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::shared_ptr<HXVideoClippingView> clipping() const { return editing->clippingView(); }
  std::shared_ptr<HXVideoTrimmerView> trimmer() const { return editing->trimmerView(); }
  // Drags the trimmer's range to [location, location + length] points, as its handles report.
  void trim(size_t location, size_t length) {
    // All three phases get the same range, as in a drag that ends where it was last reported.
    // Points count along the trimmer's width, which stands for the whole video: 29 of 290 points
    // is a tenth of the duration.
    editing->hx_videoTrimmerViewDidBeginResizing(*trimmer(), {location, length});
    editing->hx_videoTrimmerViewDidResizing(*trimmer(), {location, length});
    editing->hx_videoTrimmerViewDidEndResizing(*trimmer(), {location, length});
  }

  TempDir dir;
  std::shared_ptr<HXVideoEditingView> editing;
};
}  // namespace

TEST_F(HXVideoEditingViewTest, TheSurfaceFitsTheVideoAndLaysTheTrimmerOverTheToolBar) {
  load(video("wide.mp4", 4, 1280, 720));
  // The window is 390 by 844. Fitting 1280 by 720 to the width gives 390 * 720 / 1280 = 219.375,
  // kept as 219, and centring leaves (844 - 219) / 2 = 312.5 above it, kept as 312.
  EXPECT_EQ(clipping()->frame(), (CGRect{0, 312, 390, 219}));
  EXPECT_EQ(clipping()->zoomingView()->bounds().size, (CGSize{390, 219}));
  EXPECT_EQ(clipping()->drawView()->frame().size, (CGSize{390, 219}));
  EXPECT_TRUE(trimmer()->isHidden());
  editing->layoutIfNeeded();
  // The top comes to 676 and the width to 390 - 2 * 50 = 290, the number of points the trimming
  // tests reckon with. The 80 is the trimmer's own height and the 44 the default tool bar height.
  EXPECT_EQ(trimmer()->frame(), (CGRect{50, 844 - 80 - 44 - 34 - 10, 290, 80}));
  EXPECT_EQ(hx_drawLineWidth(*clipping()), 5) << "the editing view's drawing goes to the clipping view";
  EXPECT_EQ(clipping()->endTime(), 4) << "the end becomes the duration when the video is ready";
  EXPECT_TRUE(clipping()->isPlaying());
}

TEST_F(HXVideoEditingViewTest, ClipModeSavesTheRangeWithOKAndRestoresItWithCancel) {
  load(video("v.mp4", 10));
  editing->setIsClipping(true, true);
  // Runs the animation to its end; the trimmer's alpha and its video are settled only then.
  advance(0.3);
  EXPECT_TRUE(editing->isClipping());
  EXPECT_FALSE(trimmer()->isHidden());
  EXPECT_EQ(trimmer()->alpha(), 1);
  EXPECT_TRUE(trimmer()->asset()) << "the trimmer gets the video after the fade";
  const CGRect inside = editing->refer_clippingRect();
  EXPECT_TRUE(CGRectContainsRect(inside, clipping()->frame()));
  const double width = trimmer()->frame().size.width;  // 290
  // 58 and 87 points of 290 on a 10 second video: the start is 58 / 290 * 10 = 2 s and the end (58
  // + 87) / 290 * 10 = 5 s. One point is about 0.034 s, so the tolerance of 0.05 covers a point
  // lost to whole numbers.
  trim(size_t(width * 0.2), size_t(width * 0.3));
  EXPECT_NEAR(clipping()->startTime(), 2, 0.05);
  EXPECT_NEAR(clipping()->endTime(), 5, 0.05);
  editing->setIsClipping(false, true);  // OK
  advance(0.3);
  EXPECT_TRUE(trimmer()->isHidden());
  EXPECT_NEAR(clipping()->frame().size.width, 390, 1e-6) << "back to the whole width";
  EXPECT_NEAR(clipping()->startTime(), 2, 0.05);

  // A second round of trimming starts from the confirmed 2 to 5 s, which is therefore the range
  // that cancelling must bring back. The drag to 261 points moves the end to 9 s first, so that
  // there is something to undo.
  editing->setIsClipping(true, false);
  trim(0, size_t(width * 0.9));
  EXPECT_NEAR(clipping()->endTime(), 9, 0.05);
  editing->cancelClipping(false);
  EXPECT_FALSE(editing->isClipping());
  EXPECT_NEAR(clipping()->startTime(), 2, 0.05) << "cancel gives back the range set before trimming";
  EXPECT_NEAR(clipping()->endTime(), 5, 0.05);
  // The saved copy has to agree with the live range after a cancel, or the next cancel would
  // restore something else.
  EXPECT_NEAR(clipping()->old_endTime(), 5, 0.05);
}

TEST_F(HXVideoEditingViewTest, PlaybackLoopsInsideARestoredRange) {
  HXVideoEditingViewPhotoEditData data;
  data.HXVideoEditingViewData_clipping = HXVideoClippingViewPhotoEditData{};
  data.HXVideoEditingViewData_clipping->HXVideoCLippingViewData = HXVideoClippingViewRangeData{2, 4, 1};
  editing->setVideoAsset(video("v.mp4", 10), nullptr);
  // The state goes in before the queue has run, so the range is already there when the player
  // reports ready. That report sets the end to the duration only where no end was restored.
  editing->setPhotoEditData(data);
  runUntilIdle();
  auto player = clipping()->videoPlayer()->player();
  // The lowest value starts beyond the 10 second video, so the first sample is sure to replace it.
  double lowest = 100, highest = 0;
  // 80 steps of 0.1 s are 8 seconds of playback, enough to pass through the 2 second range several
  // times.
  for (int i = 0; i < 80; ++i) {
    advance(0.1);
    lowest = std::min(lowest, player->currentTime());
    highest = std::max(highest, player->currentTime());
  }
  EXPECT_GE(lowest, 2 - 1e-6);
  // The end is noticed at a periodic tick and not at the exact moment, so a sample may lie a
  // little past 4.
  EXPECT_LE(highest, 4.2) << "a tick past the end starts the range again";
  EXPECT_EQ(clipping()->endTime(), 4) << "a restored end is kept when the video becomes ready";
  EXPECT_EQ(clipping()->old_startTime(), 2);
}

TEST_F(HXVideoEditingViewTest, AMaximumCutsTheRangeWhenTheVideoIsReady) {
  // The limit is set before the video, because the range is cut at the moment the player reports
  // the duration.
  editing->setMaxClippingDuration(10);
  load(video("long.mp4", 30));
  EXPECT_EQ(clipping()->startTime(), 0);
  EXPECT_EQ(clipping()->endTime(), 10);
  // The handles' limits are the same share of the width as the seconds are of the duration: 10 of
  // 30 seconds is a third of 290 points, and the default minimum of 1 second is a thirtieth.
  EXPECT_NEAR(trimmer()->controlMaxWidth(), 290.0 / 3, 1e-6);
  EXPECT_NEAR(trimmer()->controlMinWidth(), 290.0 / 30, 1e-6);
}

TEST_F(HXVideoEditingViewTest, TheEditStateNamesOnlyWhatChanged) {
  load(video("v.mp4", 4));
  EXPECT_FALSE(editing->photoEditData()) << "no edit, no state";

  auto own = HXAudioItem::defaultAudioItem();
  own->setIsEnable(false);
  editing->setAudioUrls({own});
  EXPECT_TRUE(clipping()->muteOriginal());
  auto muted = editing->photoEditData();
  ASSERT_TRUE(muted);
  // Muting changes the audio list alone, so the clipping part stays absent and is not stored as an
  // empty record.
  EXPECT_FALSE(muted->HXVideoEditingViewData_clipping);
  ASSERT_TRUE(muted->HXVideoEditingViewData);
  const auto& list = muted->HXVideoEditingViewData->HXVideoEditingViewData_audioUrlList;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].HXVideoEditingViewData_audioOriginal);
  EXPECT_FALSE(list[0].HXVideoEditingViewData_audioEnable);

  auto song = std::make_shared<HXAudioItem>();
  song->setTitle("song"), song->setUrl("file://" + dir.file("song.wav")), song->setIsEnable(true);
  // The file must exist before the list is set below, since the player opens each extra track
  // while it takes the list.
  ASSERT_TRUE(MediaFixtures::writeTone(dir.file("song.wav"), 2, 440));
  own->setIsEnable(true);
  editing->setAudioUrls({own, song});
  editing->setRate(2);
  // On 4 seconds over 290 points, 29 points are 0.4 s and 29 + 145 = 174 points are 2.4 s.
  trim(29, 145);
  runUntilIdle();
  EXPECT_FALSE(clipping()->muteOriginal());
  // The clipping view gets extra tracks only; the own-sound item reaches it as the mute flag.
  EXPECT_EQ(clipping()->audioUrls(), std::vector<std::string>{"file://" + dir.file("song.wav")});
  auto state = editing->photoEditData();
  ASSERT_TRUE(state && state->HXVideoEditingViewData_clipping);
  const auto& range = state->HXVideoEditingViewData_clipping->HXVideoCLippingViewData;
  ASSERT_TRUE(range);
  EXPECT_NEAR(range->HXVideoCLippingViewData_startTime, 0.4, 0.01);
  EXPECT_NEAR(range->HXVideoCLippingViewData_endTime, 2.4, 0.01);
  EXPECT_EQ(range->HXVideoCLippingViewData_rate, 2);

  // Into a fresh view: the same list, range and rate.
  auto again = HXVideoEditingView::initWithFrame(window()->bounds());
  window()->addSubview(again);
  // Another file of the same length, so the restored times fit and nothing can come from the first
  // view's asset.
  again->setVideoAsset(video("v2.mp4", 4), nullptr);
  again->setPhotoEditData(state);
  runUntilIdle();
  ASSERT_TRUE(again->audioUrls());
  ASSERT_EQ(again->audioUrls()->size(), 2u);
  EXPECT_TRUE(again->audioUrls()->at(0)->isOriginal());
  EXPECT_EQ(again->audioUrls()->at(1)->title(), "song");
  EXPECT_EQ(again->rate(), 2);
  EXPECT_NEAR(again->clippingView()->startTime(), 0.4, 0.01);
}

TEST_F(HXVideoEditingViewTest, TheBaseNameIsOneFileNameComponentOrAUUID) {
  const std::string uuid = "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$";
  struct Case {
    std::string url, expected;
  };
  // In the third case the escapes decode to x/../../escape.mov, and only what follows the last
  // slash may remain, or the name would lead out of the export folder. The name ".." may stay as
  // it is, because the export appends _Edit, the seconds and the extension to it.
  const Case cases[] = {
      {"file:///tmp/clips/holiday.mov", "holiday"},
      {"file:///tmp/clips/a.b.mp4", "a.b"},
      {"file:///tmp/clips/x%2F..%2F..%2Fescape.mov", "escape"},
      {"file:///tmp/clips/..", ".."},
      {"file:///", uuid},
      {"", uuid},
  };
  for (const auto& c : cases) {
    const auto name = HXVideoEditingView::exportBaseName(*AVURLAsset::URLAssetWithURL(c.url));
    // A UUID differs on each call, so its form is matched and not its value.
    if (c.expected == uuid) EXPECT_TRUE(std::regex_match(name, std::regex(uuid))) << c.url << " -> " << name;
    else EXPECT_EQ(name, c.expected) << c.url;
  }
  // The length of 12 is given explicitly because a string built from the bare literal would end at
  // the NUL, after "/tmp/a".
  EXPECT_TRUE(std::regex_match(HXVideoEditingView::exportBaseName(*AVURLAsset::URLAssetWithURL(std::string("/tmp/a\0b.mov", 12))),
                               std::regex(uuid)))
      << "a NUL in the name";
  // A composition has no URL of its own; its name comes from the file its first video segment was
  // inserted from.
  auto composition = AVMutableComposition::composition();
  auto file = video("from-composition.mp4", 1);
  composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 0)
      ->insertTimeRange({kCMTimeZero, file->duration()}, file->tracksWithMediaType(AVMediaTypeVideo).front(), kCMTimeZero);
  EXPECT_EQ(HXVideoEditingView::exportBaseName(*composition), "from-composition");
  EXPECT_TRUE(std::regex_match(HXVideoEditingView::exportBaseName(NamelessAsset(file)), std::regex(uuid)));
}

TEST_F(HXVideoEditingViewTest, AnExportEmptiesTheFolderAndANamelessVideoTakesAUUID) {
  auto file = video("holiday.mov", 2);
  load(file);
  editing->setRate(2);
  fs::create_directories(folder());
  // Stands for the result of an earlier export, which the next one must clear away.
  std::ofstream(folder() + "/old_Edit1.mp4") << "old";
  // The name carries the time in whole seconds and the clock may tick during the export, so the
  // number is checked against a time taken before and one taken after.
  const int64_t before = int64_t(std::time(nullptr));
  const Exported first = exportNow();
  const int64_t after = int64_t(std::time(nullptr));
  ASSERT_EQ(first.calls, 1);
  ASSERT_FALSE(first.error) << first.error->localizedDescription();
  const auto names = exportedFiles();
  ASSERT_EQ(names.size(), 1u) << "the earlier export went with the folder";
  const std::regex named("holiday_Edit([0-9]+)\\.mp4");
  std::smatch seconds;
  ASSERT_TRUE(std::regex_match(names[0], seconds, named)) << names[0];
  EXPECT_GE(std::stoll(seconds[1]), before);
  EXPECT_LE(std::stoll(seconds[1]), after);
  EXPECT_EQ(first.url, "file://" + folder() + "/" + names[0]);
  auto probed = MediaFixtures::probe(folder() + "/" + names[0]);
  ASSERT_TRUE(probed);
  EXPECT_NEAR(probed->duration, 1.0, 0.1) << "two seconds at double rate";

  auto nameless = HXVideoEditingView::initWithFrame(window()->bounds());
  window()->addSubview(nameless);
  nameless->setVideoAsset(std::make_shared<NamelessAsset>(file), nullptr);
  runUntilIdle();
  // The helper exports whatever view the fixture points at, so the second export needs the pointer
  // moved to the new view.
  editing = nameless;
  const Exported second = exportNow();
  ASSERT_FALSE(second.error) << second.error->localizedDescription();
  const auto later = exportedFiles();
  ASSERT_EQ(later.size(), 1u) << "the second export deletes the first file";
  // 36 characters of digits, capitals A to F and hyphens are the length of a written UUID.
  EXPECT_TRUE(std::regex_match(later[0], std::regex("[0-9A-F-]{36}_Edit[0-9]+\\.mp4"))) << later[0];
}

TEST_F(HXVideoEditingViewTest, AnExportBeforeTheVideoIsReadyRendersTheWholeVideo) {
  // The queue is deliberately not run here. The export starts with a start and an end of 0, which
  // has to mean the whole video and not an empty range.
  editing->setVideoAsset(video("early.mp4", 3), nullptr);
  ASSERT_EQ(clipping()->endTime(), 0) << "not ready yet";
  const Exported out = exportNow();
  ASSERT_EQ(out.calls, 1);
  ASSERT_FALSE(out.error) << out.error->localizedDescription();
  auto probed = MediaFixtures::probe(out.url.substr(7));
  ASSERT_TRUE(probed);
  EXPECT_NEAR(probed->duration, 3.0, 0.1);
}

TEST_F(HXVideoEditingViewTest, TheExportFolderIsRemovedWithoutFollowingALinkInItsPlace) {
  load(video("v.mp4", 1));
  fs::create_directories(dir.file("elsewhere"));
  std::ofstream(dir.file("elsewhere/keep.txt")) << "keep";
  // The link sits exactly where the export folder belongs. Emptying through it would delete
  // keep.txt; removing the link itself leaves the target alone and makes room for a real folder.
  fs::create_directory_symlink(dir.file("elsewhere"), folder());
  const Exported out = exportNow();
  ASSERT_FALSE(out.error) << out.error->localizedDescription();
  EXPECT_TRUE(fs::exists(dir.file("elsewhere/keep.txt")));
  EXPECT_FALSE(fs::is_symlink(folder()));
  EXPECT_EQ(exportedFiles().size(), 1u);
}

TEST_F(HXVideoEditingViewTest, TheResultReadsTheRenderedFile) {
  load(video("wide.mp4", 2, 1280, 720));
  const Exported out = exportNow();
  ASSERT_FALSE(out.error) << out.error->localizedDescription();
  auto edit = HXVideoEdit::initWithEditAsset(editing->asset(), out.url, editing->photoEditData());
  auto probed = MediaFixtures::probe(out.url.substr(7));
  ASSERT_TRUE(probed);
  EXPECT_NEAR(edit->duration(), probed->duration, 0.05);
  ASSERT_TRUE(edit->editPreviewImage());
  ASSERT_TRUE(edit->editPosterImage());
  // At 16 to 9 a height of 160 gives a width of 284.4, which is rounded up to 285.
  EXPECT_EQ(edit->editPosterImage()->size(), (CGSize{285, 160}));
  auto frames = MediaFixtures::decodeVideoFrames(out.url.substr(7), 1);
  ASSERT_EQ(frames.size(), 1u);
  auto preview = edit->editPreviewImage()->uprightCGImage();
  // The preview may have another size than the frame, so the shapes are compared as ratios and the
  // content at the middle of each.
  EXPECT_NEAR(double(preview->width()) / preview->height(), double(frames[0]->width()) / frames[0]->height(), 0.01);
  EXPECT_EQ(preview->pixelAt(preview->width() / 2, preview->height() / 2)[0],
            frames[0]->pixelAt(frames[0]->width() / 2, frames[0]->height() / 2)[0]);
}

TEST_F(HXVideoEditingViewTest, ADrawingAtTheVideosTopLeftIsBurntInAtTheOutputsTopLeft) {
  load(video("wide.mp4", 1, 1280, 720));
  // Drawing has to be on before the drag, or the touches would not leave a stroke.
  setDrawEnable(*editing, true);
  // The video shows at (0, 312, 390, 219): a stroke across its top-left corner.
  Device::current().touchscreen().drag({{10, 322}, {30, 326}, {60, 330}});
  runUntilIdle();
  ASSERT_TRUE(clipping()->hasWatermark());
  const Exported out = exportNow();
  ASSERT_FALSE(out.error) << out.error->localizedDescription();
  auto frames = MediaFixtures::decodeVideoFrames(out.url.substr(7), 1);
  ASSERT_EQ(frames.size(), 1u);
  const auto& frame = *frames[0];
  // x 30 of 390 points is 98 of 1280 pixels, y 14 of 219 is 46 of 720.
  int coloured = 0;
  // The column at x 98 crosses the stroke near y 46. Grey has nearly equal channels, so a gap of
  // more than 60 between the first two marks a stroke pixel; the strip from 20 to 80 leaves room
  // for the line's thickness.
  for (int y = 20; y < 80; ++y) {
    const auto p = frame.pixelAt(98, y);
    coloured += std::abs(int(p[0]) - int(p[1])) > 60;
  }
  EXPECT_GT(coloured, 3) << "the stroke's colour at the top-left";
  // A point near the opposite corner shows that the drawing was neither stretched over the frame
  // nor tinting it; the margin of 10 allows for encoding noise.
  const auto far = frame.pixelAt(1200, 650);
  EXPECT_LT(std::abs(int(far[0]) - int(far[1])), 10) << "the grey frame elsewhere";
}

TEST_F(HXVideoEditingViewTest, AMutedOwnSoundIsSilentInPlaybackAndLeftOutOfTheFile) {
  auto file = video("sound.mp4", 2);
  ASSERT_TRUE(MediaFixtures::writeTone(dir.file("tone.wav"), 2, 1000));
  auto tone = AVURLAsset::URLAssetWithURL(dir.file("tone.wav"));
  ASSERT_FALSE(tone->loadSynchronously());
  auto composition = AVMutableComposition::composition();
  // 1200 units at 600 to the second are 2 seconds, the length of both files.
  const CMTimeRange all{kCMTimeZero, CMTimeMake(1200, 600)};
  composition->addMutableTrackWithMediaType(AVMediaTypeVideo, 0)
      ->insertTimeRange(all, file->tracksWithMediaType(AVMediaTypeVideo).front(), kCMTimeZero);
  composition->addMutableTrackWithMediaType(AVMediaTypeAudio, 0)
      ->insertTimeRange(all, tone->tracksWithMediaType(AVMediaTypeAudio).front(), kCMTimeZero);
  load(composition);
  auto own = HXAudioItem::defaultAudioItem();
  own->setIsEnable(false);
  editing->setAudioUrls({own});
  EXPECT_TRUE(clipping()->videoPlayer()->muteOriginalSound());
  ASSERT_TRUE(editing->photoEditData()) << "the mute alone is an edit";
  const Exported out = exportNow();
  ASSERT_FALSE(out.error) << out.error->localizedDescription();
  EXPECT_FALSE(editing->exportSession()->isOrignalSound());
  auto probed = MediaFixtures::probe(out.url.substr(7));
  ASSERT_TRUE(probed);
  // Finding the video stream first gives the missing audio stream a meaning: the file was rendered
  // and only the sound is absent.
  EXPECT_TRUE(probed->stream("video"));
  EXPECT_FALSE(probed->stream("audio")) << "the video's own sound is left out";
  EXPECT_TRUE(std::regex_match(fs::path(out.url).filename().string(), std::regex("sound_Edit[0-9]+\\.mp4")))
      << "a composition is named from its first video segment's file";
}
