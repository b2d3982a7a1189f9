/*
 * Packs and unpacks real files in temporary folders, then compares whole trees as maps of relative
 * path to content. Archives that the packer would not make come from writeRawArchive, and
 * declareSize falsifies a size in the finished bytes. writeWithLibzip builds a reference archive
 * for a byte comparison. The refusal cases look at the returned error and also at what is left on
 * disk, since an error alone would not show that nothing was written.
 */
#include "platform/core/media/VNZipArchive.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <gtest/gtest.h>
#include <zip.h>

#include "platform/testing/VNTestMedia.h"
#include "platform/testing/LimitsScope.h"
#include "platform/testing/TempDir.h"

namespace fs = std::filesystem;

namespace {
void writeText(const std::string& path, const std::string& text) {
  // An ofstream does not make missing folders, so the parents come first. An existing file is
  // emptied and rewritten.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so comparing with "" does not prove that
// the file exists.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Relative path -> content ("/" for a folder), the whole tree.
std::map<std::string, std::string> treeOf(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Works on the path text alone and joins with forward slashes, so the keys match the literals
    // in the tests: root/sub/b.txt becomes "sub/b.txt".
    const std::string name = entry.path().lexically_relative(root).generic_string();
    tree[name] = entry.is_directory() ? "/" : readText(entry.path().string());
  }
  return tree;
}

using RawEntry = VNTestMedia::ArchiveEntry;

// ASSERT_TRUE needs a function returning void, and its failure leaves this helper only: the
// calling test runs on with the failure recorded.
void writeRawArchive(const std::string& path, const std::vector<RawEntry>& entries) {
  ASSERT_TRUE(VNTestMedia::writeArchive(path, entries));
}

// Makes the archive's entry `name` declare `size` unpacked bytes, in its local header and
// in the central directory, as a bomb that lies about its sizes would.
void declareSize(const std::string& path, const std::string& name, uint32_t size) {
  std::string bytes = readText(path);
  auto patch = [&](const std::string& signature, size_t sizeAt, size_t nameAt) {
    // Looks at each place where the signature occurs, going on 4 bytes later, past the signature
    // just seen. Headers that carry another name are left as they are.
    for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
      if (bytes.compare(at + nameAt, name.size(), name) != 0) continue;
      // Lowest byte first: a size of 10 is written as 0A 00 00 00, and 300 as 2C 01 00 00.
      for (int i = 0; i < 4; ++i) bytes[at + sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
  };
  patch(std::string("PK\x03\x04", 4), 22, 30);  // local header: unpacked size, then the name
  patch(std::string("PK\x01\x02", 4), 24, 46);  // central directory entry
  // The patch overwrites bytes in place, so the length is unchanged and the offsets stored in the
  // archive still point at their entries.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What libzip writes by itself for the files, each deflated at level 6 under its file name.
bool writeWithLibzip(const std::string& path, const std::vector<std::string>& files) {
  int code = 0;
  // ZIP_EXCL makes the open fail when the path exists, so the reference never grows out of an
  // older archive.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) return false;
  for (const auto& file : files) {
    // Offset 0 and length -1 take the whole file. The content is read in zip_close, so the file
    // must stay in place until then.
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
    const zip_int64_t index =
        zip_file_add(archive, fs::path(file).filename().c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // The index is checked before it is cast, as -1 would turn into a huge unsigned number. A null
    // source also ends here, because zip_file_add refuses it.
    if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) < 0) {
      // Drops the archive without writing anything to the path.
      zip_discard(archive);
      return false;
    }
  }
  // Compressing and writing happen in this call, so a file that cannot be read may show up as a
  // failure only now.
  return zip_close(archive) == 0;
}
}  // namespace

TEST(VNZipArchive, FolderRoundTripKeepsEveryFileAndByte) {
  TempDir dir;
  const std::string source = dir.file("source");
  std::string binary(100000, '\0');
  // The fixed seed gives the same bytes on every run, and random bytes hardly compress, unlike the
  // text beside them.
  std::mt19937 random(3);
  for (auto& c : binary) c = static_cast<char>(random());
  writeText(source + "/a.txt", "hello");
  writeText(source + "/sub/b.bin", binary);
  writeText(source + "/sub/deeper/c.txt", "");
  // A folder without files has to get an entry of its own; treeOf lists it as "/", so losing it
  // fails the comparison.
  fs::create_directories(source + "/empty");

  ASSERT_EQ(VNZipArchive::createZipFileAtPath(dir.file("out.zip"), source), std::nullopt);
  ASSERT_EQ(VNZipArchive::unzipFileAtPath(dir.file("out.zip"), dir.file("back")), std::nullopt);
  EXPECT_EQ(treeOf(dir.file("back")), treeOf(source));
}

TEST(VNZipArchive, SingleFileIsTheOnlyEntry) {
  TempDir dir;
  writeText(dir.file("in/note.txt"), "note");
  // The vector is spelled out to pick the overload for files; the one for a folder takes a plain
  // string.
  ASSERT_EQ(VNZipArchive::createZipFileAtPath(dir.file("one.zip"), std::vector<std::string>{dir.file("in/note.txt")}),
            std::nullopt);
  ASSERT_EQ(VNZipArchive::unzipFileAtPath(dir.file("one.zip"), dir.file("back")), std::nullopt);
  EXPECT_EQ(treeOf(dir.file("back")), (std::map<std::string, std::string>{{"note.txt", "note"}}));
}

TEST(VNZipArchive, FilesAreDeflatedAtTheNormalLevel) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  writeText(dir.file("in/lines.txt"), text);
  ASSERT_EQ(VNZipArchive::createZipFileAtPath(dir.file("one.zip"), std::vector<std::string>{dir.file("in/lines.txt")}),
            std::nullopt);
  // The local header: method 8 (deflate); flag bits 1-2 tell the level, 0 for normal (3 to 8).
  const std::string zip = readText(dir.file("one.zip"));
  // The fixed part of a local header is 30 bytes, so the reads below stay inside the string.
  ASSERT_GT(zip.size(), 30u);
  // Low byte first: 08 00 reads as 8. The casts keep bytes from 0x80 up from turning negative.
  const auto u16 = [&](size_t at) { return static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8; };
  EXPECT_EQ(u16(8), 8);
  EXPECT_EQ(u16(6) & 6, 0) << "level 9 sets bit 1";
}

// Small files are deflated ahead on the pool, large ones by libzip as it writes: the archive
// is byte for byte the one libzip writes alone.
TEST(VNZipArchive, FilesDeflatedAheadMakeTheArchiveLibzipWritesAlone) {
  TempDir dir;
  std::mt19937 random(7);
  std::vector<std::string> files;
  // File i gets at least 1000 * i bytes, so f0.txt is empty and f39.txt holds 39000 or a little
  // more.
  for (int i = 0; i < 40; ++i) {
    std::string text;
    while (text.size() < 1000u * static_cast<size_t>(i)) text += "word" + std::to_string(random() % 500) + " ";
    files.push_back(dir.file("in/f" + std::to_string(i) + ".txt"));
    writeText(files.back(), text);
  }
  std::string large(9u << 20, '\0');  // over what is read whole
  for (auto& c : large) c = static_cast<char>('a' + random() % 4);
  // Put in the middle so that small files come both before and after the large one. The later
  // files move up by one, and files.back() is still f39.txt.
  files.insert(files.begin() + 20, dir.file("in/large.bin"));
  writeText(files[20], large);

  ASSERT_EQ(VNZipArchive::createZipFileAtPath(dir.file("ours.zip"), files), std::nullopt);
  ASSERT_TRUE(writeWithLibzip(dir.file("libzip.zip"), files));
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of archive.
  EXPECT_TRUE(readText(dir.file("ours.zip")) == readText(dir.file("libzip.zip")));
  ASSERT_EQ(VNZipArchive::unzipFileAtPath(dir.file("ours.zip"), dir.file("back")), std::nullopt);
  EXPECT_EQ(readText(dir.file("back/large.bin")), large);
  EXPECT_EQ(readText(dir.file("back/f39.txt")), readText(files.back()));
}

TEST(VNZipArchive, AFileThatCannotBeReadFailsTheArchive) {
  TempDir dir;
  writeText(dir.file("in/a.txt"), "a");
  // The readable file comes first, so the failure arrives with one good entry already given, and
  // still no archive may remain.
  EXPECT_NE(VNZipArchive::createZipFileAtPath(dir.file("out.zip"),
                                              std::vector<std::string>{dir.file("in/a.txt"), dir.file("in/missing")}),
            std::nullopt);
  EXPECT_FALSE(fs::exists(dir.file("out.zip")));
}

TEST(VNZipArchive, EmptyFolderMakesAnArchiveThatUnpacksToNothing) {
  TempDir dir;
  fs::create_directories(dir.file("empty"));
  ASSERT_EQ(VNZipArchive::createZipFileAtPath(dir.file("e.zip"), dir.file("empty")), std::nullopt);
  // libzip by default writes no file for an archive without entries, so the file's existence is
  // checked on its own.
  ASSERT_TRUE(fs::exists(dir.file("e.zip")));
  ASSERT_EQ(VNZipArchive::unzipFileAtPath(dir.file("e.zip"), dir.file("back")), std::nullopt);
  EXPECT_TRUE(treeOf(dir.file("back")).empty());
}

TEST(VNZipArchive, CreateLeavesAnExistingFileAlone) {
  TempDir dir;
  writeText(dir.file("in/a.txt"), "a");
  writeText(dir.file("taken.zip"), "keep me");
  EXPECT_NE(VNZipArchive::createZipFileAtPath(dir.file("taken.zip"), dir.file("in")), std::nullopt);
  EXPECT_EQ(readText(dir.file("taken.zip")), "keep me");
}

TEST(VNZipArchive, UnzipReplacesExistingFiles) {
  TempDir dir;
  writeRawArchive(dir.file("new.zip"), {{"a.txt", "new"}, {"sub/b.txt", "b"}});
  // Longer than the new content, so bytes left over from the old file would show.
  writeText(dir.file("target/a.txt"), "old and longer");
  writeText(dir.file("target/other.txt"), "untouched");
  ASSERT_EQ(VNZipArchive::unzipFileAtPath(dir.file("new.zip"), dir.file("target")), std::nullopt);
  EXPECT_EQ(treeOf(dir.file("target")), (std::map<std::string, std::string>{
                                            {"a.txt", "new"}, {"other.txt", "untouched"}, {"sub", "/"}, {"sub/b.txt", "b"}}));
}

TEST(VNZipArchive, UnsafeArchivesAreRefusedBeforeAnythingIsWritten) {
  // The names cover both slash directions and a drive letter. "link" is a harmless name: that
  // entry must be refused for what it is, not for how it is called.
  const std::vector<RawEntry> cases = {
      {"../evil.txt", "x"},         {"sub/../../evil.txt", "x"}, {"/tmp/evil.txt", "x"},
      {"..\\evil.txt", "x"},        {"C:/evil.txt", "x"},        {"link", "/tmp", true},
  };
  for (const auto& bad : cases) {
    TempDir dir;
    // The good entry stands first, so an unpacker that checked entries only as it reached them
    // would leave ok.txt behind.
    writeRawArchive(dir.file("bad.zip"), {{"ok.txt", "ok"}, bad});
    auto error = VNZipArchive::unzipFileAtPath(dir.file("bad.zip"), dir.file("target"));
    ASSERT_NE(error, std::nullopt) << bad.name;
    EXPECT_EQ(error->code, VNZipArchive::UnsafeEntry) << bad.name;
    EXPECT_FALSE(fs::exists(dir.file("target/ok.txt"))) << bad.name;
    // "../evil.txt" seen from the target folder would land here, beside it.
    EXPECT_FALSE(fs::exists(dir.file("evil.txt"))) << bad.name;
  }
}

TEST(VNZipArchive, AnExistingLinkInTheTargetDoesNotLeadOutside) {
  TempDir dir;
  fs::create_directories(dir.file("outside"));
  fs::create_directories(dir.file("target"));
  fs::create_symlink(dir.file("outside"), dir.file("target/link"));
  // The entry name passes isSafeEntryName; the way out is the link that already lies in the
  // target.
  writeRawArchive(dir.file("a.zip"), {{"link/x.txt", "x"}});
  auto error = VNZipArchive::unzipFileAtPath(dir.file("a.zip"), dir.file("target"));
  ASSERT_NE(error, std::nullopt);
  EXPECT_TRUE(fs::is_empty(dir.file("outside")));
}

TEST(VNZipArchive, NotAnArchiveIsAnError) {
  TempDir dir;
  writeText(dir.file("junk.zip"), "this is not a zip file at all");
  auto error = VNZipArchive::unzipFileAtPath(dir.file("junk.zip"), dir.file("target"));
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->code, VNZipArchive::CannotOpen);
}

TEST(VNZipArchive, EntryNames) {
  // Dots count only as a whole path part, so "a..b" passes, while "a/../b" is refused although it
  // would stay inside. "./" names no entry below the target.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a.txt", true},   {"a/b/c.txt", true}, {"dir/", true},   {"./a.txt", true},  {"a..b", true},
      {"", false},       {"..", false},       {"../a", false},  {"a/../b", false},  {"/a", false},
      {"\\a", false},    {"a\\..\\b", false}, {"D:a", false},   {"./", false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(VNZipArchive::isSafeEntryName(name), safe) << name;
}

TEST(VNZipArchive, ArchivesDeclaringMoreThanTheLimitAreRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  ResourceLimits limits;
  limits.unzipBytes = 100000;
  LimitsScope scope(limits);
  // a.txt alone would fit; together the entries declare 200001 bytes against a limit of 100000.
  writeRawArchive(dir.file("bomb.zip"), {{"a.txt", "a"}, {"zeros.bin", std::string(200000, '\0')}});
  auto error = VNZipArchive::unzipFileAtPath(dir.file("bomb.zip"), dir.file("target"));
  ASSERT_NE(error, std::nullopt);
  EXPECT_EQ(error->code, VNZipArchive::TooLarge);
  // Not even the target folder may have been made.
  EXPECT_FALSE(fs::exists(dir.file("target")));
}

TEST(VNZipArchive, AnEntryUnpackingToMoreThanItDeclaresStopsAndLeavesNothingBehind) {
  TempDir dir;
  writeText(dir.file("target/a.txt"), "old");
  writeRawArchive(dir.file("liar.zip"), {{"a.txt", "new"}, {"sub/zeros.bin", std::string(1000000, '\0')}});
  // The declared total is now 3 + 10 = 13 bytes, which passes the check made up front, so the
  // excess can only be noticed while unpacking. By then a.txt, the earlier entry, may be unpacked
  // but must not have replaced the old file.
  declareSize(dir.file("liar.zip"), "sub/zeros.bin", 10);
  auto error = VNZipArchive::unzipFileAtPath(dir.file("liar.zip"), dir.file("target"));
  ASSERT_NE(error, std::nullopt);
  // The file it was to replace is as it was; nothing of the unpacking is left.
  EXPECT_EQ(treeOf(dir.file("target")), (std::map<std::string, std::string>{{"a.txt", "old"}}));
}
