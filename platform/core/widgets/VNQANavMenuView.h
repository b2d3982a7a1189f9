#pragma once
// The app window's navigation menu on screen: a dimmed cover with a panel of a header row and
// one row per entry (icon, text, check mark). Taps go to its blocks: the header, an entry by
// index, or the cover (dismissed). Main thread only; owned by the app window while shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"

class UIButton;
class VNQANavMenuStore;

class VNQANavMenuView : public UIView {
 public:
  static constexpr double kRowHeight = 44, kPanelWidth = 200;

  explicit VNQANavMenuView(std::shared_ptr<VNQANavMenuStore> store);
  // The menu with its cover's tap recognizer.
  static std::shared_ptr<VNQANavMenuView> menuWithStore(std::shared_ptr<VNQANavMenuStore> store);

  std::shared_ptr<VNQANavMenuStore> store() const { return store_; }
  std::function<void()> onHeader;
  std::function<void(int64_t)> onItem;
  std::function<void()> onCover;

  // The rows, header first.
  const std::vector<std::shared_ptr<UIButton>>& rows() const { return rows_; }

 protected:
  void layoutSubviews() override;

 private:
  void handleCoverTap(CGPoint point);

  std::shared_ptr<VNQANavMenuStore> store_;
  std::shared_ptr<UIView> panel_;
  std::vector<std::shared_ptr<UIButton>> rows_;
};
