#pragma once
// The system share sheet as the user meets it: what the app offered to share (each item
// described as text: "text: ...", "image: WxH", "url: ..."), whether it came as a popover,
// and the user's answer, shared or cancelled, given by tests or the host's
// {"shareSheet": ...} line. Main thread only.
#include <functional>
#include <string>
#include <vector>

struct ShareSheetOffer {
  std::vector<std::string> items;
  bool popover = false;
};

class ShareSheets {
 public:
  static ShareSheets& current();
  // The phone's share targets, as the sheet lists them.
  static const std::vector<std::string>& targets();

  // The sheet is on screen; `answer` learns whether the user shared.
  void present(ShareSheetOffer offer, std::function<void(bool completed)> answer);
  // The user shares or cancels on the sheet on screen; false when none is.
  bool answer(bool completed);
  bool isShowing() const { return static_cast<bool>(answer_); }

  const std::vector<ShareSheetOffer>& offers() const { return offers_; }
  void reset();

 private:
  std::vector<ShareSheetOffer> offers_;
  std::function<void(bool)> answer_;
};
