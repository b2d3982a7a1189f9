#include "editor/photo/controller/HXPhotoEditorHostControl.h"

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/HXExtraAspectRatio.h"
#include "editor/photo/controller/HXPhotoEditingController.h"
#include "editor/photo/controller/HXPhotoEditingControllerDelegate.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingView.h"
#include "editor/photo/views/HXZoomingView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"

namespace {
constexpr const char* kUsage =
    "\"photoEditor\" takes an object of \"image\" (a picture file) with \"operationType\", \"defaultOperationType\", "
    "\"naviHeight\", \"orientation\" (numbers), \"attributes\" ({KEY: number, true or false, text, or [[w, h], ...] "
    "for the extra crop ratios}) and \"delegate\" (\"cancel\" or \"cancelPhotoEdit\"); \"log\" and \"state\" (true)";

HostLineAnswer fail(std::string error) { return {std::move(error), std::nullopt}; }

// Stands in for the opener: records each report and dismisses the editor on a cancel.
class HostEditorDelegate : public HXPhotoEditingControllerDelegate {
 public:
  bool answersDidCancel = true;
  nlohmann::ordered_json reports = nlohmann::ordered_json::array();

  std::optional<Done> hx_PhotoEditingControllerDidCancel(HXPhotoEditingController& controller) override {
    if (!answersDidCancel) return std::nullopt;
    record(controller, "hx_PhotoEditingControllerDidCancel:", false);
    return done;
  }
  void hx_PhotoEditingControllerDidFinishPhotoEdit(HXPhotoEditingController& controller,
                                                   const std::shared_ptr<HXPhotoEdit>& edit) override {
    record(controller, "hx_PhotoEditingController:didFinishPhotoEdit:", edit != nullptr);
  }
  std::optional<Done> hx_PhotoEditingControllerDidCancelPhotoEdit(HXPhotoEditingController& controller,
                                                                  const std::shared_ptr<HXPhotoEdit>& edit) override {
    record(controller, "hx_PhotoEditingController:didCancelPhotoEdit:", edit != nullptr);
    return done;
  }

 private:
  void record(HXPhotoEditingController& controller, const char* report, bool hasEdit) {
    nlohmann::ordered_json entry;
    entry["report"] = report;
    entry["photoEdit"] = hasEdit ? nlohmann::ordered_json("edit") : nlohmann::ordered_json(nullptr);
    reports.push_back(std::move(entry));
    if (auto nav = controller.navigationController()) nav->dismissViewControllerAnimated(true);
  }
};

struct HostEditor {
  std::weak_ptr<HXPhotoEditingController> editor;
  std::shared_ptr<HostEditorDelegate> delegate = std::make_shared<HostEditorDelegate>();
};

HostEditor& hostEditor() {
  static HostEditor state;
  return state;
}

std::optional<HXPhotoEditAttributes> attributesOf(const nlohmann::json& given) {
  HXPhotoEditAttributes attrs;
  for (const auto& [key, value] : given.items()) {
    if (value.is_number() || value.is_boolean()) {
      attrs[key] = value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>();
    } else if (value.is_string()) {
      attrs[key] = value.get<std::string>();
    } else if (value.is_array() && key == HXPhotoEditCropExtraAspectRatioAttributeName) {
      HXPhotoEditExtraAspectRatios ratios;
      for (const auto& ratio : value) {
        if (!ratio.is_array() || ratio.size() != 2 || !ratio[0].is_number_integer() || !ratio[1].is_number_integer())
          return std::nullopt;
        const auto w = ratio[0].get<int64_t>(), h = ratio[1].get<int64_t>();
        if (w < INT32_MIN || w > INT32_MAX || h < INT32_MIN || h > INT32_MAX) return std::nullopt;
        ratios.push_back(HXExtraAspectRatio::extraAspectRatioWithWidth(int32_t(w), int32_t(h)));
      }
      attrs[key] = std::move(ratios);
    } else {
      return std::nullopt;
    }
  }
  return attrs;
}

bool isCount(const nlohmann::json& m, const char* key) {
  return !m.contains(key) || (m[key].is_number_integer() && m[key].get<int64_t>() >= 0);
}

HostLineAnswer open(const nlohmann::json& m) {
  if (!m["image"].is_string() || !isCount(m, "operationType") || !isCount(m, "defaultOperationType") ||
      !isCount(m, "orientation") || (m.contains("naviHeight") && !m["naviHeight"].is_number()) ||
      (m.contains("attributes") && !m["attributes"].is_object()) ||
      (m.contains("delegate") && m["delegate"] != "cancel" && m["delegate"] != "cancelPhotoEdit"))
    return fail(kUsage);
  std::optional<HXPhotoEditAttributes> attrs = HXPhotoEditAttributes{};
  if (m.contains("attributes")) attrs = attributesOf(m["attributes"]);
  if (!attrs) return fail(kUsage);
  if (hostEditor().editor.lock()) return fail("a photo editor is open");
  const auto path = m["image"].get<std::string>();
  auto image = UIImage::imageWithContentsOfFile(path);
  if (!image) return fail("cannot read the picture " + path);
  auto core = QLRCore::Instance();
  auto presenter = core ? core->persentViewController() : nullptr;
  if (!presenter || presenter->presentedViewController()) presenter = vn_findCurrentShowingViewController();
  if (!presenter) return fail("no window to open the photo editor in");

  auto& state = hostEditor();
  state.delegate = std::make_shared<HostEditorDelegate>();
  state.delegate->answersDidCancel = m.value("delegate", std::string("cancel")) == "cancel";
  // The openers' order: the bar height, the delegate and the attributes, the tools, then the picture.
  auto editor = HXPhotoEditingController::initWithOrientation(m.value("orientation", int64_t(1)));
  editor->setNaviHeight(m.value("naviHeight", 0.0));
  editor->setDelegate(state.delegate);
  editor->setOperationAttrs(std::move(*attrs));
  if (m.contains("defaultOperationType")) editor->setDefaultOperationType(m["defaultOperationType"].get<uint64_t>());
  if (m.contains("operationType")) editor->setOperationType(m["operationType"].get<uint64_t>());
  editor->setEditImage(image);
  auto nav = UINavigationController::initWithRootViewController(editor);
  nav->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  // The editor draws its own bar at the top.
  nav->setNavigationBarHidden(true);
  presenter->presentViewController(nav, true);
  state.editor = editor;
  return {};
}

nlohmann::ordered_json editorState(HXPhotoEditingController& editor) {
  nlohmann::ordered_json out;
  out["open"] = true;
  out["operationType"] = editor.operationType();
  auto toolbar = editor.edit_toolBar();
  auto editing = editor.EditingView();
  out["barsHidden"] = editor.isHideNaviBar();
  out["naviBarAlpha"] = editor.edit_naviBar() ? editor.edit_naviBar()->alpha() : 0.0;
  out["toolBarAlpha"] = toolbar ? toolbar->alpha() : 0.0;
  out["drawEnable"] = editing && drawEnable(*editing);
  out["splashEnable"] = editing && splashEnable(*editing);
  out["clipping"] = editing && editing->isClipping();
  out["textBar"] = editor.textBar() != nullptr;
  auto clipping = editing ? editing->clippingView() : nullptr;
  auto zooming = clipping ? clipping->zoomingView() : nullptr;
  auto stickers = zooming ? zooming->stickerView() : nullptr;
  out["stickers"] = stickers ? stickers->subviews().size() : 0;
  return out;
}
}  // namespace

HostLineAnswer HXPhotoEditorHostControl::serve(const nlohmann::json& line) {
  const auto& m = line["photoEditor"];
  if (!m.is_object() || (m.contains("log") && !m["log"].is_boolean()) || (m.contains("state") && !m["state"].is_boolean()))
    return fail(kUsage);
  if (m.contains("image")) {
    if (auto answer = open(m); answer.error) return answer;
  } else if (!m.contains("log") && !m.contains("state")) {
    return fail(kUsage);
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (m.value("log", false)) out["reports"] = hostEditor().delegate->reports;
  if (m.value("state", false)) {
    auto editor = hostEditor().editor.lock();
    out["state"] = editor ? editorState(*editor) : nlohmann::ordered_json{{"open", false}};
  }
  if (out.empty()) return {};
  nlohmann::ordered_json printed;
  printed["photoEditor"] = std::move(out);
  return {std::nullopt, std::move(printed)};
}

void registerPhotoEditorHostLines(HostLineRegistry& lines) { lines.add("photoEditor", HXPhotoEditorHostControl::serve); }
