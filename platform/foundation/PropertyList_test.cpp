/*
 * Checks the conversion against Python's plistlib in both directions, for XML and binary. Helpers
 * run short Python snippets through a shell: one writes fixture files that our reader parses, the
 * other prints as JSON what it finds in files our writer made. The remaining tests cover UIDs,
 * damaged input and values that cannot be written. They need python3 on the path.
 */
#include "platform/foundation/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

using nlohmann::json;

namespace {

// Fixtures come from python3's plistlib, so both directions are checked against a reader
// and writer we did not write.

std::string pythonCommand(const std::string& code, const std::vector<std::string>& args) {
  // Each argument is quoted on its own, since the value expressions are full of quotes, brackets
  // and spaces that the shell would otherwise interpret.
  std::string command = "python3 -c " + shellQuoted(code);
  for (const auto& arg : args) command += " " + shellQuoted(arg);
  return command;
}

// Runs the snippet and returns what it printed, or "exit N" when it failed.
std::string runPython(const std::string& code, const std::vector<std::string>& args) {
  FILE* pipe = ::popen(pythonCommand(code, args).c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // pclose returns a wait status and not the bare exit code, so a Python exception, which exits
  // with 1, shows up as "exit 256".
  int status = ::pclose(pipe);
  return status == 0 ? out : "exit " + std::to_string(status);
}

// argv: folder, plistlib format name ("FMT_XML" or "FMT_BINARY"), value expressions; writes
// the i-th value to <folder>/<i>.plist.
constexpr const char* kWrite = R"(import plistlib,sys,datetime
for i,e in enumerate(sys.argv[3:]):
  plistlib.dump(eval(e),open(f"{sys.argv[1]}/{i}.plist","wb"),fmt=getattr(plistlib,sys.argv[2])))";

// argv: paths. Prints each file's value as one line of JSON in our mapping of data and UIDs.
constexpr const char* kRead = R"(import plistlib,sys,json,base64
def j(o):
  if isinstance(o,bytes): return {"$data":base64.b64encode(o).decode()}
  if isinstance(o,plistlib.UID): return {"CF$UID":o.data}
  if isinstance(o,dict): return {k:j(v) for k,v in o.items()}
  if isinstance(o,list): return [j(v) for v in o]
  return o
for p in sys.argv[1:]: print(json.dumps(j(plistlib.load(open(p,"rb")))))
)";

// One python run per call keeps the suite quick.
std::vector<std::vector<uint8_t>> writeWithPlistlib(const TempDir& dir, const std::string& format,
                                                    const std::vector<std::string>& values) {
  // The order matters: with -c, argv[0] is "-c", so the folder is argv[1], the format argv[2] and
  // the values start at argv[3].
  std::vector<std::string> args = {dir.path(), format};
  args.insert(args.end(), values.begin(), values.end());
  // The snippet prints nothing when it succeeds, so any output here means it failed.
  EXPECT_EQ(runPython(kWrite, args), "") << format;
  std::vector<std::vector<uint8_t>> out;
  for (size_t i = 0; i < values.size(); ++i) {
    // A missing file becomes an empty entry, which keeps the results lined up with `values` and
    // fails later as unreadable input.
    out.push_back(readFileBytes(dir.file(std::to_string(i) + ".plist")).value_or(std::vector<uint8_t>{}));
  }
  return out;
}

std::string errorText(const NSError& error) { return error.domain + " " + std::to_string(error.code); }

const char* const kPlistlibFormats[] = {"FMT_XML", "FMT_BINARY"};

TEST(PropertyListTest, ReadsWhatPlistlibWrites) {
  struct Case {
    const char* value;     // python expression
    const char* expected;  // our JSON, as text
  };
  // The expected text lists keys in sorted order, because nlohmann's default object type sorts
  // them. The cases include the ends of the signed 64-bit range, empty containers, and whole
  // floats that must keep their ".0".
  const Case cases[] = {
      {R"({"s":"héllo ✓","i":-42,"big":2**62,"r":2.5,"whole":3.0,"t":True,"f":False,"o":{"k":"v"},"e":{},"l":[]})",
       R"({"big":4611686018427387904,"e":{},"f":false,"i":-42,"l":[],"o":{"k":"v"},"r":2.5,"s":"héllo ✓","t":true,"whole":3.0})"},
      {R"([b"\x00\xffhi", b"", [1, "two", [0.5]]])", R"([{"$data":"AP9oaQ=="},{"$data":""},[1,"two",[0.5]]])"},
      {R"([datetime.datetime(2020,1,2,3,4,5), datetime.datetime(1999,12,31,23,59,59)])", "[1577934245.0,946684799.0]"},
      {R"([-2**63, 2**63-1, 0])", "[-9223372036854775808,9223372036854775807,0]"},
      {R"("just a string")", R"("just a string")"},
  };
  std::vector<std::string> values;
  for (const auto& c : cases) values.push_back(c.value);
  TempDir dir;
  for (const char* format : kPlistlibFormats) {
    // Both formats use the same file names, so the second round overwrites the first; the bytes
    // are already in memory by then.
    auto files = writeWithPlistlib(dir, format, values);
    for (size_t i = 0; i < files.size(); ++i) {
      auto result = propertyListFromData(files[i]);
      ASSERT_TRUE(result.ok()) << format << " " << cases[i].value << ": " << result.error().localizedDescription();
      // Compares text because nlohmann treats 3 and 3.0 as equal, which would hide an integer read
      // in place of a real.
      EXPECT_EQ(result.value().dump(), cases[i].expected) << format << " " << cases[i].value;
    }
  }
}

TEST(PropertyListTest, ReadsBinaryUids) {
  // plistlib writes UIDs only in binary; keyed archives are made of them.
  TempDir dir;
  // 300 does not fit in one byte, so a UID wider than the smallest size is read as well.
  auto result = propertyListFromData(writeWithPlistlib(dir, "FMT_BINARY", {"[plistlib.UID(0), plistlib.UID(300)]"}).at(0));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().dump(), R"([{"CF$UID":0},{"CF$UID":300}])");
}

TEST(PropertyListTest, PlistlibReadsWhatWeWriteAndSoDoWe) {
  const json values[] = {
      json::parse(R"({"s":"héllo ✓","i":-42,"big":9223372036854775807,"r":0.1,"whole":3.0,"t":true,"f":false,
                      "b":{"$data":"AP9oaQ=="},"none":{"$data":""},"a":[1,"two",[]],"o":{"k":"v"},"e":{}})"),
      json::parse(R"([-9223372036854775808, 1e300, "x", [[["deep"]]]])"),
      json("top-level string"),
  };
  TempDir dir;
  std::vector<std::string> paths, expected;
  for (auto format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
    for (const auto& value : values) {
      auto bytes = dataFromPropertyList(value, format);
      ASSERT_TRUE(bytes.ok()) << value.dump();
      auto back = propertyListFromData(bytes.value());
      ASSERT_TRUE(back.ok()) << value.dump();
      EXPECT_EQ(back.value().dump(), value.dump()) << "format " << int(format);

      // The number is the count of paths before this one is added, so three values in two formats
      // give ours-0 to ours-5 without overwriting.
      paths.push_back(dir.file("ours-" + std::to_string(paths.size()) + ".plist"));
      ASSERT_TRUE(writeFileAtomically(paths.back(), bytes.value().data(), bytes.value().size()));
      // The newline matches the one Python's print adds after each value.
      expected.push_back(value.dump() + "\n");
    }
  }
  // The paths go in as they were collected, so the lines come back in the same order as
  // `expected`.
  std::string printed = runPython(kRead, paths);
  std::string want;
  for (const auto& line : expected) want += line;
  // Python prints its own JSON; normalise it through ours before comparing.
  std::string normalised;
  size_t start = 0;
  for (size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = printed.substr(start, end - start);
    normalised += (json::accept(line) ? json::parse(line).dump() : line) + "\n";
  }
  EXPECT_EQ(normalised, want);
}

TEST(PropertyListTest, WritesUids) {
  // Binary keeps them as UIDs; XML has no UID element and spells them as a CF$UID dict.
  json value = json::parse(R"({"root":{"CF$UID":1},"not a uid":{"CF$UID":1,"other":2}})");
  TempDir dir;
  std::string path = dir.file("uids.plist");
  // Prints the Python type names, which tell a true UID from a dict that merely has the same key.
  const char* isUid = "import plistlib,sys;d=plistlib.load(open(sys.argv[1],\"rb\"));"
                      "print(type(d[\"root\"]).__name__, type(d[\"not a uid\"]).__name__)";
  struct Case {
    PropertyListFormat format;
    const char* expected;
  };
  for (const auto& c : {Case{PropertyListFormat::Binary, "UID dict\n"}, Case{PropertyListFormat::XML, "dict dict\n"}}) {
    auto bytes = dataFromPropertyList(value, c.format);
    ASSERT_TRUE(bytes.ok());
    ASSERT_TRUE(writeFileAtomically(path, bytes.value().data(), bytes.value().size()));
    EXPECT_EQ(runPython(isUid, {path}), c.expected);
    auto back = propertyListFromData(bytes.value());
    ASSERT_TRUE(back.ok());
    // The JSON is the same for both formats, even though plistlib sees different types in the two
    // files.
    EXPECT_EQ(back.value(), value);
  }
}

TEST(PropertyListTest, MalformedInputIsACocoaReadError) {
  TempDir dir;
  std::vector<uint8_t> xml = writeWithPlistlib(dir, "FMT_XML", {R"({"key":["a","b",1]})"}).at(0);
  std::vector<uint8_t> binary = writeWithPlistlib(dir, "FMT_BINARY", {R"({"key":["a","b",1]})"}).at(0);
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"plain text", text("this is not a property list")},
      {"binary magic only", text("bplist00")},
      {"unclosed xml", text("<plist version=\"1.0\"><array><string>a</string>")},
      {"xml cut in half", std::vector<uint8_t>(xml.begin(), xml.begin() + xml.size() / 2)},
      {"binary cut in half", std::vector<uint8_t>(binary.begin(), binary.begin() + binary.size() / 2)},
      {"binary without its last byte", std::vector<uint8_t>(binary.begin(), binary.end() - 1)},
  };
  // The intact samples must parse first; otherwise the failures of their cut versions would prove
  // nothing about the cutting.
  ASSERT_TRUE(propertyListFromData(xml).ok());
  ASSERT_TRUE(propertyListFromData(binary).ok());
  for (const auto& c : cases) {
    auto result = propertyListFromData(c.bytes);
    // Streams the parsed value, so a case that is wrongly accepted shows what was made of it.
    ASSERT_FALSE(result.ok()) << c.name << ": " << result.value().dump();
    EXPECT_EQ(errorText(result.error()), "NSCocoaErrorDomain 3840") << c.name;
  }
}

TEST(PropertyListTest, ValuesAPropertyListCannotHoldAreAWriteError) {
  // The shifted number is 9223372036854775808, one above INT64_MAX. The last string is given its
  // length, 10, because the constructor would otherwise stop at the NUL and leave plain "nul".
  const json cases[] = {
      json(nullptr),
      json::parse(R"([1, null])"),
      json::parse(R"({"$data":"not base64!"})"),
      json(uint64_t(1) << 63),
      json(std::string("nul\0inside", 10)),
  };
  for (const auto& value : cases) {
    // The error has to be the same for both formats, as it arises while the tree is built, before
    // any encoding.
    for (auto format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
      auto result = dataFromPropertyList(value, format);
      ASSERT_FALSE(result.ok()) << value.dump();
      EXPECT_EQ(errorText(result.error()), "NSCocoaErrorDomain 3851") << value.dump();
    }
  }
}

}  // namespace
