#pragma once
// The media editors' text tool: opens the full-screen text bar over an editor (one at a time,
// found by its tag), turns the text it gives back into a text sticker on the editing surface
// (a new one, or the one being edited), and slides the bar away again. Each editor answers the
// bar's delegate calls by handing them here. Main thread only; the bar belongs to the editor's
// view.
#include <cstdint>
#include <functional>
#include <memory>

class HXBaseEditingController;
class HXText;
class HXTextBar;
class HXTextBarDelegate;
class UIView;

class HXTextBarPresenter {
 public:
  static constexpr int64_t kTextBarTag = 32735;

  // The editor the bar opens over.
  struct Editor {
    std::shared_ptr<HXBaseEditingController> controller;  // its view, colours and notices
    std::shared_ptr<HXTextBarDelegate> delegate;          // the bar's delegate
    std::shared_ptr<UIView> surface;                      // the editing view the stickers go on
    double topBarHeight = 0, naviHeight = 0;
    std::function<void(bool hide)> setBarsHidden;
  };

  // The text bar while it shows over `view`.
  static std::shared_ptr<HXTextBar> textBar(UIView& view);
  // Opens the bar on `text` (new text when null, in `colourIndex`); nothing while one shows.
  // The bars hide once it is up.
  static void show(const Editor& editor, const std::shared_ptr<HXText>& text, int64_t colourIndex);
  // hx_textBarController:didFinishText: a text makes or replaces the sticker, none removes the
  // one being edited; then as cancel.
  static void finish(const Editor& editor, HXTextBar& bar, const std::shared_ptr<HXText>& text);
  // The bars come back, the edited sticker is active again and the bar slides away.
  static void cancel(const Editor& editor, HXTextBar& bar);
};
