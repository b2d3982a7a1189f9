/*
 * Answers "photoEditor" host lines: opens a photo editor on a picture file, chooses one of its
 * tools, and reports what happened and what is on screen as JSON. serve checks the line and then
 * handles its parts in a fixed order: open, tool, log, state, so a single line may do several of
 * them. One HostEditor links the lines together, with a weak pointer to the editor and an owning
 * pointer to its delegate. The delegate gathers reports under a mutex, because crop callbacks may
 * come from other threads, and the log stays readable after the editor has closed.
 */
#include "editor/photo/controller/HXPhotoEditorHostControl.h"

#include <bit>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/photo/bars/HXClipToolbar.h"
#include "editor/photo/bars/HXEditToolbar.h"
#include "editor/photo/bars/HXExtraAspectRatio.h"
#include "editor/photo/controller/HXPhotoEdit.h"
#include "editor/photo/controller/HXPhotoEditingController.h"
#include "editor/photo/controller/HXPhotoEditingControllerDelegate.h"
#include "editor/photo/stickers/HXStickerBar.h"
#include "editor/photo/stickers/HXStickerContent.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/photo/stickers/YRImageCollectionViewCell.h"
#include "editor/photo/stickers/YRStickerContent.h"
#include "editor/photo/stickers/YRStickerDisplayView.h"
#include "editor/photo/views/HXClippingView.h"
#include "editor/photo/views/HXEditingView.h"
#include "editor/photo/views/HXZoomingView.h"
#include "editor/photo/views/UIViewHXEditingProtocol.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/widgets/VNUIKitCategories.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HostLineRegistry.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/YRImageFormat.h"
#include "platform/media/PHAsset.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "plugins/media/picker/VNQMImageManager.h"
#include "plugins/media/shared/ZPGalleryOption.h"

namespace {
constexpr const char* kUsage =
    "\"photoEditor\" takes an object of \"image\" (a picture file) with \"operationType\", \"defaultOperationType\", "
    "\"naviHeight\", \"orientation\" (numbers), \"attributes\" ({KEY: number, true or false, text, or [[w, h], ...] "
    "for the extra crop ratios, [{\"title\", \"contents\": [text, {\"url\"} or {\"asset\"}]}, ...] for the "
    "sticker tabs}), \"delegate\" (\"cancel\" or \"cancelPhotoEdit\"), \"crop\" ({\"width\", \"height\", "
    "\"resize\", ...}: the fixed-size crop) and \"output\" (a folder); \"tool\" (one tool bit: chosen as its "
    "button is); \"log\" and \"state\" (true)";

// The first member is the error, the second the JSON to print. serve tells failure from success by
// whether the error is set.
HostLineAnswer fail(std::string error) { return {std::move(error), std::nullopt}; }

class HostEditorDelegate;

// The weak pointer leaves ownership to the presented view controllers, so a lock() that gives null
// means the editor is gone. The delegate is owned here and lasts until another editor is opened.
struct HostEditor {
  std::weak_ptr<HXPhotoEditingController> editor;
  std::shared_ptr<HostEditorDelegate> delegate;  // of the last editor opened
};

HostEditor& hostEditor() {
  // Built on first use and kept for the life of the process, so one line can open the editor and
  // later ones can ask about it.
  static HostEditor state;
  return state;
}

std::shared_ptr<UINavigationController> hostEditorNavigation() {
  auto editor = hostEditor().editor.lock();
  return editor ? editor->navigationController() : nullptr;
}

// Replaces an existing file. The folder is not created: if the path cannot be opened the stream is
// in a failed state, the write does nothing and the result is false.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

// A picture's size in pixels, and the file it was written to (PNG) when that worked.
nlohmann::ordered_json pictureEntry(const std::shared_ptr<UIImage>& image, const std::string& path) {
  // A missing picture gives JSON null. A UIImage without pixel data is different: it gives 0 by 0
  // and no "file".
  if (!image) return nullptr;
  nlohmann::ordered_json out;
  const auto cg = image->CGImage();
  out["width"] = cg ? cg->width() : 0;
  out["height"] = cg ? cg->height() : 0;
  if (cg && writeFile(path, cg->pngData())) out["file"] = path;
  return out;
}

// Stands in for the opener: records each report (the editor's and the crop callbacks', these
// from any thread), writes the pictures it is handed, and dismisses the editor when done.
class HostEditorDelegate : public HXPhotoEditingControllerDelegate {
 public:
  // False makes the first cancel question go unanswered, which leads the editor on to
  // hx_PhotoEditingControllerDidCancelPhotoEdit.
  bool answersDidCancel = true;
  std::string output = NSTemporaryDirectory();  // ends with "/"

  nlohmann::ordered_json reports() const {
    // Copies the list under the lock, so the caller can print it while a callback adds to the
    // original.
    std::lock_guard lock(mutex_);
    return reports_;
  }
  // The three crop callbacks, left in the image manager as the camera and the picker leave them.
  void installCropCallbacks(const std::shared_ptr<HostEditorDelegate>& self);

  std::optional<Done> hx_PhotoEditingControllerDidCancel(HXPhotoEditingController& controller) override {
    // Neither records nor dismisses. Both are left to the later cancel method, so one cancel gives
    // one report.
    if (!answersDidCancel) return std::nullopt;
    record(controller, "hx_PhotoEditingControllerDidCancel:", false);
    return done;
  }
  void hx_PhotoEditingControllerDidFinishPhotoEdit(HXPhotoEditingController& controller,
                                                   const std::shared_ptr<HXPhotoEdit>& edit) override {
    nlohmann::ordered_json entry;
    entry["report"] = "hx_PhotoEditingController:didFinishPhotoEdit:";
    // Built before add() is called. recordEntry takes the mutex through nextFile, and a std::mutex
    // must not be locked twice by the same thread.
    entry["photoEdit"] = edit ? recordEntry(*edit) : nlohmann::ordered_json(nullptr);
    add(std::move(entry));
    dismiss(controller);
  }
  std::optional<Done> hx_PhotoEditingControllerDidCancelPhotoEdit(HXPhotoEditingController& controller,
                                                                  const std::shared_ptr<HXPhotoEdit>& edit) override {
    record(controller, "hx_PhotoEditingController:didCancelPhotoEdit:", edit != nullptr);
    return done;
  }

 private:
  void add(nlohmann::ordered_json entry) {
    std::lock_guard lock(mutex_);
    reports_.push_back(std::move(entry));
  }
  // One counter serves the different stems, so a finished edit may leave edit-preview-1.png,
  // edit-poster-2.png and edit-data-3.jpg. The number is used up even if there is no picture to
  // write. The counter starts again with each new delegate.
  std::string nextFile(const std::string& stem, const char* ending) {
    std::lock_guard lock(mutex_);
    return output + stem + "-" + std::to_string(++files_) + ending;
  }
  static void dismiss(UIViewController& controller) {
    // Dismisses the navigation controller, as that is what open() presented. Without one there is
    // nothing to do.
    if (auto nav = controller.navigationController()) nav->dismissViewControllerAnimated(true);
  }
  void record(HXPhotoEditingController& controller, const char* report, bool hasEdit) {
    nlohmann::ordered_json entry;
    entry["report"] = report;
    // A cancel only notes whether an edit came with it. Pictures are written for a finished edit
    // alone.
    entry["photoEdit"] = hasEdit ? nlohmann::ordered_json("edit") : nlohmann::ordered_json(nullptr);
    add(std::move(entry));
    dismiss(controller);
  }
  nlohmann::ordered_json recordEntry(const HXPhotoEdit& edit) {
    nlohmann::ordered_json out;
    out["preview"] = pictureEntry(edit.editPreviewImage(), nextFile("edit-preview", ".png"));
    out["poster"] = pictureEntry(edit.editPosterImage(), nextFile("edit-poster", ".png"));
    if (const auto& data = edit.editPreviewData()) {
      // The format is read from the data itself. Whatever is not a GIF is reported as "jpeg" and
      // gets the .jpg ending.
      const bool gif = yr_imageFormatForImageData(*data) == YRImageFormatGIF;
      const auto path = nextFile("edit-data", gif ? ".gif" : ".jpg");
      nlohmann::ordered_json entry;
      entry["format"] = gif ? "gif" : "jpeg";
      entry["bytes"] = data->size();
      if (writeFile(path, *data)) entry["file"] = path;
      out["previewData"] = std::move(entry);
    } else {
      out["previewData"] = nullptr;
    }
    out["durations"] = edit.durations() ? nlohmann::ordered_json(*edit.durations()) : nlohmann::ordered_json(nullptr);
    return out;
  }

  // Mutable so that the const reports() can lock it.
  mutable std::mutex mutex_;
  nlohmann::ordered_json reports_ = nlohmann::ordered_json::array();  // guarded by mutex_
  int files_ = 0;                                                     // guarded by mutex_
};

void HostEditorDelegate::installCropCallbacks(const std::shared_ptr<HostEditorDelegate>& self) {
  // The image manager keeps the callbacks after the editor is gone. Holding the delegate weakly
  // stops them from keeping it alive, and one that fires after the delegate has been replaced and
  // released does nothing.
  std::weak_ptr<HostEditorDelegate> weak = self;
  // The owner of the callbacks leaves the editor; the answers arrive on a global queue.
  auto dismissLater = [] {
    // Views may be touched only on the main thread, so the dismissal is queued there. The editor
    // is looked up when the block runs, not when it is queued, so one that has closed in the
    // meantime is simply skipped.
    DispatchQueue::main()->async([] {
      if (auto nav = hostEditorNavigation()) nav->dismissViewControllerAnimated(true);
    });
  };
  auto manager = VNQMImageManager::manager();
  manager->setCropSuccessCallback([weak, dismissLater](std::shared_ptr<UIImage> image) {
    auto self = weak.lock();
    if (!self) return;
    nlohmann::ordered_json entry;
    entry["report"] = "cropSuccessCallback";
    // Read inside the callback, so the report shows which thread the answer came on and not the
    // one that dismisses.
    entry["mainThread"] = RunLoop::main().isMainThread();
    entry["image"] = pictureEntry(image, self->nextFile("crop", ".png"));
    self->add(std::move(entry));
    dismissLater();
  });
  manager->setCropFailCallback([weak, dismissLater](NSError error) {
    auto self = weak.lock();
    if (!self) return;
    nlohmann::ordered_json entry;
    entry["report"] = "cropFailCallback";
    entry["mainThread"] = RunLoop::main().isMainThread();
    entry["error"] = {{"domain", error.domain}, {"code", error.code}};
    self->add(std::move(entry));
    dismissLater();
  });
  manager->setCropCancelCallback([weak](std::shared_ptr<UIViewController> controller) {
    auto self = weak.lock();
    if (!self) return;
    nlohmann::ordered_json entry;
    entry["report"] = "cropCancelCallback";
    entry["mainThread"] = RunLoop::main().isMainThread();
    entry["controller"] = controller == hostEditor().editor.lock() ? "editor" : "other";
    self->add(std::move(entry));
    // The controller to leave is handed over here, so it is dismissed directly and not through the
    // queued lookup that the other two callbacks use.
    if (controller) dismiss(*controller);
  });
}


// One sticker source: a text as it is, {"url": TEXT} a URL, {"asset": ID} the library's asset.
std::optional<HXStickerSource> stickerSourceOf(const nlohmann::json& given) {
  if (given.is_string()) return HXStickerSource(given.get<std::string>());
  // Exactly one member is allowed, so an object naming both a URL and an asset is refused and no
  // precedence is needed.
  if (!given.is_object() || given.size() != 1) return std::nullopt;
  if (given.contains("url") && given["url"].is_string()) {
    auto url = NSURL::URLWithString(given["url"].get<std::string>());
    // Text that does not parse as a URL counts as a malformed line, unlike an asset that cannot be
    // found.
    return url ? std::optional(HXStickerSource(*url)) : std::nullopt;
  }
  if (given.contains("asset") && given["asset"].is_string()) {
    auto found = PHAsset::fetchAssetsWithLocalIdentifiers({given["asset"].get<std::string>()});
    return HXStickerSource(found->firstObject());  // a missing asset is a source that gives nothing
  }
  return std::nullopt;
}

// All or nothing: one bad tab or source refuses the whole list, so no partly built set reaches the
// editor.
std::optional<HXPhotoEditStickerContents> stickerTabsOf(const nlohmann::json& given) {
  if (!given.is_array()) return std::nullopt;
  HXPhotoEditStickerContents tabs;
  for (const auto& tab : given) {
    // The title must be present but may be null. Null becomes an empty optional and not an empty
    // text.
    if (!tab.is_object() || !tab.contains("title") || !(tab["title"].is_string() || tab["title"].is_null()) ||
        !tab.contains("contents") || !tab["contents"].is_array())
      return std::nullopt;
    std::vector<HXStickerSource> contents;
    for (const auto& source : tab["contents"]) {
      auto made = stickerSourceOf(source);
      if (!made) return std::nullopt;
      contents.push_back(std::move(*made));
    }
    std::optional<std::string> title;
    if (tab["title"].is_string()) title = tab["title"].get<std::string>();
    tabs.push_back(HXStickerContent::stickerContentWithTitle(std::move(title), std::move(contents)));
  }
  return tabs;
}

// The JSON type decides the stored type, and key names are not checked except for arrays, which
// are accepted for two keys only. A number or text under the wrong key is therefore passed on for
// the editor to judge.
std::optional<HXPhotoEditAttributes> attributesOf(const nlohmann::json& given) {
  HXPhotoEditAttributes attrs;
  for (const auto& [key, value] : given.items()) {
    if (value.is_number() || value.is_boolean()) {
      // Flags are stored as 1.0 or 0.0, since the attribute map keeps numbers as double.
      attrs[key] = value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>();
    } else if (value.is_string()) {
      attrs[key] = value.get<std::string>();
    } else if (value.is_array() && key == HXPhotoEditCropExtraAspectRatioAttributeName) {
      HXPhotoEditExtraAspectRatios ratios;
      for (const auto& ratio : value) {
        if (!ratio.is_array() || ratio.size() != 2 || !ratio[0].is_number_integer() || !ratio[1].is_number_integer())
          return std::nullopt;
        const auto w = ratio[0].get<int64_t>(), h = ratio[1].get<int64_t>();
        // Checked before narrowing to 32 bits: 2147483648 is refused here, where the cast would
        // turn it into a negative width.
        if (w < INT32_MIN || w > INT32_MAX || h < INT32_MIN || h > INT32_MAX) return std::nullopt;
        ratios.push_back(HXExtraAspectRatio::extraAspectRatioWithWidth(int32_t(w), int32_t(h)));
      }
      attrs[key] = std::move(ratios);
    } else if (value.is_array() && key == HXPhotoEditStickerContentsAttributeName) {
      auto tabs = stickerTabsOf(value);
      if (!tabs) return std::nullopt;
      attrs[key] = std::move(*tabs);
    } else {
      return std::nullopt;
    }
  }
  return attrs;
}

// An absent key passes, so defaults can apply later. A present one must be a whole number of at
// least 0: -1 and 2.0 are both refused.
bool isCount(const nlohmann::json& m, const char* key) {
  return !m.contains(key) || (m[key].is_number_integer() && m[key].get<int64_t>() >= 0);
}

// Expects an object that has "image", which serve makes sure of. The refusals come before the
// first change to shared state, so a line that fails leaves the previous delegate and its log as
// they were.
HostLineAnswer open(const nlohmann::json& m) {
  if (!m["image"].is_string() || !isCount(m, "operationType") || !isCount(m, "defaultOperationType") ||
      !isCount(m, "orientation") || (m.contains("naviHeight") && !m["naviHeight"].is_number()) ||
      (m.contains("attributes") && !m["attributes"].is_object()) ||
      (m.contains("delegate") && m["delegate"] != "cancel" && m["delegate"] != "cancelPhotoEdit") ||
      (m.contains("crop") && !m["crop"].is_object()) || (m.contains("output") && !m["output"].is_string()))
    return fail(kUsage);
  // Starts as an empty map, not an empty optional, so that a line without "attributes" differs
  // from one whose attributes could not be read.
  std::optional<HXPhotoEditAttributes> attrs = HXPhotoEditAttributes{};
  if (m.contains("attributes")) attrs = attributesOf(m["attributes"]);
  if (!attrs) return fail(kUsage);
  // One editor at a time. A second one would take over the single HostEditor, and the first could
  // no longer be reached.
  if (hostEditor().editor.lock()) return fail("a photo editor is open");
  const auto path = m["image"].get<std::string>();
  auto image = UIImage::imageWithContentsOfFile(path);
  if (!image) return fail("cannot read the picture " + path);
  auto core = QLRCore::Instance();
  auto presenter = core ? core->persentViewController() : nullptr;
  // A view controller can present only one other at a time, so if the core's controller is already
  // presenting, the one now showing is used instead.
  if (!presenter || presenter->presentedViewController()) presenter = vn_findCurrentShowingViewController();
  if (!presenter) return fail("no window to open the photo editor in");

  auto& state = hostEditor();
  // A new delegate for each editor, so its log starts empty and the reports of the one before are
  // dropped.
  state.delegate = std::make_shared<HostEditorDelegate>();
  state.delegate->answersDidCancel = m.value("delegate", std::string("cancel")) == "cancel";
  if (m.contains("output")) {
    state.delegate->output = m["output"].get<std::string>();
    // File names are appended directly to the folder, so "shots" has to become "shots/". Otherwise
    // crop-1.png would end up as shotscrop-1.png.
    if (state.delegate->output.empty() || state.delegate->output.back() != '/') state.delegate->output += '/';
  }
  // A fixed-size crop is opened as the camera and the picker grid open it: the option, the
  // unedited picture and the callbacks left in the manager first, then the crop-only set.
  std::shared_ptr<ZPGalleryOption> option;
  if (m.contains("crop")) {
    // The crop settings are wrapped under "crop" again because the option is read from a whole
    // options object.
    option = ZPGalleryOption::optionWithJSON({{"crop", m["crop"]}}, CGRectZero);
    auto manager = VNQMImageManager::manager();
    manager->setOption(option);
    manager->setOriginalEditImage(image);
    // The delegate passes itself in so that the callbacks can hold it weakly.
    state.delegate->installCropCallbacks(state.delegate);
  }
  // The openers' order: the bar height, the delegate and the attributes, the tools, then the picture.
  auto editor = HXPhotoEditingController::initWithOrientation(m.value("orientation", int64_t(1)));
  editor->setNaviHeight(m.value("naviHeight", 0.0));
  editor->setDelegate(state.delegate);
  editor->setOperationAttrs(std::move(*attrs));
  if (m.contains("defaultOperationType")) editor->setDefaultOperationType(m["defaultOperationType"].get<uint64_t>());
  // An explicit tool set wins over the crop-only one, which is the default when "crop" is given.
  if (m.contains("operationType")) editor->setOperationType(m["operationType"].get<uint64_t>());
  else if (option) editor->setOperationType(HXPhotoEditOperationTypeCrop);
  // Comes after the tools because the picture can narrow them: an animated one turns 45 into 37.
  // Choosing the tools afterwards would bring the removed bit back.
  editor->setEditImage(image);
  editor->setOption(option);
  auto nav = UINavigationController::initWithRootViewController(editor);
  nav->setModalPresentationStyle(UIModalPresentationStyle::FullScreen);
  // The editor draws its own bar at the top.
  nav->setNavigationBarHidden(true);
  presenter->presentViewController(nav, true);
  // Kept weakly. From here on the presented navigation controller is what keeps the editor alive.
  state.editor = editor;
  // Neither an error nor output, so serve goes on to the other parts of the same line.
  return {};
}

const char* stickerKind(YRStickerContentType type) {
  switch (type) {
    case YRStickerContentType::URL: return "url";
    case YRStickerContentType::FileURL: return "file";
    case YRStickerContentType::Asset: return "asset";
    default: return "other";
  }
}

// The open sticker bar: each tab's title and stickers (kind, load state and, for a sticker
// whose cell shows on screen, the point a tap chooses it at); null while the bar is closed.
nlohmann::ordered_json stickerBarState(HXPhotoEditingController& editor) {
  auto bar = editor.edit_sticker_toolBar();
  // A bar that has been built but is in no view counts as closed, so both cases give null.
  if (!bar || !bar->superview()) return nullptr;
  nlohmann::ordered_json out;
  auto display = bar->stickerDisplayView();
  out["loaded"] = display != nullptr;
  out["tabs"] = nlohmann::ordered_json::array();
  // Before the display view exists the answer is "loaded": false with no tabs, which tells a
  // caller to ask again later.
  if (!display) return out;
  std::vector<std::shared_ptr<YRImageCollectionViewCell>> cells;
  // A std::function because the lambda has to call itself. A hidden view is skipped with
  // everything below it, so cells in a hidden page get no tap point.
  std::function<void(const UIView&)> walk = [&](const UIView& v) {
    for (const auto& sub : v.subviews()) {
      if (sub->isHidden()) continue;
      if (auto cell = std::dynamic_pointer_cast<YRImageCollectionViewCell>(sub)) cells.push_back(cell);
      walk(*sub);
    }
  };
  walk(*display);
  auto window = bar->window();
  // Without a window the rectangle is empty and contains no point, so no sticker is given one.
  const CGRect screen = window ? window->bounds() : CGRectZero;
  const auto& titles = display->titles();
  const auto& contents = display->contents();
  for (size_t i = 0; i < titles.size(); ++i) {
    nlohmann::ordered_json tab;
    tab["title"] = titles[i]->title().value_or("");
    tab["selected"] = titles[i] == display->selectTitleMoel();
    tab["stickers"] = nlohmann::ordered_json::array();
    // Guards against fewer content lists than titles. A tab without its list is reported with no
    // stickers.
    for (const auto& content : i < contents.size() ? contents[i] : std::vector<std::shared_ptr<YRStickerContent>>{}) {
      nlohmann::ordered_json sticker;
      sticker["kind"] = stickerKind(content->type());
      sticker["state"] = content->state();
      for (const auto& cell : cells) {
        // Cells are matched by the content object they show and not by position, since only part
        // of a tab's stickers need have a cell.
        if (cell->content() != content) continue;
        const CGRect b = cell->bounds();
        const CGPoint p = cell->convertPoint({b.size.width / 2, b.size.height / 2}, nullptr);
        // The middle of the cell has to be on screen. One that is half scrolled out with its
        // middle beyond the edge is listed without a point, as a tap there would miss.
        if (CGRectContainsPoint(screen, p)) sticker["point"] = {p.x, p.y};
      }
      tab["stickers"].push_back(std::move(sticker));
    }
    out["tabs"].push_back(std::move(tab));
  }
  return out;
}

// May be asked right after opening, before the bars and views are built, so each part is checked
// for null and reported as false, 0 or null instead.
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
  bool clipBar = false;
  // Asking a view controller for its view loads it. The check keeps a state query from building
  // the editor as a side effect.
  if (editor.isViewLoaded())
    for (const auto& sub : editor.view()->subviews()) clipBar = clipBar || dynamic_cast<HXClipToolbar*>(sub.get());
  out["clipToolBar"] = clipBar;
  out["naviBarHidden"] = editor.edit_naviBar() && editor.edit_naviBar()->isHidden();
  out["toolBarHidden"] = toolbar && toolbar->isHidden();
  out["textBar"] = editor.textBar() != nullptr;
  auto clipping = editing ? editing->clippingView() : nullptr;
  // Each layer is reached through the one around it, and a missing one makes the rest null, ending
  // in a count of 0.
  auto zooming = clipping ? clipping->zoomingView() : nullptr;
  auto stickers = zooming ? zooming->stickerView() : nullptr;
  out["stickers"] = stickers ? stickers->subviews().size() : 0;
  out["stickerBar"] = stickerBarState(editor);
  out["stickerBarCache"] = editor.stickerBarCacheResource().has_value();
  return out;
}
}  // namespace

// Checks the types of "log", "state" and "tool" before doing anything, so a malformed value does
// not leave an editor half handled.
HostLineAnswer HXPhotoEditorHostControl::serve(const nlohmann::json& line) {
  const auto& m = line["photoEditor"];
  if (!m.is_object() || (m.contains("log") && !m["log"].is_boolean()) || (m.contains("state") && !m["state"].is_boolean()))
    return fail(kUsage);
  // One bit only: 8 passes, while 12, which is 8 + 4, and 0 are refused. Testing for a positive
  // number first keeps negative values away from the unsigned conversion.
  if (m.contains("tool") && !(m["tool"].is_number_integer() && m["tool"].get<int64_t>() > 0 &&
                               std::has_single_bit(m["tool"].get<uint64_t>())))
    return fail(kUsage);
  if (m.contains("image")) {
    // A failed open ends the line, so its tool, log and state are not looked at. After a
    // successful one they apply to the new editor.
    if (auto answer = open(m); answer.error) return answer;
  } else if (!m.contains("log") && !m.contains("state") && !m.contains("tool")) {
    return fail(kUsage);
  }
  if (m.contains("tool")) {
    auto editor = hostEditor().editor.lock();
    // The toolbar has to exist as well, so an editor whose view is not built yet gets the same
    // answer as none.
    if (!editor || !editor->edit_toolBar()) return fail("no photo editor is open");
    const auto bit = m["tool"].get<uint64_t>();
    // With the set 37, which is 32 + 4 + 1, tool 4 is accepted and tool 8 refused.
    if (!(editor->operationType() & bit)) return fail("the editor does not offer the tool " + std::to_string(bit));
    // Operation bits and toolbar tags are numbered differently, so the bit is translated before it
    // reaches the menu. The call then takes the same path as a press on the button.
    editor->edit_toolBar()->selectMainMenuIndex(HXEditToolbarTypeForOperation(bit));
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (m.value("log", false)) {
    // Read from the delegate and not the editor, so the final report can still be fetched after
    // the editor has been dismissed.
    auto delegate = hostEditor().delegate;
    out["reports"] = delegate ? delegate->reports() : nlohmann::ordered_json::array();
  }
  if (m.value("state", false)) {
    auto editor = hostEditor().editor.lock();
    // A closed editor is a normal answer here and not an error, unlike in the tool branch, which
    // needs one to act on.
    out["state"] = editor ? editorState(*editor) : nlohmann::ordered_json{{"open", false}};
  }
  // A line that only opened an editor or chose a tool prints nothing.
  if (out.empty()) return {};
  nlohmann::ordered_json printed;
  printed["photoEditor"] = std::move(out);
  return {std::nullopt, std::move(printed)};
}

// The key here must be the one serve reads from the line, since serve looks it up without checking
// that it is there.
void registerPhotoEditorHostLines(HostLineRegistry& lines) { lines.add("photoEditor", HXPhotoEditorHostControl::serve); }
