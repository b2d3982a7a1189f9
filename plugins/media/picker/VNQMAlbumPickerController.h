#pragma once
// The album list, the picker's root page: a table of the library's albums with posters and
// counts, loaded first without asset models and then at once with them, and again at every
// appearance so the selected counts follow the selection. A tap opens the album's grid.
// Main thread only; the albums are fetched on a global queue.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/UITableViewDataSource.h"
#include "platform/ui/UIViewController.h"

class UITableView;
class VNQMAlbumModel;
class VNQMImagePickerController;

class VNQMAlbumPickerController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
 public:
  bool isFirstAppear() const { return isFirstAppear_; }
  void setIsFirstAppear(bool first) { isFirstAppear_ = first; }
  int64_t columnNumber() const { return columnNumber_; }
  void setColumnNumber(int64_t columns) { columnNumber_ = columns; }
  const std::vector<std::shared_ptr<VNQMAlbumModel>>& albumArr() const { return albumArr_; }
  // Null until the first albums were shown.
  const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

  // Loads the albums when the library is authorised.
  void configTableView();
  void viewDidLayoutSubviews() override;

  int64_t numberOfRowsInSection(UITableView&, int64_t section) override;
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override;
  std::optional<Done> didSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) override;

  static constexpr double kRowHeight = 70;

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  std::shared_ptr<VNQMImagePickerController> picker() const;
  void showAlbums(std::vector<std::shared_ptr<VNQMAlbumModel>> albums);

  bool isFirstAppear_ = false;
  int64_t columnNumber_ = 4;
  std::vector<std::shared_ptr<VNQMAlbumModel>> albumArr_;
  std::shared_ptr<UITableView> tableView_;
};
