/*
 * Drives a real table in a window through simulated touches and a test clock, and checks the
 * geometry, cells and selection that result. One object serves as both data source and delegate:
 * it keeps the rows in memory and logs which titles were asked for and which were selected. Each
 * test changes those rows first and then tells the table, the order that row reloads and deletes
 * depend on. A subclass adds swipe editing for the last test.
 */
#include "platform/ui/UITableView.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/ui/UIKitFixture.h"

namespace {
// Sections of titled rows, with a 44-point header view on every section but the first.
class Sections : public UITableViewDataSource, public UITableViewDelegate {
 public:
  std::vector<std::vector<std::string>> rows{{"a", "b"}, {"c", "d", "e"}};
  // Titles in call order: asked grows with each cell the table requests, selected with each tap
  // that selects a row.
  std::vector<std::string> asked, selected;
  std::optional<int64_t> numberOfSectionsInTableView(UITableView&) override { return int64_t(rows.size()); }
  int64_t numberOfRowsInSection(UITableView&, int64_t s) override { return int64_t(rows[size_t(s)].size()); }
  std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row", p);
    const auto& title = rows[size_t(p.section)][size_t(p.row)];
    asked.push_back(title);
    cell->textLabel()->setText(title);
    return cell;
  }
  std::optional<double> heightForHeaderInSection(UITableView&, int64_t s) override { return s == 0 ? 0 : 44; }
  std::optional<std::shared_ptr<UIView>> viewForHeaderInSection(UITableView&, int64_t s) override {
    auto view = std::make_shared<UIView>();
    // The tag carries the section number, so a test can tell which section a header was made for.
    view->setTag(s);
    return view;
  }
  std::optional<Done> didSelectRowAtIndexPath(UITableView& t, const NSIndexPath& p) override {
    // Reads the title from the cell on screen, not from rows, so the log shows what the user
    // tapped; a tapped row has a cell, so the result is not null here.
    selected.push_back(t.cellForRowAtIndexPath(p)->textLabel()->text());
    return done;
  }
};

class UITableViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    table = std::make_shared<UITableView>(CGRectMake(0, 0, 300, 400));
    window()->addSubview(table);
    table->setDataSource(sections);
    table->setDelegate(sections);
    // Cells exist only after a layout, and the tests look them up at once.
    table->layoutIfNeeded();
  }
  std::string titleAt(int64_t section, int64_t row) {
    auto cell = table->cellForRowAtIndexPath({section, row});
    return cell ? cell->textLabel()->text() : "none";
  }
  // The table holds its source and delegate weakly, so the fixture has to keep them alive.
  std::shared_ptr<Sections> sections = std::make_shared<Sections>();
  std::shared_ptr<UITableView> table;
};
}  // namespace

TEST_F(UITableViewTest, HeadersComeBeforeTheirSectionsRows) {
  EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 0);
  EXPECT_EQ(table->headerViewForSection(0), nullptr);  // a header of height 0 has no view
  // Two rows of 44 and the header of 44 come before it, so "c" spans 132 to 176.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), CGRectMake(0, 2 * 44 + 44, 300, 44));
  auto header = table->headerViewForSection(1);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->tag(), 1);
  EXPECT_EQ(header->frame(), CGRectMake(0, 88, 300, 44));
  EXPECT_EQ(table->contentSize().height, 5 * 44 + 44);
  // A tap on the header selects nothing; the row under it is the section's first.
  Device::current().touchscreen().tap({150, 110});
  Device::current().touchscreen().tap({150, 140});
  EXPECT_EQ(sections->selected, (std::vector<std::string>{"c"}));
}

TEST_F(UITableViewTest, ReloadingARowAsksForThatRowOnly) {
  auto other = table->cellForRowAtIndexPath({1, 1});
  // Forgets the requests of the first layout, so that only those of the reload are compared.
  sections->asked.clear();
  sections->rows[0][1] = "B";
  table->reloadRowsAtIndexPaths({{0, 1}}, UITableViewRowAnimation::None);
  EXPECT_EQ(sections->asked, (std::vector<std::string>{"B"}));
  EXPECT_EQ(titleAt(0, 1), "B");
  // The same cell object as before shows that the other rows were left alone.
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 1}), other);
}

TEST_F(UITableViewTest, ADeletedRowFadesOutAndTheRowsAfterItMoveUp) {
  // Selects "e", which lies after the row to be deleted, so its path has to shift from {1, 2} to
  // {1, 1}.
  table->selectRowAtIndexPath(NSIndexPath{1, 2}, false, UITableViewScrollPosition::None);
  // Taken before the delete, since afterwards the path {1, 0} leads to the cell of "d".
  auto leaving = table->cellForRowAtIndexPath({1, 0});
  sections->rows[1].erase(sections->rows[1].begin());
  table->deleteRowsAtIndexPaths({{1, 0}}, UITableViewRowAnimation::Fade);
  EXPECT_EQ(titleAt(1, 0), "d");
  EXPECT_EQ(titleAt(1, 1), "e");
  EXPECT_EQ(titleAt(1, 2), "none");
  EXPECT_EQ(table->indexPathForSelectedRow(), (NSIndexPath{1, 1}));  // "e" stays selected
  EXPECT_EQ(table->contentSize().height, 4 * 44 + 44);
  EXPECT_EQ(leaving->superview(), table);  // still fading
  // Halfway through the 0.3 s fade; the next step brings the total to 0.35 s, past its end.
  advance(0.15);
  EXPECT_LT(leaving->presentation().alpha, 1.0);
  EXPECT_GT(leaving->presentation().alpha, 0.0);
  advance(0.2);
  EXPECT_EQ(leaving->superview(), nullptr);
  // Without the fade it goes at once; deleting the selected row drops the selection.
  leaving = table->cellForRowAtIndexPath({1, 1});
  sections->rows[1].pop_back();
  table->deleteRowsAtIndexPaths({{1, 1}}, UITableViewRowAnimation::None);
  EXPECT_EQ(leaving->superview(), nullptr);
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

namespace {
// Lets every row but the first be swiped, and drops a row when its delete is confirmed.
class Editable : public Sections {
 public:
  // The sum is 0 only for {0, 0}, so row "a" alone refuses the swipe.
  std::optional<bool> canEditRowAtIndexPath(UITableView&, const NSIndexPath& p) override { return p.section + p.row > 0; }
  std::optional<Done> commitEditingStyle(UITableView& t, UITableViewCellEditingStyle style, const NSIndexPath& p) override {
    if (style != UITableViewCellEditingStyle::Delete) return done;
    // The row leaves the data before the table is told, because the table then counts on the
    // source having dropped it.
    rows[size_t(p.section)].erase(rows[size_t(p.section)].begin() + p.row);
    t.deleteRowsAtIndexPaths({p}, UITableViewRowAnimation::Fade);
    return done;
  }
};
}  // namespace

TEST_F(UITableViewTest, ASwipeLeftOnAnEditableRowOffersDeleteAndATapOnItCommits) {
  auto editable = std::make_shared<Editable>();
  // Replaces the fixture's reference too, which frees the first source; the table gets the new one
  // as source and delegate in the next two lines.
  sections = editable;
  table->setDataSource(editable);
  table->setDelegate(editable);
  table->layoutIfNeeded();
  auto& screen = Device::current().touchscreen();
  screen.drag({{250, 66}, {230, 66}, {200, 66}, {180, 66}}, 0.2);  // row "b", 70 points left
  ASSERT_TRUE(screen.tapTitle("Delete"));
  // Lets the delete and its fade finish before the rows are checked.
  runUntilIdle();
  EXPECT_EQ(editable->rows[0], (std::vector<std::string>{"a"}));
  // Only section 0 lost a row, so "c" keeps its path while moving up 44 points.
  EXPECT_EQ(titleAt(1, 0), "c");
  EXPECT_TRUE(editable->selected.empty());  // the button's tap selects nothing
  // Not on a row that cannot be edited, nor for a short swipe; a tap elsewhere hides the button.
  screen.drag({{250, 22}, {200, 22}, {150, 22}}, 0.2);
  EXPECT_FALSE(screen.tapTitle("Delete"));
  // With "b" gone, "c" spans 88 to 132, so 110 is on an editable row; the finger moves only 15
  // points, short of the 30 needed.
  screen.drag({{250, 110}, {240, 110}, {235, 110}}, 0.2);
  EXPECT_FALSE(screen.tapTitle("Delete"));
  // 100 points on the same row brings the button up, and the tap on row "a" then only hides it: no
  // selection, and all three rows of the section remain.
  screen.drag({{250, 110}, {200, 110}, {150, 110}}, 0.2);
  screen.tap({100, 22});
  EXPECT_FALSE(screen.tapTitle("Delete"));
  EXPECT_TRUE(editable->selected.empty());
  EXPECT_EQ(editable->rows[1].size(), 3u);
}
