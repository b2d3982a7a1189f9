#pragma once
// A window group: member windows shown as switchable pages in a parent window, one selected
// at a time. Members load when they are first shown; a change of selection posts
// H5CoreWebviewGroupSelectchanged. Held by the app window under its id; holds its members
// weakly (the app owns its windows). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/NSObject.h"

class QLRCoreAppFrame;

class H5CoreWebviewGroup : public NSObject {
 public:
  // `options`: "selected", the index selected at first (0 when missing or out of range).
  H5CoreWebviewGroup(std::string groupID, nlohmann::json options,
                     const std::vector<std::shared_ptr<QLRCoreAppFrame>>& subWebviews);

  const std::string& groupID() const { return groupID_; }
  const nlohmann::json& options() const { return options_; }
  std::vector<std::shared_ptr<QLRCoreAppFrame>> subWebviews() const;
  int64_t selectIndex() const { return selectIndex_; }
  // The window the group is shown in, when it is shown.
  const std::optional<std::string>& parentID() const { return parentID_; }

  // Selects member `index` and, when the group is shown, shows it (loading it the first time)
  // and hides the others. An index out of range, or the selected one, does nothing.
  void setSelectIndex(int64_t index);
  // Shows the group in `parent`: the members become its child windows, the selected one shown.
  void appendToFrame(const std::shared_ptr<QLRCoreAppFrame>& parent);

 private:
  void showSelected();

  const std::string groupID_;
  const nlohmann::json options_;
  std::vector<std::weak_ptr<QLRCoreAppFrame>> members_;
  int64_t selectIndex_ = 0;
  std::optional<std::string> parentID_;
};
