/*
 * Decodes hand-built keyed archives and compares each outcome as text. A test lists Python
 * expressions, one python3 run writes them as numbered property lists into a temporary directory,
 * and the bytes read back go through unarchiveObjectWithData. Values and errors are both flattened
 * to a string, so a table row needs little more than an expression and the text to expect. The two
 * table tests run every row in binary and again in XML, because the two formats spell object
 * references differently.
 */
#include "platform/foundation/NSKeyedUnarchiver.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/TempDir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Archives are built by hand with python3's plistlib: U(n) is a UID, C(name) a class
// description, A(objects) the archive around $objects with $top.root = U(1). XML has no UID
// element, so X() spells UIDs the way XML archives do, as {"CF$UID": n}.
constexpr const char* kArchive = R"(import plistlib,sys
U=plistlib.UID
def C(n): return {"$classname":n,"$classes":[n,"NSObject"]}
def A(objs,root=1,archiver="NSKeyedArchiver"): return {"$version":100000,"$archiver":archiver,"$top":{"root":U(root)},"$objects":objs}
def X(o):
  if isinstance(o,U): return {"CF$UID":o.data}
  if isinstance(o,dict): return {k:X(v) for k,v in o.items()}
  if isinstance(o,list): return [X(v) for v in o]
  return o
xml=sys.argv[2]=="xml"
for i,e in enumerate(sys.argv[3:]):
  v=eval(e)
  plistlib.dump(X(v) if xml else v,open(f"{sys.argv[1]}/{i}.plist","wb"),fmt=plistlib.FMT_XML if xml else plistlib.FMT_BINARY)
)";

// The script compares this word with "xml" and writes binary for anything else.
const char* const kArchiveFormats[] = {"binary", "xml"};

// One python run writes every archive of a test: `expressions` in, their bytes out.
std::vector<std::vector<uint8_t>> archives(const TempDir& dir, const std::string& format,
                                           const std::vector<std::string>& expressions) {
  // With -c, Python puts "-c" in argv[0], so the directory is argv[1], the format argv[2] and the
  // expressions start at argv[3]. The format goes in unquoted and must stay a single plain shell
  // word.
  std::string command = "python3 -c " + shellQuoted(kArchive) + " " + shellQuoted(dir.path()) + " " + format;
  for (const auto& expression : expressions) command += " " + shellQuoted(expression);
  // This expectation is not fatal: after a failed run the files that do exist are still read. An
  // expression that raises ends the script, so the ones after it get no file.
  EXPECT_EQ(std::system(command.c_str()), 0) << format;
  std::vector<std::vector<uint8_t>> out;
  for (size_t i = 0; i < expressions.size(); ++i) {
    // File i belongs to expression i. An unreadable file becomes empty bytes rather than being
    // skipped, which keeps the indexes of the result in step with the caller's cases.
    out.push_back(readFileBytes(dir.file(std::to_string(i) + ".plist")).value_or(std::vector<uint8_t>{}));
  }
  return out;
}

// The decoded value as JSON text, or the error as "domain code: description".
std::string unarchived(const std::vector<uint8_t>& bytes) {
  auto result = unarchiveObjectWithData(bytes);
  if (!result) {
    const NSError& error = result.error();
    return error.domain + " " + std::to_string(error.code) + ": " + error.localizedDescription();
  }
  // dump() writes compact text with object keys in sorted order, so expected strings list "city"
  // before "name" even where the archive stores them the other way round.
  return result.value().dump();
}

// A chain of `depth` arrays, each holding the next, around the string "leaf".
std::string nestedArrays(int depth) {
  // Index 0 is "$null", the arrays take 1 to depth, "leaf" is depth+1 and the class is depth+2.
  // For depth 100 the last array has i = 99 and refers to U(101), the leaf, while every array
  // names U(102) as its class.
  std::string n = std::to_string(depth);
  return R"(A(["$null"]+[{"NS.objects":[U(i+2)],"$class":U()" + n + R"(+2)} for i in range()" + n +
         R"()]+["leaf",C("NSArray")]))";
}

// The JSON text of `depth` arrays around "leaf" (built by appending: GCC 12 warns wrongly on
// the concatenation).
std::string nestedJSON(int depth) {
  std::string text(static_cast<size_t>(depth), '[');
  text += "\"leaf\"";
  text.append(static_cast<size_t>(depth), ']');
  return text;
}

TEST(NSKeyedUnarchiverTest, DecodesArchives) {
  struct Case {
    const char* name;
    std::string archive;  // python expression
    std::string expected;
  };
  // NS.time counts from the start of 2001, which is 978307200 seconds after 1970, so 1.5 decodes
  // to 978307201.5. In the dropped-keys row the keys are 7, "kept" and "$null", and only the
  // middle one is a string, leaving "y" as the sole value. The shared-object row refers to one
  // empty array twice from the same parent, which must not count as a cycle because the first
  // visit has ended before the second begins.
  const Case cases[] = {
      {"dictionary of strings",
       R"(A(["$null",{"NS.keys":[U(2),U(3)],"NS.objects":[U(4),U(5)],"$class":U(6)},"name","city","Ada","London",C("NSDictionary")]))",
       R"({"city":"London","name":"Ada"})"},
      {"number value and nested array",
       R"(A(["$null",{"NS.keys":[U(2),U(3)],"NS.objects":[U(4),U(5)],"$class":U(8)},"age","tags",36,)"
       R"({"NS.objects":[U(6),U(7)],"$class":U(9)},"a","b",C("NSMutableDictionary"),C("NSMutableArray")]))",
       R"({"age":36,"tags":["a","b"]})"},
      {"every other kind of value",
       R"(A(["$null",{"NS.objects":[U(0),U(2),U(3),U(4),U(6),U(7),U(9),U(11)],"$class":U(13)},True,2.5,)"
       R"({"NS.string":"mutable","$class":U(5)},C("NSMutableString"),b"hi",{"NS.data":b"\x01","$class":U(8)},)"
       R"(C("NSMutableData"),{"NS.time":1.5,"$class":U(10)},C("NSDate"),{"NS.objects":[U(12)],"$class":U(14)},"in a set",)"
       R"(C("NSArray"),C("NSSet")]))",
       R"([null,true,2.5,"mutable",{"$data":"aGk="},{"$data":"AQ=="},978307201.5,["in a set"]])"},
      {"keys that are not strings are dropped",
       R"(A(["$null",{"NS.keys":[U(2),U(3),U(0)],"NS.objects":[U(4),U(5),U(4)],"$class":U(6)},7,"kept","x","y",C("NSDictionary")]))",
       R"({"kept":"y"})"},
      {"a shared object is not a cycle",
       R"(A(["$null",{"NS.objects":[U(2),U(2)],"$class":U(3)},{"NS.objects":[],"$class":U(3)},C("NSArray")]))", "[[],[]]"},
      {"a string root", R"(A(["$null","alone"]))", R"("alone")"},
      {"a null root", R"(A(["$null"],root=0))", "null"},
      {"nested 100 deep", nestedArrays(100), nestedJSON(100)},
  };
  std::vector<std::string> expressions;
  for (const auto& c : cases) expressions.push_back(c.archive);
  TempDir dir;
  for (const char* format : kArchiveFormats) {
    auto bytes = archives(dir, format, expressions);
    // Stops the test before bytes[i] and cases[i] could run out of step.
    ASSERT_EQ(bytes.size(), std::size(cases));
    for (size_t i = 0; i < bytes.size(); ++i) {
      EXPECT_EQ(unarchived(bytes[i]), cases[i].expected) << cases[i].name << " (" << format << ")";
    }
  }
}

TEST(NSKeyedUnarchiverTest, RejectsBrokenArchives) {
  struct Case {
    const char* name;
    std::string archive;  // python expression
    const char* reason;   // part of the error's description
  };
  // A row is built to fail for one reason. A "$class" reference out of range is reported as an
  // object without a class, unlike an element or root out of range. The cycle row goes from object
  // 1 to 2 and back to 1, and the dictionary row refers straight to itself. Together with the
  // 100-deep row of the decoding test, the last row places the nesting limit somewhere between 100
  // and 1000.
  const Case cases[] = {
      {"another archiver", R"(A(["$null","x"],archiver="NSArchiver"))", "not an NSKeyedArchiver archive"},
      {"no root", R"({"$archiver":"NSKeyedArchiver","$top":{},"$objects":["$null"]})", "missing root"},
      {"no objects", R"({"$archiver":"NSKeyedArchiver","$top":{"root":U(1)}})", "missing $objects"},
      {"root out of range", R"(A(["$null"],root=5))", "reference out of range"},
      {"element out of range", R"(A(["$null",{"NS.objects":[U(9)],"$class":U(2)},C("NSArray")]))",
       "reference out of range"},
      {"class out of range", R"(A(["$null",{"NS.objects":[],"$class":U(7)}]))", "object without a class"},
      {"cycle", R"(A(["$null",{"NS.objects":[U(2)],"$class":U(3)},{"NS.objects":[U(1)],"$class":U(3)},C("NSArray")]))",
       "reference cycle"},
      {"dictionary holding itself",
       R"(A(["$null",{"NS.keys":[U(2)],"NS.objects":[U(1)],"$class":U(3)},"self",C("NSDictionary")]))",
       "reference cycle"},
      {"unsupported class", R"(A(["$null",{"NS.rgb":"1 0 0","$class":U(2)},C("UIColor")]))", "unsupported class UIColor"},
      {"object without a class", R"(A(["$null",{"NS.objects":[]}]))", "object without a class"},
      {"keys and objects differ in length",
       R"(A(["$null",{"NS.keys":[U(2)],"NS.objects":[],"$class":U(3)},"k",C("NSDictionary")]))", "malformed dictionary"},
      {"element that is not a reference", R"(A(["$null",{"NS.objects":["inline"],"$class":U(2)},C("NSArray")]))",
       "expected an object reference"},
      {"date without a time", R"(A(["$null",{"$class":U(2)},C("NSDate")]))", "missing NS.time"},
      {"a bare array in $objects", R"(A(["$null",[1,2]]))", "unexpected value in $objects"},
      {"nested 1000 deep", nestedArrays(1000), "nested too deeply"},
  };
  std::vector<std::string> expressions;
  for (const auto& c : cases) expressions.push_back(c.archive);
  TempDir dir;
  for (const char* format : kArchiveFormats) {
    auto bytes = archives(dir, format, expressions);
    ASSERT_EQ(bytes.size(), std::size(cases));
    for (size_t i = 0; i < bytes.size(); ++i) {
      std::string answer = unarchived(bytes[i]);
      // The domain and code are the same for every row, so the description has to be checked as
      // well to tell one failure from another.
      EXPECT_THAT(answer, StartsWith("NSCocoaErrorDomain 4864: ")) << cases[i].name << " (" << format << ")";
      EXPECT_THAT(answer, HasSubstr(cases[i].reason)) << cases[i].name << " (" << format << ")";
    }
  }
}

TEST(NSKeyedUnarchiverTest, RejectsInputThatIsNoArchive) {
  TempDir dir;
  // These are no bytes at all, text that is not a property list, and a readable property list
  // whose top level is an array instead of a dictionary. Only the error's domain and code are
  // checked, leaving the wording of the description open.
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      {'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'i', 's', 't'},
      archives(dir, "binary", {R"(["$null"])"}).at(0),
  };
  for (const auto& bytes : cases) EXPECT_THAT(unarchived(bytes), StartsWith("NSCocoaErrorDomain 4864: "));
}

}  // namespace
