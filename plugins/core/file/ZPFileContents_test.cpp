/*
 * Sends file actions with JSON arguments through the fixture's call() and checks how contents are
 * read, written, cut, measured and hashed. Answers are compared as raw message values or as
 * text(), where a failure reads "error N" and a string keeps its JSON quotes. The set-up plants
 * ten digits, so a byte's offset equals its digit and expected slices follow from the arguments.
 * Tests that write also compare the bytes on disk.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "plugins/core/file/FileTestSupport.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
// GoogleTest builds a new fixture object for each test, so digits.txt has its ten bytes again
// after a test that cut it.
class ZPFileContentsTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    digits = doc() + "/digits.txt";
    writeFile(digits, "0123456789");
  }
  std::string digits;
};
}  // namespace

TEST_F(ZPFileContentsTest, ReadAsTextRanges) {
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the text cannot be
  // decoded and the read answers error 5.
  writeFile(doc() + "/bad.txt", "\xC3\x28");
  writeFile(doc() + "/empty.txt", "");
  // The end is inclusive: 0 and 4 yield the five characters 01234. An end past the file stops at
  // its last byte, so 8 and 100 yield 89.
  struct Case {
    json args;
    std::string expected;
  } cases[] = {
      {json::array({digits, nullptr, 0, 4}), "\"01234\""},
      {json::array({digits, nullptr, 8, 100}), "\"89\""},
      {json::array({digits}), "\"0123456789\""},
      {json::array({digits, nullptr, 5, 2}), "\"\""},   // an end before the start reads nothing
      {json::array({digits, nullptr, -3, 2}), "\"\""},
      {json::array({digits, nullptr, 0, "4"}), "\"0123456789\""},  // not two numbers: the whole file
      {json::array({doc() + "/bad.txt"}), "error 5"},
      {json::array({doc() + "/empty.txt"}), "\"\""},
      {json::array({doc() + "/none.txt"}), "error 1"},
      {json::array({dataFolder() + "/localStorage.sqlite"}), "error 4"},
      {json::array({doc() + "/../data/x"}), "error 4"},
      {json::array({42}), "error 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(call("readAsText", c.args).text(), c.expected) << c.args.dump();
}

TEST_F(ZPFileContentsTest, TemporaryFolderStaysReadable) {
  writeFile(sandbox.file("tmp/out.txt"), "made by the system");
  EXPECT_EQ(call("readAsText", json::array({sandbox.file("tmp/out.txt")})).message, "made by the system");
}

TEST_F(ZPFileContentsTest, ReadAsBase64AndDataURL) {
  writeFile(doc() + "/noext", "x");
  // The range directly follows the path here, and its end is inclusive again: 0 to 2 is 012,
  // encoded as MDEy. The type in a data URL comes from the name's extension, so noext answers
  // error 5 although it exists.
  struct Case {
    std::string action;
    json args;
    std::string expected;
  } cases[] = {
      {"readAsBase64", json::array({digits, 0, 2}), "\"MDEy\""},
      {"readAsBase64", json::array({digits}), "\"MDEyMzQ1Njc4OQ==\""},
      {"readAsDataURL", json::array({digits, 0, 1}), "\"data:text/plain;base64,MDE=\""},
      {"readAsBase64", json::array({digits, 4, 1}), "error 1"},  // an empty range is no data
      {"readAsDataURL", json::array({doc() + "/noext"}), "error 5"},
      {"readAsDataURL", json::array({doc() + "/none.png"}), "error 1"},
      {"readAsBase64", json::array({nullptr}), "error 8"},
      {"readAsDataURL", json::array({dataFolder() + "/x.txt"}), "error 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.action, c.args).text(), c.expected) << c.action << c.args.dump();
}

TEST_F(ZPFileContentsTest, WriteCutsAtThePosition) {
  // The steps build on each other. Writing xyz at 2 keeps 01 and drops the rest, leaving five
  // bytes; the answer counts the bytes written, not the new size.
  EXPECT_EQ(call("write", json::array({digits, "xyz", 2})).message, 3);
  EXPECT_EQ(readFile(digits), "01xyz");
  // Position 7 lies two bytes past the five-byte end, so bytes 5 and 6 become zero. The expected
  // string states its length because a plain literal would end at the first zero.
  EXPECT_EQ(call("write", json::array({digits, "!", 7})).message, 1);
  EXPECT_EQ(readFile(digits), std::string("01xyz\0\0!", 8));  // a gap fills with zeros
  EXPECT_EQ(call("writeAsBinary", json::array({digits, "AAEC", 0})).message, 3);
  EXPECT_EQ(readFile(digits), std::string("\x00\x01\x02", 3));
  struct Case {
    std::string action;
    json args;
    std::string expected;
  } cases[] = {
      {"write", json::array({doc() + "/none.txt", "x", 0}), "error 9"},
      {"write", json::array({digits, 5, 0}), "error 11"},
      {"writeAsBinary", json::array({digits, "not base64!", 0}), "error 11"},
      {"write", json::array({www() + "/index.html", "x", 0}), "error 6"},
      {"write", json::array({doc(), "x", 0}), "error 6"},  // a root itself
      {"write", json::array({dataFolder() + "/x", "x", 0}), "error 6"},
      {"write", json::array({digits, "x", -1}), "error 9"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.action, c.args).text(), c.expected) << c.action << c.args.dump();
  EXPECT_FALSE(fs::exists(doc() + "/none.txt"));
}

TEST_F(ZPFileContentsTest, Truncate) {
  // The size comes before the start: four bytes from offset 2 remain, giving 2345.
  EXPECT_EQ(call("truncate", json::array({digits, 4, 2})).message, 4);
  EXPECT_EQ(readFile(digits), "2345");
  // The first cut changed the file, so the digits are restored. From offset 8 only two bytes are
  // left, and four zeros pad them to the requested six.
  writeFile(digits, "0123456789");
  EXPECT_EQ(call("truncate", json::array({digits, 6, 8})).message, 6);
  EXPECT_EQ(readFile(digits), std::string("89\0\0\0\0", 6));
  EXPECT_EQ(call("truncate", json::array({doc() + "/none.txt", 4, 0})).text(), "error 1");
  EXPECT_FALSE(fs::exists(doc() + "/none.txt"));
  fs::create_directories(doc() + "/folder");
  EXPECT_EQ(call("truncate", json::array({doc() + "/folder", 4, 0})).text(), "error 10");
  EXPECT_EQ(call("truncate", json::array({www() + "/index.html", 1, 0})).text(), "error 6");
}

TEST_F(ZPFileContentsTest, Metadata) {
  writeFile(doc() + "/m/a.txt", "12345");
  writeFile(doc() + "/m/sub/b.txt", "123");
  // Without a second argument only direct children count, here the 5 bytes of a.txt. With true, or
  // 1, the 3 bytes of sub/b.txt are added for a size of 8.
  auto flat = call("getMetadata", json::array({doc() + "/m"})).message;
  EXPECT_EQ(flat["size"], 5);
  EXPECT_EQ(flat["directoryCount"], 1);
  EXPECT_EQ(flat["fileCount"], 1);
  // The bound fits milliseconds since 1970; a present-day time in seconds, near 1.7e9, would fail
  // it.
  EXPECT_GT(flat["lastModifiedDate"].get<double>(), 1.5e12);
  auto deep = call("getMetadata", json::array({doc() + "/m", true})).message;
  EXPECT_EQ(deep["size"], 8);
  EXPECT_EQ(deep["fileCount"], 2);
  EXPECT_EQ(call("getMetadata", json::array({doc() + "/m", 1})).message["size"], 8);
  EXPECT_EQ(call("getMetadata", json::array({doc() + "/none"})).text(), "error 1");
  EXPECT_EQ(call("getMetadata", json::array({dataFolder()})).text(), "error 4");

  auto file = call("getFileMetadata", json::array({doc() + "/m/a.txt"})).message;
  EXPECT_EQ(file["size"], 5);
  EXPECT_EQ(file["type"], "text/plain");
  EXPECT_EQ(file["name"], "a.txt");
  EXPECT_EQ(file["fullPath"], doc() + "/m/a.txt");
  EXPECT_EQ(call("getFileMetadata", json::array({doc() + "/m"})).text(), "error 1");
  EXPECT_EQ(call("getFileMetadata", json::array({dataFolder() + "/x"})).text(), "error 4");
  // A null path gets no answer at all, not an error code.
  EXPECT_EQ(call("getFileMetadata", json::array({nullptr})).text(), "(no answer)");
}

TEST_F(ZPFileContentsTest, Digests) {
  writeFile(doc() + "/abc.txt", "abc");
  // MD5 is used when no algorithm is named. The _doc/ prefix and the absolute path reach the same
  // file.
  struct Case {
    json options;
    std::string digest;
  } cases[] = {
      {{{"filePath", "_doc/abc.txt"}}, "900150983cd24fb0d6963f7d28e17f72"},
      {{{"filePath", doc() + "/abc.txt"}, {"digestAlgorithm", "SHA1"}}, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {{{"filePath", "_doc/abc.txt"}, {"digestAlgorithm", "md5"}}, "900150983cd24fb0d6963f7d28e17f72"},
  };
  for (const auto& c : cases) {
    auto answer = call("getFileInfo", c.options);
    EXPECT_EQ(answer.message, json({{"digest", c.digest}, {"size", 3}})) << c.options.dump();
  }
  EXPECT_EQ(call("getFileInfo", json{{"filePath", dataFolder() + "/x"}}).text(), "error 4");
  auto missing = call("getFileInfo", json{{"filePath", "_doc/none.txt"}});
  EXPECT_EQ(missing.text(), "error 260");
  // Attributes readable but no digest (a folder cannot be streamed): never a success.
  fs::create_directories(doc() + "/folder");
  EXPECT_EQ(call("getFileInfo", json{{"filePath", "_doc/folder"}}).text(), "error 10");
}
