/*
 * Turns one JSON harness line into a presented video editor, a printout of its state, or both. The
 * line's shape is checked first, then the editor is built, given its settings and presented, and
 * the state is read back from the live views. One record shared by all calls holds the open editor
 * weakly and its delegate strongly, so an editor counts as open just while something else keeps it
 * alive. The last finished edit passes from each delegate to the next, which lets a later line
 * reopen it.
 */
#include "editor/video/controller/HXVideoEditorHostControl.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/HXTipsGuideView.h"
#include "editor/photo/filters/YRFilterBar.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "editor/video/HXAudioItem.h"
#include "editor/video/HXVideoClipToolbar.h"
#include "editor/video/HXVideoClippingView.h"
#include "editor/video/HXVideoEdit.h"
#include "editor/video/HXVideoEditingView.h"
#include "editor/video/controller/HXVideoEditingController.h"
#include "editor/video/controller/HXVideoEditingControllerDelegate.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"

namespace {
constexpr const char* kUsage =
    "\"videoEditor\" takes an object of \"video\" (a video file) or \"edit\" (true: the last result) with "
    "\"operationType\", \"defaultOperationType\", \"orientation\" (counts), \"minClippingDuration\" (a number), "
    "\"attributes\" ({KEY: number, true or false, text, or a list of file paths and numbers}) and \"delegate\" "
    "(\"cancel\" or \"cancelPhotoEdit\"); or \"state\" (true)";
constexpr const char* kAssertion = "*** Assertion failure: HXVideoEditingController: ";

HostLineAnswer fail(std::string error) { return {std::move(error), std::nullopt}; }

nlohmann::ordered_json sizeOf(const std::shared_ptr<UIImage>& image) {
  if (!image) return nullptr;
  return {image->size().width, image->size().height};
}

// Stands in for the caller: prints each report and dismisses the editor at its end.
class HostVideoEditorDelegate : public HXVideoEditingControllerDelegate {
 public:
  bool answersDidCancel = true;
  std::shared_ptr<HXVideoEdit> lastEdit;

  std::optional<Done> hx_VideoEditingControllerDidFinishPhotoEdit(HXVideoEditingController& controller,
                                                                  const std::shared_ptr<HXVideoEdit>& edit) override {
    // A finish without an edit leaves the earlier result in place, so it can still be reopened.
    if (edit) lastEdit = edit;
    return report(controller, "hx_VideoEditingController:didFinishPhotoEdit:", edit);
  }
  std::optional<Done> hx_VideoEditingControllerDidCancel(HXVideoEditingController& controller) override {
    // With the flag off nothing is printed and nothing dismissed here, and the empty answer,
    // unlike done, tells the controller so.
    if (!answersDidCancel) return std::nullopt;
    return report(controller, "hx_VideoEditingControllerDidCancel:", nullptr);
  }
  std::optional<Done> hx_VideoEditingControllerDidCancelPhotoEdit(HXVideoEditingController& controller,
                                                                  const std::shared_ptr<HXVideoEdit>& edit) override {
    return report(controller, "hx_VideoEditingController:didCancelPhotoEdit:", edit);
  }

 private:
  std::optional<Done> report(HXVideoEditingController& controller, const char* selector,
                             const std::shared_ptr<HXVideoEdit>& edit) {
    nlohmann::ordered_json entry;
    entry["report"] = selector;
    if (edit) {
      nlohmann::ordered_json described;
      described["editFinalURL"] = edit->editFinalURL();
      described["duration"] = edit->duration();
      described["editPreviewImage"] = sizeOf(edit->editPreviewImage());
      described["editPosterImage"] = sizeOf(edit->editPosterImage());
      // Only the presence of the edit data is told, not its content.
      described["editData"] = edit->editData().has_value();
      entry["videoEdit"] = std::move(described);
    } else {
      entry["videoEdit"] = nullptr;
    }
    nlohmann::ordered_json line;
    line["videoEditor"] = std::move(entry);
    auto core = QLRCore::Instance();
    // Without a core or an observer the report is dropped, but the dismissal below still happens.
    // The replace handler matters for file names that are not valid UTF-8: the default handler
    // would throw on them.
    if (auto observer = core ? core->observer() : nullptr)
      observer->harnessDidReport(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (auto nav = controller.navigationController()) nav->dismissViewControllerAnimated(true);
    return done;
  }
};

struct HostVideoEditor {
  // Weak, so that this record does not keep a dismissed editor alive and block the next one.
  std::weak_ptr<HXVideoEditingController> editor;
  std::shared_ptr<HostVideoEditorDelegate> delegate = std::make_shared<HostVideoEditorDelegate>();
};

HostVideoEditor& hostEditor() {
  static HostVideoEditor state;
  return state;
}

std::string fileURL(const std::string& path) { return path.rfind("file://", 0) == 0 ? path : "file://" + path; }

// One value of an unsupported kind, such as null or an object, refuses the whole set. Booleans
// become 1.0 or 0.0, since the attributes hold them as numbers.
std::optional<HXVideoEditAttributes> attributesOf(const nlohmann::json& given) {
  HXVideoEditAttributes attrs;
  for (const auto& [key, value] : given.items()) {
    if (value.is_boolean()) {
      attrs[key] = value.get<bool>() ? 1.0 : 0.0;
    } else if (value.is_number()) {
      attrs[key] = value.get<double>();
    } else if (value.is_string()) {
      attrs[key] = value.get<std::string>();
    } else if (value.is_array()) {
      HXVideoEditList list;
      for (const auto& entry : value) {
        if (entry.is_string()) list.emplace_back(HXVideoEditURL{fileURL(entry.get<std::string>())});
        else if (entry.is_number()) list.emplace_back(entry.get<double>());
        else return std::nullopt;
      }
      attrs[key] = std::move(list);
    } else {
      return std::nullopt;
    }
  }
  return attrs;
}

// A missing key passes, as does 0 or 64; -1, 2.5 and "2" do not. The type test must come first,
// because get throws on text.
bool isCount(const nlohmann::json& m, const char* key) {
  return !m.contains(key) || (m[key].is_number_integer() && m[key].get<int64_t>() >= 0);
}

HostLineAnswer open(const nlohmann::json& m) {
  const bool reopen = m.contains("edit");
  // Reading "video" without a lookup relies on serve having found "video" or "edit" first. When
  // both are given, "edit" wins and "video" is ignored.
  if ((!reopen && !m["video"].is_string()) || (reopen && m["edit"] != true) || !isCount(m, "operationType") ||
      !isCount(m, "defaultOperationType") || !isCount(m, "orientation") ||
      (m.contains("minClippingDuration") && !m["minClippingDuration"].is_number()) ||
      (m.contains("attributes") && !m["attributes"].is_object()) ||
      (m.contains("delegate") && m["delegate"] != "cancel" && m["delegate"] != "cancelPhotoEdit"))
    return fail(kUsage);
  std::optional<HXVideoEditAttributes> attrs = HXVideoEditAttributes{};
  if (m.contains("attributes")) attrs = attributesOf(m["attributes"]);
  if (!attrs) return fail(kUsage);
  // All checks of the line's shape lie above this point and the shared record is first written
  // below the remaining refusals, so a refused line leaves it as it was.
  auto& state = hostEditor();
  if (state.editor.lock()) return fail("a video editor is open");
  // Taken before the delegate is replaced below, because the old delegate is what holds it.
  auto lastEdit = state.delegate->lastEdit;
  if (reopen && !lastEdit) return fail("no video edit to reopen");
  auto core = QLRCore::Instance();
  auto presenter = core ? core->persentViewController() : nullptr;
  // A controller that already presents something cannot present another, so the one now showing is
  // used instead.
  if (!presenter || presenter->presentedViewController()) presenter = vn_findCurrentShowingViewController();
  if (!presenter) return fail("no window to open the video editor in");

  // Each editor gets a fresh delegate, so its cancel setting cannot alter how an earlier editor's
  // delegate answers; only the last edit is handed on.
  state.delegate = std::make_shared<HostVideoEditorDelegate>();
  state.delegate->answersDidCancel = m.value("delegate", std::string("cancel")) == "cancel";
  state.delegate->lastEdit = lastEdit;
  auto editor = HXVideoEditingController::initWithOrientation(m.value("orientation", int64_t(1)));
  editor->setDelegate(state.delegate);
  editor->setOperationAttrs(std::move(*attrs));
  // Set only when the line names them, so that the editor's own defaults stand otherwise.
  if (m.contains("operationType")) editor->setOperationType(m["operationType"].get<uint64_t>());
  if (m.contains("defaultOperationType")) editor->setDefaultOperationType(m["defaultOperationType"].get<uint64_t>());
  if (m.contains("minClippingDuration")) editor->setMinClippingDuration(m["minClippingDuration"].get<double>());
  if (reopen) editor->setVideoEdit(lastEdit);
  else editor->setVideoURL(fileURL(m["video"].get<std::string>()), nullptr);
  auto nav = UINavigationController::initWithRootViewController(editor);
  nav->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  // The editor lays its own top bar where the navigation bar would be.
  nav->setNavigationBarHidden(true);
  presenter->presentViewController(nav, true);
  // The local pointers end with this call, so from here the presentation has to keep the editor
  // alive for the weak pointer to find it.
  state.editor = editor;
  return {};
}

// Searches depth first, the given view included, and stops at the first guide found.
bool holdsTips(const UIView& view) {
  if (dynamic_cast<const HXTipsGuideView*>(&view)) return true;
  for (const auto& sub : view.subviews())
    if (holdsTips(*sub)) return true;
  return false;
}

// A view that does not exist yields 0, 0.0 or false instead of dropping its key, so the printed
// object has the same keys for each open editor.
nlohmann::ordered_json editorState(HXVideoEditingController& editor) {
  nlohmann::ordered_json out;
  out["open"] = true;
  auto toolbar = editor.edit_toolBar();
  auto editing = editor.videoEditingView();
  auto clipping = editing ? editing->clippingView() : nullptr;
  out["toolItems"] = toolbar ? toolbar->items() : 0;
  out["barsHidden"] = editor.isHideNaviBar();
  out["naviBarAlpha"] = editor.edit_naviBar() ? editor.edit_naviBar()->alpha() : 0.0;
  out["toolBarAlpha"] = toolbar ? toolbar->alpha() : 0.0;
  out["drawEnable"] = editing && drawEnable(*editing);
  out["clipping"] = editing && editing->isClipping();
  const auto& clipBar = editor.edit_clipping_toolBar();
  // The clip and filter bars count as shown only while they have a superview; the text and audio
  // bars count as soon as the editor holds one.
  out["clipMenu"] = clipBar && clipBar->superview() != nullptr;
  out["textBar"] = editor.textBar() != nullptr;
  out["audioBar"] = editor.audioTrackBar() != nullptr;
  out["filterBar"] = editor.edit_filter_toolBar() && editor.edit_filter_toolBar()->superview();
  auto nav = editor.navigationController();
  out["tips"] = nav && holdsTips(*nav->view());
  auto stickers = clipping ? clipping->stickerView() : nullptr;
  out["stickers"] = stickers ? stickers->subviews().size() : 0;
  out["filter"] = editing ? getFilterType(*editing) : 0;
  out["rate"] = editing ? editing->rate() : 0.0f;
  out["minClippingDuration"] = editing ? editing->minClippingDuration() : 0.0;
  out["startTime"] = clipping ? clipping->startTime() : 0.0;
  out["endTime"] = clipping ? clipping->endTime() : 0.0;
  out["muted"] = clipping && clipping->muteOriginal();
  nlohmann::ordered_json audio = nlohmann::ordered_json::array();
  if (editing && editing->audioUrls())
    for (const auto& item : *editing->audioUrls())
      audio.push_back({{"title", item->title()}, {"original", item->isOriginal()}, {"enable", item->isEnable()}});
  out["audio"] = std::move(audio);
  nlohmann::ordered_json reported = nlohmann::ordered_json::array();
  const std::string prefix = kAssertion;
  // Picks out the editor's assertion lines and cuts off their common prefix. The log is neither
  // cleared nor split by editor here, so lines logged for an earlier editor in the same process
  // can appear too.
  for (const auto& line : SystemLog::lines())
    if (line.rfind(prefix, 0) == 0) reported.push_back(line.substr(prefix.size()));
  out["reported"] = std::move(reported);
  return out;
}
}  // namespace

// Opening comes before the state, so a line asking for both prints the state of the editor it has
// just presented. If opening fails, the error is the whole answer and no state is printed.
HostLineAnswer HXVideoEditorHostControl::serve(const nlohmann::json& line) {
  const auto& m = line["videoEditor"];
  if (!m.is_object() || (m.contains("state") && !m["state"].is_boolean())) return fail(kUsage);
  if (m.contains("video") || m.contains("edit")) {
    if (auto answer = open(m); answer.error) return answer;
  } else if (!m.contains("state")) {
    return fail(kUsage);
  }
  // {"state": false} is accepted and simply prints nothing, as does a line that only opens.
  if (!m.value("state", false)) return {};
  auto editor = hostEditor().editor.lock();
  nlohmann::ordered_json printed;
  // A dismissed editor that has been released gives {"open": false} and no other keys.
  printed["videoEditor"]["state"] = editor ? editorState(*editor) : nlohmann::ordered_json{{"open", false}};
  return {std::nullopt, std::move(printed)};
}

void registerVideoEditorHostLines(HostLineRegistry& lines) { lines.add("videoEditor", HXVideoEditorHostControl::serve); }
