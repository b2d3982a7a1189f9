#include "platform/device/ShareSheets.h"

ShareSheets& ShareSheets::current() {
  static ShareSheets sheets;
  return sheets;
}

const std::vector<std::string>& ShareSheets::targets() {
  static const std::vector<std::string> names{"Messages", "Mail", "Copy", "Files"};
  return names;
}

void ShareSheets::present(ShareSheetOffer offer, std::function<void(bool completed)> answer) {
  offers_.push_back(std::move(offer));
  answer_ = std::move(answer);
}

bool ShareSheets::answer(bool completed) {
  if (!answer_) return false;
  auto answer = std::move(answer_);
  answer_ = nullptr;
  answer(completed);
  return true;
}

void ShareSheets::reset() { *this = ShareSheets(); }
