/*
 * Runs chooseFile against simulated document picks and checks where the chosen files end up. The
 * fixture writes two source documents, a test sets what the picker returns, and the plugin copies
 * the picks into the downloads folder and answers with their paths. Picks and the device profile
 * live in process-wide objects, so they carry over from call to call until TearDown resets the
 * device. The plugin also remembers its save name between calls.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/device/DocumentPicks.h"
#include "plugins/core/file/FileTestSupport.h"
#include "plugins/core/file/ZPFile.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
class ZPFilePickerTest : public FileFixture {
 protected:
  // The base must run first, because the source folder is taken from the sandbox it prepares.
  void SetUp() override {
    FileFixture::SetUp();
    picks = sandbox.file("provider");
    writeFile(picks + "/one.txt", "first");
    writeFile(picks + "/two.pdf", "second");
  }
  // The reset keeps a changed profile, such as the old system version set in the last test, from
  // reaching later tests.
  void TearDown() override {
    Device::current().reset();
    FileFixture::TearDown();
  }
  std::string picks;
};
}  // namespace

TEST_F(ZPFilePickerTest, CancelAnswersThree) {
  DocumentPicks::current().setCancels();
  auto answer = call("chooseFile", json::object());
  EXPECT_EQ(answer.text(), "error 3");
  EXPECT_EQ(answer.count, 1);
  // A count of one shows that the picker was really opened, so the cancel came from there and not
  // from an earlier refusal.
  EXPECT_EQ(DocumentPicks::current().pickersShown(), 1);
}

TEST_F(ZPFilePickerTest, TwoDocumentsAnswerOnceInPickOrder) {
  DocumentPicks::current().setPickedDocuments({picks + "/two.pdf", picks + "/one.txt"});
  auto answer = call("chooseFile", json{{"multiple", 1}});
  ASSERT_EQ(answer.count, 1);
  EXPECT_EQ(answer.message, json({{"files", {downloads() + "/two.pdf", downloads() + "/one.txt"}}}));
  EXPECT_EQ(readFile(downloads() + "/two.pdf"), "second");
  EXPECT_EQ(readFile(downloads() + "/one.txt"), "first");
  // Without "multiple" only the first pick is taken; the same name gets a counter.
  auto single = call("chooseFile", json::object());
  // The picks set above still apply. As two.pdf is already in the downloads folder, the second
  // copy becomes two(1).pdf.
  EXPECT_EQ(single.message, json({{"files", {downloads() + "/two(1).pdf"}}}));
}

TEST_F(ZPFilePickerTest, HostileNamesStayInTheDownloadsFolder) {
  // These folders make the climbing path resolve: picks/a/b/../../evil.txt is picks/evil.txt, the
  // file written next.
  fs::create_directories(picks + "/a/b");
  writeFile(picks + "/evil.txt", "evil");
  // Decoded, the name would climb two folders; only its last component is kept.
  DocumentPicks::current().setPickedDocuments({"file://" + picks + "/a/b/..%2F..%2Fevil.txt"});
  auto answer = call("chooseFile", json::object());
  EXPECT_EQ(answer.message, json({{"files", {downloads() + "/evil.txt"}}}));
  // A name that is only ".." gets the generated name.
  DocumentPicks::current().setPickedDocuments({"file://" + picks + "/one.txt?v=/%2E%2E"});
  auto dots = call("chooseFile", json::object());
  ASSERT_EQ(dots.status, 1) << dots.text();
  const std::string generated = dots.message["files"][0];
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // path begins with this prefix.
  EXPECT_EQ(generated.rfind(downloads() + "/dowload", 0), 0u) << generated;
  EXPECT_EQ(generated.substr(generated.size() - 7), ".unknow") << generated;
  // The content shows that the query part affected the name only, not which document was read.
  EXPECT_EQ(readFile(generated), "first");
  for (const auto& entry : fs::directory_iterator(downloads()))
    EXPECT_EQ(entry.path().parent_path(), downloads());
  EXPECT_FALSE(fs::exists(sandbox.file("Library/evil.txt")));
}

TEST_F(ZPFilePickerTest, SaveNameOptionAndRefusedTargets) {
  DocumentPicks::current().setPickedDocuments({picks + "/one.txt"});
  // The first call sets the save name in place of the document's own name, one.txt.
  EXPECT_EQ(call("chooseFile", json{{"filename", "kept.txt"}}).message, json({{"files", {downloads() + "/kept.txt"}}}));
  // The option is kept for later calls.
  EXPECT_EQ(call("chooseFile", json::object()).message, json({{"files", {downloads() + "/kept(1).txt"}}}));
  EXPECT_EQ(plugin()->chooseFileSaveFileName(), "kept.txt");
  // A save name that leaves the writable folders is refused.
  EXPECT_EQ(call("chooseFile", json{{"filename", "../apps/vx.file/data/x.sqlite"}}).text(), "error 10");
  EXPECT_FALSE(fs::exists(dataFolder() + "/x.sqlite"));
}

TEST_F(ZPFilePickerTest, UnreadableDocumentsAnswerTenEach) {
  DocumentPicks::current().setPickedDocuments({picks + "/none.txt", picks + "/one.txt", picks + "/gone.txt"});
  // The readable one.txt between two missing documents does not produce a success answer.
  auto answer = call("chooseFile", json{{"multiple", true}});
  EXPECT_EQ(answer.count, 2);  // one error per unreadable document, no success
  EXPECT_EQ(answer.text(), "(2 answers) error 10");
}

TEST_F(ZPFilePickerTest, OldSystemsWithoutDocumentStorage) {
  auto profile = Device::current().profile();
  profile.systemVersion = "10.3";
  Device::current().setProfile(profile);
  // Version 10.3 is turned away with error 2, "Not authorized", before a picker is shown.
  EXPECT_EQ(call("chooseFile", json::object()).text(), "error 2");
  EXPECT_EQ(DocumentPicks::current().pickersShown(), 0);
}
