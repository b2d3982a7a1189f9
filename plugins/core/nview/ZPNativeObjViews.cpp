// Native views: making, restyling, showing and closing them by id, their draw items, inputs,
// image sliders, animation and touch listeners.
#include <algorithm>
#include <cctype>

#include "plugins/core/nview/ZPBitmapObj.h"
#include "plugins/core/nview/ZPNativeObj.h"
#include "plugins/core/nview/ZPNativeObjActions.h"
#include "platform/core/nview/H5CoreTool.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreAppWindow.h"
#include "platform/core/base/QLRNViewStringConstants.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/nview/ZPNVInputControl.h"
#include "platform/core/nview/ZPNativeImageSliderView.h"
#include "platform/core/nview/ZPNativeNavigationbar.h"
#include "platform/core/nview/ZPNativeView.h"
#include "platform/core/base/ZPObject.h"
#include "platform/ui/UITextField.h"
#include "platform/foundation/NSStringCase.h"

using nlohmann::json;
using P = ZPPluginParamHelper;

namespace {

// A draw id slot: read only when the page passed at least `needed` slots.
std::optional<std::string> drawIdAt(const ZPMethod& method, size_t index, size_t needed) {
  // Callers pass the slot index and that index plus one, such as 5 and 6. A shorter call therefore
  // draws without an id instead of failing.
  if (!method.arguments.is_array() || method.arguments.size() < needed) return std::nullopt;
  return P::stringValueOrNone(method.getArgumentAtIndex(index));
}

// The input styles with the calling web view's id under "wid"; none for a non-dictionary.
json processInputStyle(const json& styles, const json& options) {
  // Works on a copy, so the page's own styles stay as they are. A "wid" the page set itself is
  // replaced by the caller's id. Without "_A" in the options the styles go through unchanged.
  if (!styles.is_object()) return nullptr;
  json processed = styles;
  if (auto wid = P::stringValueOrNone(P::member(options, "_A"))) processed["wid"] = *wid;
  return processed;
}
}  // namespace

// ---- lookups and answers ----

std::shared_ptr<ZPNativeView> ZPNativeObj::nativeViewById(const json& viewUUID) const {
  // Gives null for no app, a non-string slot or an unknown id. The actions below lean on this
  // single check and do nothing, or answer null or false, when it fails.
  auto app = appContext();
  if (!app || !viewUUID.is_string()) return nullptr;
  return app->appWindow().getNativeViewById(viewUUID.get<std::string>());
}

// The string is wrapped as JSON so that this entry point shares the lookup and its null cases with
// the page actions.
std::shared_ptr<UIView> ZPNativeObj::__getNativeViewById(const std::string& viewUUID) {
  return nativeViewById(json(viewUUID));
}

// Searches by the id the page chose, not by the generated view uuid that the other lookup takes.
std::shared_ptr<UIView> ZPNativeObj::__getNativeViewByJSId(const std::string& jsId) {
  auto app = appContext();
  return app ? app->appWindow().getNativeViewByJSId(jsId) : nullptr;
}

// "_A" is the key processInputStyle reads back as the input's "wid". An empty id gives an empty
// object, so no owner is recorded.
json ZPNativeObj::optionsWithJSexecWebviewId(const std::string& webviewId) {
  return webviewId.empty() ? json::object() : json{{"_A", webviewId}};
}

// Inputs belong to the page that opened this one, if there is one. If p1 opened p2, a call from p2
// gives {"_A": "p1"}; without an opener it gives {"_A": "p2"}.
json ZPNativeObj::openerDrawOptions(const std::string& htmlID) const {
  auto app = appContext();
  auto frame = app ? app->appWindow().getFrameByID(htmlID) : nullptr;
  if (frame && frame->opener()) return optionsWithJSexecWebviewId(*frame->opener());
  return optionsWithJSexecWebviewId(htmlID);
}

// Resolves a page path against the calling page's base URL, or an empty base when there is no
// calling frame. This is mapping only: whether the app may read the result is decided in
// readablePath.
std::optional<std::string> ZPNativeObj::sysPath(const std::string& pagePath) const {
  auto app = appContext();
  if (!app || pagePath.empty()) return std::nullopt;
  auto frame = JSFrameContext();
  auto mapped = JLPathUtil::h5Path2SysPath(pagePath, frame ? frame->baseURL() : std::string(), *app);
  if (!mapped || mapped->empty()) return std::nullopt;
  return mapped;
}

// Use this one before opening a file a page has named. A path that does not map and one the app
// may not read both give nothing, so callers cannot tell them apart.
std::optional<std::string> ZPNativeObj::readablePath(const std::string& pagePath) const {
  auto path = sysPath(pagePath);
  auto app = appContext();
  if (!path || !app || !JLPathUtil::allowsReadPath(*path, *app)) return std::nullopt;
  return path;
}

void ZPNativeObj::toCallback(const std::string& callbackId, const std::string& withReslut,
                             const std::string& inWebview) {
  // Without a target page the base class delivers the answer. With one, the answer goes to that
  // page's frame, and it is dropped silently if the frame no longer exists.
  if (inWebview.empty()) return ZPPlugin::toCallback(callbackId, withReslut);
  auto app = appContext();
  if (auto frame = app ? app->frameWithId(inWebview) : nullptr) frame->deliverCallback(callbackId, withReslut);
}

void ZPNativeObj::toSucessCallback(const std::string& callbackId, const std::string& inWebview, const json& withJSON,
                                   bool keepCallback) {
  // Wraps the JSON as an OK result and routes it through toCallback, so the rule for the empty
  // page id applies here too. Pass true for keepCallback when more answers will follow under the
  // same id.
  auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusOK, withJSON);
  result.setKeepCallback(keepCallback);
  toCallback(callbackId, result.toJSONString(), inWebview);
}

void ZPNativeObj::drag_view(const std::shared_ptr<UIView>& view, int64_t doAction) {
  // The caller hands over a plain UIView. Anything that is not a native view is ignored.
  auto native = std::dynamic_pointer_cast<ZPNativeView>(view);
  auto app = appContext();
  if (!native || !app) return;
  auto& window = app->appWindow();
  // The codes are 2 to show, 3 to hide and 4 to close. Other values do nothing.
  if (doAction == 2) window.showNView(native);
  else if (doAction == 3) window.hiddenNView(native);
  else if (doAction == 4) window.closeNView(native);
}

// ---- making, restyling, drawing ----

std::shared_ptr<ZPNativeView> ZPNativeObj::createNativeViewById(const json& jsId, const std::string& viewUUID,
                                                                const json& styles, const json& drawItems,
                                                                const json& viewType, const json& options) {
  // The shared path for View and crateSubNViews: prepare the styles, let the window create the
  // view, connect it to this plugin, then draw the first items. Without an app it returns null.
  auto app = appContext();
  if (!app) return nullptr;
  // Styles that are not an object become null, so the window sees either an object or nothing.
  json viewStyles = styles.is_object() ? styles : json();
  std::optional<std::string> type;
  // A view with a type needs the calling page's base URL in its styles, so null styles are turned
  // into an object first. A view without a type gets its styles untouched.
  if (viewType.is_string()) {
    type = viewType.get<std::string>();
    if (!viewStyles.is_object()) viewStyles = json::object();
    auto frame = JSFrameContext();
    viewStyles[g_qlr_string_baseURL] = frame ? frame->baseURL() : std::string();
  }
  auto view = app->appWindow().createNativeViewById(viewUUID, P::stringValueOrNone(jsId), viewStyles, type);
  // The contexts are set before the first items are drawn, so the view is already tied to the
  // plugin when drawItems runs.
  view->setContext(std::static_pointer_cast<ZPNativeViewContext>(selfAs<ZPNativeObj>()));
  view->setJSContext(selfAs<ZPPlugin>());
  // A view may carry an image slider inside it, which needs the plugin set separately.
  if (auto slider = view->imageSlider()) slider->setContext(selfAs<ZPPlugin>());
  // The parameter drawItems hides the method of the same name, so this-> is required.
  if (drawItems.is_array()) this->drawItems(view, drawItems, options);
  return view;
}

void ZPNativeObj::drawItems(const std::shared_ptr<ZPNativeView>& view, const json& items, const json& options) {
  // The null check lets callers such as view_draw pass a failed lookup straight in.
  if (!view || !items.is_array()) return;
  // Items are drawn in list order. An entry that is not an object or has an unknown tag is skipped
  // without stopping the rest.
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    // Lowercased, so "IMG" and "img" draw the same thing. An absent tag becomes an empty string
    // and matches no branch.
    const std::string tag = lowercaseString(P::getStringValueInDict(item, g_qlr_string_tag, ""));
    const auto drawID = P::stringValueOrNone(P::member(item, g_qlr_string_id));
    const json& position = P::member(item, g_qlr_string_position);
    if (tag == "img") {
      __drawBitmap(P::member(item, g_qlr_string_src), P::member(item, "sprite"), position, drawID, view);
    } else if (tag == "rect") {
      // A "rectStyles" object takes precedence over "color". With neither, the rectangle is filled
      // with #FFFFFF.
      const json& rectStyles = P::member(item, "rectStyles");
      view->drawRect(position,
                     rectStyles.is_object() ? rectStyles
                                            : json(P::getStringValueInDict(item, g_qlr_string_color, "#FFFFFF")),
                     drawID);
    } else if (tag == "font" || tag == "richtext") {
      // The last argument is an empty page id, so text drawn from an item list gets no "wid",
      // unlike text drawn through the drawText action.
      __drawText(P::member(item, g_qlr_string_text), tag == "richtext", position, P::member(item, "textStyles"), drawID,
                 view, "");
    } else if (tag == "input") {
      // The options matter for this tag alone: they name the page that the input will belong to.
      view->newInputControl(position, processInputStyle(P::member(item, "inputStyles"), options), drawID);
    }
  }
}

void ZPNativeObj::__setNativeView(const std::shared_ptr<ZPNativeView>& view, const json& style) {
  if (!view || !style.is_object()) return;
  // The options go in before the layout below, which has to work with the new values.
  view->setOptions(style);
  auto app = appContext();
  if (!app) return;
  // A view appended to a page, marked 3 by crateSubNViews and Navigationbar, is laid out again
  // through its parent frame. One marked 2 is laid out by the window. For other values the options
  // are stored and no layout is asked for.
  if (view->belongTo() == 3 && view->parent()) {
    if (auto frame = app->appWindow().getFrameByID(*view->parent())) frame->layoutApplyOptions();
  } else if (view->belongTo() == 2) {
    app->appWindow().layoutNView(view);
  }
}

void ZPNativeObj::__drawText(const json& text, bool isRichText, const json& inRect, const json& textStyles,
                             const std::optional<std::string>& DrawID, const std::shared_ptr<ZPNativeView>& inNativeObj,
                             const std::string& webviewId) {
  if (!inNativeObj) return;
  json styles = textStyles.is_object() ? textStyles : json();
  // The page id is added only to an existing style object. Text without styles carries no "wid".
  if (styles.is_object() && !webviewId.empty()) styles["wid"] = webviewId;
  // A "fontSrc" file is turned into a family name, which then replaces any "family" in the styles.
  // If the path may not be read or the font does not load, the text is still drawn with the styles
  // it came with.
  if (auto fontSrc = P::stringValueOrNone(P::member(styles, g_qlr_string_fontSrc))) {
    auto core = QLRCore::Instance();
    if (auto path = readablePath(*fontSrc); path && core) {
      // Fonts are remembered in the core under their system path. A second text with the same file
      // takes the stored name and does not load the font again.
      const json known = core->getItemForKey(*path);
      if (known.is_object() && P::member(known, g_qlr_string_name).is_string()) {
        styles[g_qlr_string_family] = known[g_qlr_string_name];
      } else if (auto family = H5CoreTool::dynamicLoadFont(*path)) {
        // A file that loads no font is not remembered, so a later fixed file loads.
        styles[g_qlr_string_family] = *family;
        // The description is stored only if it is an object. Otherwise the family still applies to
        // this text, and the next draw loads the file again.
        const json meta = H5CoreTool::dynamicLoadFontMeta(*path);
        if (meta.is_object()) core->setItem(meta, *path);
      }
    }
  }
  // Null text becomes an empty string, and a rectangle that is not an object becomes null.
  inNativeObj->drawText(P::getStringValue(text, ""), isRichText, inRect.is_object() ? inRect : json(), styles, DrawID);
}

void ZPNativeObj::__drawBitmap(const json& source, const json& withSprite, const json& withPosition,
                               const std::optional<std::string>& withDrawId,
                               const std::shared_ptr<ZPNativeView>& inNativeObj) {
  if (!inNativeObj) return;
  // A string is a file path from the page. If it may not be read, the draw still happens with an
  // empty path, so the draw id and position reach the view.
  if (source.is_string()) {
    auto path = readablePath(source.get<std::string>());
    inNativeObj->drawImage(path ? *path : std::string(), withSprite, withPosition, withDrawId);
    return;
  }
  // Any other source is taken as a reference to a bitmap by its "__id__". Asking for its image can
  // reload a recycled picture. An unknown bitmap is drawn as a null image rather than skipped.
  std::shared_ptr<UIImage> image;
  if (auto id = P::stringValueOrNone(P::member(source, "__id__")))
    if (auto bitmap = bitmapById(*id)) image = bitmap->imgObj();
  inNativeObj->drawImage(image, withSprite, withPosition, withDrawId);
}

// ---- actions: views ----

void ZPNativeObj::View(const ZPMethod& method) {
  // The slots are the page's id, the uuid, styles, draw items and type. Without a uuid no view is
  // made, since later calls would have no way to find it.
  auto uuid = P::stringValueOrNone(method.getArgumentAtIndex(1));
  if (!uuid) return;
  createNativeViewById(method.getArgumentAtIndex(0), *uuid, method.getArgumentAtIndex(2), method.getArgumentAtIndex(3),
                       method.getArgumentAtIndex(4), optionsWithJSexecWebviewId(method.htmlID));
}

void ZPNativeObj::crateSubNViews(const ZPMethod& method) {
  auto app = appContext();
  if (!app || !method.arguments.is_array()) return;
  // Computed once for the whole call, since all descriptions come from the same page. Inputs in
  // these views go to the opener when there is one.
  const json options = openerDrawOptions(method.htmlID);
  for (const auto& description : method.arguments) {
    if (!description.is_object()) continue;
    auto uuid = P::stringValueOrNone(P::member(description, g_qlr_string_uuid));
    // A description may leave out its uuid, and then one is generated. The same value is used to
    // create the view and to append it to the frame.
    const std::string viewUUID = uuid ? *uuid : ZPObject::genUUID("N__nativeView");
    auto view = createNativeViewById(P::member(description, g_qlr_string_id), viewUUID,
                                     P::member(description, g_qlr_string_styles), P::member(description, "tags"),
                                     P::member(description, g_qlr_string_type), options);
    if (!view) continue;
    view->addFeatureMask(2);
    // If the page has a frame, the view is appended and marked 3, which later sends style changes
    // through that frame's layout. If not, the view exists but is attached to nothing.
    if (auto frame = app->appWindow().getFrameByID(method.htmlID)) {
      frame->appendNView(view, viewUUID);
      view->setBelongTo(3);
    }
  }
}

void ZPNativeObj::updateSubNViews(const ZPMethod& method) {
  auto app = appContext();
  if (!app || !method.arguments.is_array()) return;
  // Uses the calling page itself, not its opener as crateSubNViews does.
  const json options = optionsWithJSexecWebviewId(method.htmlID);
  for (const auto& description : method.arguments) {
    auto jsId = P::stringValueOrNone(P::member(description, g_qlr_string_id));
    // Views are found here by the page's own id, not by uuid. Descriptions without a match are
    // skipped and the rest still apply.
    auto view = jsId ? app->appWindow().getNativeViewByJSId(*jsId) : nullptr;
    if (!view) continue;
    // Styles are applied before the items are drawn. Nothing is reset here, so the new "tags" are
    // handed to a view that may already hold draw items.
    __setNativeView(view, P::member(description, g_qlr_string_styles));
    drawItems(view, P::member(description, "tags"), options);
  }
}

void ZPNativeObj::Navigationbar(const ZPMethod& method) {
  auto app = appContext();
  // The owning frame is named in slot 3 and need not be the calling page. The frame id, the uuid
  // and the app are all required.
  auto frameId = P::stringValueOrNone(method.getArgumentAtIndex(3));
  auto uuid = P::stringValueOrNone(method.getArgumentAtIndex(1));
  if (!app || !frameId || !uuid) return;
  auto& window = app->appWindow();
  const json& styles = method.getArgumentAtIndex(2);
  // A repeated call with the same uuid updates the bar in place and returns. Its name, "tags" and
  // owning frame are not read again. If the uuid belongs to another kind of view, the cast gives
  // null and creation goes ahead.
  if (auto bar = std::dynamic_pointer_cast<ZPNativeNavigationbar>(window.getNativeViewById(*uuid))) {
    bar->setOptions(styles);
    bar->layoutInSuperview();
    return;
  }
  auto self = std::static_pointer_cast<ZPNativeViewContext>(selfAs<ZPNativeObj>());
  auto bar = window.createNavigationbarById(*uuid, styles.is_object() ? styles : json(), *frameId, self);
  bar->setContext(self);
  bar->setJSContext(selfAs<ZPPlugin>());
  if (auto name = P::stringValueOrNone(method.getArgumentAtIndex(0))) bar->setViewName(name);
  auto frame = window.getFrameByID(*frameId);
  // Much like openerDrawOptions, but the opener is taken from the frame in slot 3 while the
  // fallback is the calling page.
  const json options = frame && frame->opener() ? optionsWithJSexecWebviewId(*frame->opener())
                                                : optionsWithJSexecWebviewId(method.htmlID);
  drawItems(bar, P::member(styles, "tags"), options);
  // Without a frame the bar has been created and drawn but is neither appended nor laid out.
  if (!frame) return;
  frame->appendNView(bar, *uuid);
  // Marked as belonging to the frame before layoutNView runs, so the layout sees where the bar
  // sits.
  bar->setBelongTo(3);
  window.layoutNView(bar);
}

void ZPNativeObj::show(const ZPMethod& method) {
  // The lookup returns null when there is no app, so a view found here means appContext() can be
  // used directly. hide and view_close rely on the same rule.
  if (auto view = nativeViewById(method.getArgumentAtIndex(1))) appContext()->appWindow().showNView(view);
}

void ZPNativeObj::hide(const ZPMethod& method) {
  if (auto view = nativeViewById(method.getArgumentAtIndex(1))) appContext()->appWindow().hiddenNView(view);
}

void ZPNativeObj::view_close(const ZPMethod& method) {
  if (auto view = nativeViewById(method.getArgumentAtIndex(1))) appContext()->appWindow().closeNView(view);
}

void ZPNativeObj::setStyle(const ZPMethod& method) {
  // An unknown view or styles that are not an object end in __setNativeView, which checks both.
  __setNativeView(nativeViewById(method.getArgumentAtIndex(1)), method.getArgumentAtIndex(2));
}

ZPSyncResult ZPNativeObj::isVisible(const ZPMethod& method) {
  auto view = nativeViewById(method.getArgumentAtIndex(1));
  // Null tells the page that there is no such view, while false means it exists but is not
  // showing.
  if (!view) return resultWithNull();
  // Being in a superview and not hidden is enough. Hidden parents are not looked at.
  return resultWithBool(view->superview() && !view->isHidden());
}

ZPSyncResult ZPNativeObj::getViewById(const ZPMethod& method) {
  auto app = appContext();
  // The id is in slot 0 here and is the page's own id, whereas most view actions take the uuid
  // from slot 1.
  auto jsId = P::stringValueOrNone(method.getArgumentAtIndex(0));
  auto view = app && jsId ? app->appWindow().getNativeViewByJSId(*jsId) : nullptr;
  if (!view) return resultWithNull();
  // Unset values become an empty string or an empty object, so the page can read these fields
  // without null checks.
  return resultWithJSON({{"id", view->viewName() ? *view->viewName() : ""},
                         {"uuid", view->viewUUID()},
                         {"type", view->identity() ? *view->identity() : ""},
                         {"styles", view->options().is_object() ? view->options() : json::object()}});
}

void ZPNativeObj::view_reset(const ZPMethod& method) {
  if (auto view = nativeViewById(method.getArgumentAtIndex(1))) view->resetDraw();
}

void ZPNativeObj::view_restore(const ZPMethod& method) {
  if (auto view = nativeViewById(method.getArgumentAtIndex(1))) view->restore();
}

void ZPNativeObj::view_draw(const ZPMethod& method) {
  // Adds to what the view already shows. A page that wants a clean start calls view_reset first.
  drawItems(nativeViewById(method.getArgumentAtIndex(1)), method.getArgumentAtIndex(2),
            optionsWithJSexecWebviewId(method.htmlID));
}

void ZPNativeObj::drawText(const ZPMethod& method) {
  // The slots are text, rectangle, styles and an optional draw id from slot 2 on. The calling
  // page's id is passed along and becomes "wid" in the styles.
  __drawText(method.getArgumentAtIndex(2), false, method.getArgumentAtIndex(3), method.getArgumentAtIndex(4),
             drawIdAt(method, 5, 6), nativeViewById(method.getArgumentAtIndex(1)), method.htmlID);
}

void ZPNativeObj::drawRichText(const ZPMethod& method) {
  __drawText(method.getArgumentAtIndex(2), true, method.getArgumentAtIndex(3), method.getArgumentAtIndex(4),
             drawIdAt(method, 5, 6), nativeViewById(method.getArgumentAtIndex(1)), method.htmlID);
}

void ZPNativeObj::view_drawRect(const ZPMethod& method) {
  // The page sends styles in slot 2 and position in slot 3, and the view takes them the other way
  // round, so the swap is needed.
  if (auto view = nativeViewById(method.getArgumentAtIndex(1)))
    view->drawRect(method.getArgumentAtIndex(3), method.getArgumentAtIndex(2), drawIdAt(method, 4, 5));
}

void ZPNativeObj::drawInput(const ZPMethod& method) {
  // Position comes first here, then styles, then the optional draw id. The styles pass through
  // processInputStyle so the input knows its page.
  if (auto view = nativeViewById(method.getArgumentAtIndex(1)))
    view->newInputControl(method.getArgumentAtIndex(2),
                          processInputStyle(method.getArgumentAtIndex(3), optionsWithJSexecWebviewId(method.htmlID)),
                          drawIdAt(method, 4, 5));
}

ZPSyncResult ZPNativeObj::getInputFocusById(const ZPMethod& method) {
  auto view = nativeViewById(method.getArgumentAtIndex(1));
  auto id = P::stringValueOrNone(method.getArgumentAtIndex(2));
  auto control = view && id ? view->inputControlById(*id) : nullptr;
  // An unknown view or input answers false, the same as an input without focus. getInputValueById
  // answers null in that case.
  return resultWithBool(control && control->isFocused());
}

void ZPNativeObj::setInputFocusById(const ZPMethod& method) {
  auto view = nativeViewById(method.getArgumentAtIndex(1));
  auto id = P::stringValueOrNone(method.getArgumentAtIndex(2));
  const json& focus = method.getArgumentAtIndex(3);
  // A focus value that isNumber turns down leaves the input as it was, so an absent argument does
  // not take the focus away.
  if (!view || !id || !P::isNumber(focus)) return;
  if (auto control = view->inputControlById(*id)) control->setFocus(P::getBoolValue(focus, false));
}

ZPSyncResult ZPNativeObj::getInputValueById(const ZPMethod& method) {
  auto view = nativeViewById(method.getArgumentAtIndex(1));
  auto id = P::stringValueOrNone(method.getArgumentAtIndex(2));
  if (!view || !id) return resultWithNull();
  // Searches the direct children of the content view and returns the text of the first input with
  // this id. An unknown id falls through to null, while an empty input answers an empty string.
  for (const auto& subview : view->contentView()->subviews()) {
    auto control = std::dynamic_pointer_cast<ZPNVInputControl>(subview);
    if (control && control->controlID() == id) return resultWithString(control->slaveView()->text());
  }
  return resultWithNull();
}

void ZPNativeObj::drawBitmap(const ZPMethod& method) {
  // Requires all six slots. A shorter call draws nothing, unlike the text and rectangle actions,
  // which merely lose their draw id.
  if (!method.arguments.is_array() || method.arguments.size() < 6) return;
  __drawBitmap(method.getArgumentAtIndex(2), method.getArgumentAtIndex(3), method.getArgumentAtIndex(4),
               P::stringValueOrNone(method.getArgumentAtIndex(5)), nativeViewById(method.getArgumentAtIndex(1)));
}

namespace {
// Shared by setImages and addImages, which differ only in the append flag. As a free function it
// looks the view up through the app window. A view without a slider, or images that are not a
// list, leave everything unchanged.
void setSliderImages(ZPNativeObj& plugin, const ZPMethod& method, bool append) {
  auto app = plugin.appContext();
  const json& images = method.getArgumentAtIndex(2);
  const json& uuid = method.getArgumentAtIndex(1);
  if (!app || !uuid.is_string() || !images.is_array()) return;
  auto view = app->appWindow().getNativeViewById(uuid.get<std::string>());
  auto slider = view ? view->imageSlider() : nullptr;
  if (!slider) return;
  // The images go to the slider together with the calling page's base URL, or an empty one when
  // the call has no frame.
  auto frame = plugin.JSFrameContext();
  slider->setContentImages(images, frame ? frame->baseURL() : std::string(), append);
}
}  // namespace

void ZPNativeObj::setImages(const ZPMethod& method) { setSliderImages(*this, method, false); }
void ZPNativeObj::addImages(const ZPMethod& method) { setSliderImages(*this, method, true); }

ZPSyncResult ZPNativeObj::currentImageIndex(const ZPMethod& method) {
  auto view = nativeViewById(method.getArgumentAtIndex(1));
  auto slider = view ? view->imageSlider() : nullptr;
  // Null separates a view without a slider from index 0.
  return slider ? resultWithInt(slider->currentIndex()) : resultWithNull();
}

void ZPNativeObj::view_clearRect(const ZPMethod& method) {
  // The draw id in slot 3 is optional and is passed on as nothing when the page leaves it out.
  if (auto view = nativeViewById(method.getArgumentAtIndex(1)))
    view->clearRect(method.getArgumentAtIndex(2), P::stringValueOrNone(method.getArgumentAtIndex(3)));
}

void ZPNativeObj::view_animate(const ZPMethod& method) {
  auto view = nativeViewById(method.getArgumentAtIndex(1));
  if (!view) return;
  // The callback is optional. Without it the animation runs and nothing is reported.
  auto callbackId = P::stringValueOrNone(method.getArgumentAtIndex(3));
  // The closure may run after the plugin is gone. It holds a weak reference, so it neither keeps
  // the plugin alive nor answers through a destroyed one. The callback id is copied because the
  // method's data will not last until then.
  view->animationWithOptins(method.getArgumentAtIndex(2), [weak = weakAs<ZPNativeObj>(), callbackId] {
    auto self = weak.lock();
    if (self && callbackId) self->toSucessCallback(*callbackId, int64_t(0));
  });
}

void ZPNativeObj::addEventListener(const ZPMethod& method) {
  // The event name and callback id fall back to empty strings. The calling page's id goes along
  // because one view can get listeners from several pages.
  if (auto view = nativeViewById(method.getArgumentAtIndex(1)))
    view->addEvent(P::getStringValue(method.getArgumentAtIndex(2), ""), P::getStringValue(method.getArgumentAtIndex(3), ""),
                   method.htmlID);
}

void ZPNativeObj::setEventListener(const ZPMethod& method) {
  if (auto view = nativeViewById(method.getArgumentAtIndex(1)))
    view->setEvent(P::getStringValue(method.getArgumentAtIndex(2), ""), P::getStringValue(method.getArgumentAtIndex(3), ""),
                   method.htmlID);
}

void ZPNativeObj::interceptTouchEvent(const ZPMethod& method) {
  // The flag defaults to true, so calling this without an argument turns interception on.
  if (auto view = nativeViewById(method.getArgumentAtIndex(1)))
    view->interceptTouchEvent(P::getBoolValue(method.getArgumentAtIndex(2), true));
}

void ZPNativeObj::setTouchEventRect(const ZPMethod& method) {
  if (auto view = nativeViewById(method.getArgumentAtIndex(1))) view->setTouchEventRect(method.getArgumentAtIndex(2));
}

void ZPNativeObj::updateFromHtml(const ZPMethod& method) {
  if (auto view = nativeViewById(method.getArgumentAtIndex(1))) view->updateFromHtml(method.getArgumentAtIndex(2));
}

void registerZPNativeObjViewActions(ClassBuilder<ZPNativeObj>& builder) {
  using N = ZPNativeObj;
  // Actions are found by these strings, so a name has to match what callers send, including the
  // spelling in "crateSubNViews:" and "toSucessCallback". Renaming a C++ method alone changes
  // nothing for them. The cast on the last entry is needed because toSucessCallback is overloaded
  // and its address would be ambiguous; it picks the version with a target page.
  builder.method("View:", &N::View)
      .method("crateSubNViews:", &N::crateSubNViews)
      .method("updateSubNViews:", &N::updateSubNViews)
      .method("Navigationbar:", &N::Navigationbar)
      .method("show:", &N::show)
      .method("hide:", &N::hide)
      .method("view_close:", &N::view_close)
      .method("setStyle:", &N::setStyle)
      .method("isVisible:", &N::isVisible)
      .method("getViewById:", &N::getViewById)
      .method("view_reset:", &N::view_reset)
      .method("view_restore:", &N::view_restore)
      .method("view_draw:", &N::view_draw)
      .method("drawText:", &N::drawText)
      .method("drawRichText:", &N::drawRichText)
      .method("view_drawRect:", &N::view_drawRect)
      .method("drawInput:", &N::drawInput)
      .method("getInputFocusById:", &N::getInputFocusById)
      .method("setInputFocusById:", &N::setInputFocusById)
      .method("getInputValueById:", &N::getInputValueById)
      .method("drawBitmap:", &N::drawBitmap)
      .method("setImages:", &N::setImages)
      .method("addImages:", &N::addImages)
      .method("currentImageIndex:", &N::currentImageIndex)
      .method("view_clearRect:", &N::view_clearRect)
      .method("view_animate:", &N::view_animate)
      .method("addEventListener:", &N::addEventListener)
      .method("setEventListener:", &N::setEventListener)
      .method("interceptTouchEvent:", &N::interceptTouchEvent)
      .method("setTouchEventRect:", &N::setTouchEventRect)
      .method("updateFromHtml:", &N::updateFromHtml)
      .method("__getNativeViewById:", &N::__getNativeViewById)
      .method("__getNativeViewByJSId:", &N::__getNativeViewByJSId)
      .method("drag_view:doAction:", &N::drag_view)
      .method("toSucessCallback:inWebview:withJSON:keepCallback:",
              static_cast<void (N::*)(const std::string&, const std::string&, const json&, bool)>(&N::toSucessCallback));
}
