/*
 * Serves the "photoPicker" host line: it presents an album picker over what is on screen and
 * prints what that picker has reported. An open is checked in full before anything changes, then
 * the picker is made, set up and presented. One process-wide state holds the picker weakly and its
 * recording delegate strongly, so reports can still be read after the picker has gone and until
 * the next successful open replaces them. That state has no lock, so calls must stay on one
 * thread.
 */
#include "plugins/media/picker/VNQMImagePickerHostControl.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCore.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/media/PHAsset.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/VNQMImagePickerController.h"
#include "plugins/media/picker/VNQMImagePickerControllerDelegate.h"

namespace {
constexpr const char* kUsage =
    "\"photoPicker\" takes an object of \"open\" ({\"maxImagesCount\", \"minImagesCount\": counts; "
    "\"allowPickingImage\", \"allowPickingVideo\", \"allowPickingGif\", \"allowPickingMultipleVideo\", "
    "\"allowTakePicture\", \"allowTakeVideo\", \"onlyReturnAsset\": true or false}) and \"log\" (true)";

HostLineAnswer fail(std::string error) { return {std::move(error), std::nullopt}; }

nlohmann::ordered_json identifiers(const std::vector<std::shared_ptr<PHAsset>>& assets) {
  auto out = nlohmann::ordered_json::array();
  // A null asset becomes a JSON null instead of being left out, so each entry keeps the position
  // of its asset.
  for (const auto& asset : assets) out.push_back(asset ? nlohmann::ordered_json(asset->localIdentifier()) : nullptr);
  return out;
}

// Stands in for the opener: records each report in order.
class HostPickerDelegate : public VNQMImagePickerControllerDelegate {
 public:
  nlohmann::ordered_json reports = nlohmann::ordered_json::array();

  std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::vector<std::shared_ptr<UIImage>>& photos,
                                            const std::vector<std::shared_ptr<PHAsset>>& assets, bool original,
                                            const std::vector<PHImageResultInfo>&) override {
    auto& r = record("imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:infos:");
    r["assets"] = identifiers(assets);
    r["photos"] = photos.size();
    r["isSelectOriginalPhoto"] = original;
    return done;
  }
  std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::shared_ptr<UIImage>& cover,
                                            const std::shared_ptr<PHAsset>& asset, bool) override {
    auto& r = record("imagePickerController:didFinishPickingVideo:sourceAssets:isSelectOriginalPhoto:");
    // Goes through the list helper to get the same handling of a null asset.
    r["asset"] = identifiers({asset})[0];
    r["cover"] = cover != nullptr;
    return done;
  }
  std::optional<Done> imagePickerController(VNQMImagePickerController&, const std::shared_ptr<UIImage>& image,
                                            const std::shared_ptr<PHAsset>& asset) override {
    auto& r = record("imagePickerController:didFinishPickingGifImage:sourceAssets:");
    r["asset"] = identifiers({asset})[0];
    // A still image has no frame list and counts as 1, an animation of 12 frames as 12 and a
    // missing image as 0.
    r["frames"] = image ? std::max<size_t>(1, image->images().size()) : 0;
    return done;
  }
  std::optional<Done> qm_imagePickerControllerDidCancel(VNQMImagePickerController&) override {
    record("qm_imagePickerControllerDidCancel:");
    return done;
  }
  std::optional<Done> qm_imagePickerControllerPickOverMaxCount(VNQMImagePickerController&) override {
    record("qm_imagePickerControllerPickOverMaxCount:");
    return done;
  }

 private:
  // The reference points into the reports array and holds only until the next report is added, so
  // callers fill in their fields at once.
  nlohmann::ordered_json& record(const char* report) {
    nlohmann::ordered_json entry;
    entry["report"] = report;
    reports.push_back(std::move(entry));
    return reports.back();
  }
};

struct HostPicker {
  // Weak, so a dismissed picker frees the slot by itself: once lock() gives null, the next open is
  // accepted.
  std::weak_ptr<VNQMImagePickerController> picker;
  // Filled from the start, so a log asked for before the first open prints an empty list instead
  // of meeting a null delegate.
  std::shared_ptr<HostPickerDelegate> delegate = std::make_shared<HostPickerDelegate>();
};

HostPicker& hostPicker() {
  static HostPicker state;
  return state;
}

// An absent key passes; a present one must be an integer of at least the given value, so 0 is
// accepted for minImagesCount and refused for maxImagesCount.
bool isCount(const nlohmann::json& m, const char* key, int64_t least) {
  return !m.contains(key) || (m[key].is_number_integer() && m[key].get<int64_t>() >= least);
}

// The switches in the order they are applied: picking kinds before taking, which they turn off.
constexpr const char* kSwitches[] = {"allowPickingImage", "allowPickingVideo", "allowPickingGif", "allowPickingMultipleVideo",
                                     "allowTakePicture",  "allowTakeVideo",    "onlyReturnAsset"};

void applySwitch(VNQMImagePickerController& picker, const std::string& key, bool on) {
  if (key == "allowPickingImage") picker.setAllowPickingImage(on);
  else if (key == "allowPickingVideo") picker.setAllowPickingVideo(on);
  else if (key == "allowPickingGif") picker.setAllowPickingGif(on);
  else if (key == "allowPickingMultipleVideo") picker.setAllowPickingMultipleVideo(on);
  else if (key == "allowTakePicture") picker.setAllowTakePicture(on);
  else if (key == "allowTakeVideo") picker.setAllowTakeVideo(on);
  else if (key == "onlyReturnAsset") picker.setOnlyReturnAsset(on);
}

// Starts from the engine's controller, or the key window's root when there is none, and climbs to
// the last presented controller, since one that is already presenting cannot present another. Null
// means there is nothing to present from.
std::shared_ptr<UIViewController> topController() {
  auto core = QLRCore::Instance();
  std::shared_ptr<UIViewController> top = core ? core->persentViewController() : nullptr;
  if (!top) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    top = window ? window->rootViewController() : nullptr;
  }
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

HostLineAnswer open(const nlohmann::json& m) {
  // The object test comes first because the key lookups after it need an object.
  if (!m.is_object() || !isCount(m, "maxImagesCount", 1) || !isCount(m, "minImagesCount", 0)) return fail(kUsage);
  for (const auto& [key, value] : m.items()) {
    const bool known = key == "maxImagesCount" || key == "minImagesCount" ||
                       std::find(std::begin(kSwitches), std::end(kSwitches), key) != std::end(kSwitches);
    // The counts were checked above, so what is left is to refuse unknown keys and any switch that
    // is not true or false.
    if (!known || (key != "maxImagesCount" && key != "minImagesCount" && !value.is_boolean())) return fail(kUsage);
  }
  if (hostPicker().picker.lock()) return fail("a photo picker is open");
  auto presenter = topController();
  if (!presenter) return fail("no window to open the photo picker in");
  auto& state = hostPicker();
  // A new delegate drops the reports of the previous picker. This comes after the last refusal, so
  // a failed open leaves them readable.
  state.delegate = std::make_shared<HostPickerDelegate>();
  auto picker = VNQMImagePickerController::initWithMaxImagesCount(m.value("maxImagesCount", int64_t(9)), 4, state.delegate);
  picker->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  if (m.contains("minImagesCount")) picker->setMinImagesCount(m["minImagesCount"].get<int64_t>());
  // Walks the table and not the line's own keys, so the result does not depend on how the line was
  // written.
  for (const char* key : kSwitches)
    if (m.contains(key)) applySwitch(*picker, key, m[key].get<bool>());
  presenter->presentViewController(picker, true);
  // Kept weakly; from here on the presentation is what keeps the picker alive.
  state.picker = picker;
  return {};
}
}  // namespace

HostLineAnswer VNQMImagePickerHostControl::serve(const nlohmann::json& line) {
  const auto& m = line["photoPicker"];
  // At least one of the two keys is needed, and "log" is checked here so that a bad value is
  // refused before a picker opens.
  if (!m.is_object() || (!m.contains("open") && !m.contains("log")) || (m.contains("log") && !m["log"].is_boolean()))
    return fail(kUsage);
  // A failed open ends the line with its error. A successful one goes on, so a single line may
  // both open and log.
  if (m.contains("open"))
    if (auto answer = open(m["open"]); answer.error) return answer;
  if (!m.value("log", false)) return {};
  nlohmann::ordered_json printed;
  // Copied and not cleared, so a later log prints the earlier reports again.
  printed["photoPicker"]["reports"] = hostPicker().delegate->reports;
  return {std::nullopt, std::move(printed)};
}

void registerPhotoPickerHostLines(HostLineRegistry& lines) { lines.add("photoPicker", VNQMImagePickerHostControl::serve); }
