/*
 * Checks the class table through the process-wide `ClassTable::shared()`: creation by name, lookup
 * up the superclass chain, typed sends and replaced methods. The suite's set-up registers a small
 * hierarchy once, before its first test, and what a test adds stays for later ones, so the
 * category test uses a class name of its own. The answers of `speak` differ by class, which shows
 * whose method ran. The selector formatting test at the end needs no table.
 */
#include "platform/runtime/ClassTable.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// A small hierarchy registered under names of its own, so each test sees only its classes.
class CTAnimal : public NSObject {
 public:
  std::string speak() const { return "..."; }
  std::string name() const { return "animal"; }
  int add(int a, int b) { return a + b; }
  std::string greet(const std::string& who) { return "hello " + who; }
  void touch() { ++touched; }
  int touched = 0;
};

class CTDog : public CTAnimal {
 public:
  std::string speak() const { return "woof"; }
};

class CTPuppy : public CTDog {};

class CTCat : public CTAnimal {
 public:
  std::string speak() const { return "meow"; }
  std::string nap() const { return "zzz"; }
};

class CTNeedsArgument : public NSObject {
 public:
  // With no default constructor to call, `add` leaves this class's factory empty.
  explicit CTNeedsArgument(int) {}
};

std::string purr(CTCat&) { return "purr"; }
std::string animalKind() { return "kind of animal"; }
int twice(int x) { return 2 * x; }

class ClassTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& table = ClassTable::shared();
    // NSObject need not be registered for this: the superclass is stored as text, and a walk that
    // reaches an unknown class just stops.
    table.add<CTAnimal>("CTAnimal", "NSObject")
        .method("speak", &CTAnimal::speak)
        .method("name", &CTAnimal::name)
        .method("add:to:", &CTAnimal::add)
        .method("greet:", &CTAnimal::greet)
        .method("touch", &CTAnimal::touch)
        .classMethod("kind", &animalKind)
        .classMethod("twice:", &twice);
    table.add<CTDog>("CTDog", "CTAnimal").method("speak", &CTDog::speak);
    // Has no methods of its own, so lookups on it have to climb to CTDog or CTAnimal.
    table.add<CTPuppy>("CTPuppy", "CTDog");
    table.add<CTCat>("CTCat", "CTAnimal").method("speak", &CTCat::speak);
    table.add<CTNeedsArgument>("CTNeedsArgument", "NSObject");
  }
};

TEST_F(ClassTableTest, CreatesObjectsByClassName) {
  auto& table = ClassTable::shared();
  auto object = table.create("CTPuppy");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<CTPuppy>(object), nullptr);
  EXPECT_EQ(table.classNameOf(*object), "CTPuppy");
  EXPECT_TRUE(table.contains("CTPuppy"));

  EXPECT_EQ(table.create("CTNoSuchClass"), nullptr);
  EXPECT_FALSE(table.contains("CTNoSuchClass"));
  // Registered, but it cannot be made without an argument.
  EXPECT_TRUE(table.contains("CTNeedsArgument"));
  EXPECT_EQ(table.create("CTNeedsArgument"), nullptr);
}

TEST_F(ClassTableTest, LooksUpAlongTheSuperclassChain) {
  struct Case {
    const char* className;
    const char* selector;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"CTAnimal", "speak", "..."},
      {"CTDog", "speak", "woof"},     // its own method first
      {"CTPuppy", "speak", "woof"},   // from the superclass
      {"CTPuppy", "name", "animal"},  // two classes up
      {"CTCat", "speak", "meow"},
      {"CTPuppy", "fly", std::nullopt},
      {"CTNoSuchClass", "speak", std::nullopt},
  };
  auto& table = ClassTable::shared();
  for (const auto& c : cases) {
    auto object = table.create(c.className);
    std::optional<std::string> answer;
    // An unknown class gives no object, so `answer` stays empty, the same as for a selector that
    // no class on the chain has.
    if (object) answer = sendMessageAs<std::string>(c.className, *object, c.selector);
    EXPECT_EQ(answer, c.answer) << c.className << " " << c.selector;
    EXPECT_EQ(table.instanceMethod(c.className, c.selector).has_value(), c.answer.has_value())
        << c.className << " " << c.selector;
  }

  EXPECT_TRUE(table.isSubclassOf("CTPuppy", "CTAnimal"));
  EXPECT_TRUE(table.isSubclassOf("CTPuppy", "NSObject"));
  EXPECT_TRUE(table.isSubclassOf("CTDog", "CTDog"));
  EXPECT_FALSE(table.isSubclassOf("CTDog", "CTPuppy"));
  EXPECT_FALSE(table.isSubclassOf("CTCat", "CTDog"));
}

TEST_F(ClassTableTest, TypedSendAnswersEmptyForAnyOtherSignature) {
  auto dog = ClassTable::shared().create("CTDog");
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(sendMessage<int>(*dog, "add:to:", 2, 3), 5);
  // The argument type is spelled out because deduction would give `std::string` by value, and the
  // signature has to match the registered `const std::string&` exactly; the same send without it
  // is refused below.
  EXPECT_EQ((sendMessage<std::string, const std::string&>(*dog, "greet:", std::string("you"))), "hello you");

  // Arguments are not converted. The entry is typed `int(NSObject&, int, int)`; asking for `long`,
  // passing one int or passing 3.0 each name another signature, so nothing is called.
  EXPECT_EQ(sendMessage<long>(*dog, "add:to:", 2, 3), std::nullopt) << "other result type";
  EXPECT_EQ(sendMessage<int>(*dog, "add:to:", 2), std::nullopt) << "missing argument";
  EXPECT_EQ(sendMessage<int>(*dog, "add:to:", 2, 3.0), std::nullopt) << "other argument type";
  EXPECT_EQ(sendMessage<std::string>(*dog, "greet:", std::string("you")), std::nullopt) << "by value, not const&";
  EXPECT_EQ(sendMessage<int>(*dog, "speak"), std::nullopt) << "speak answers a text";

  auto& animal = static_cast<CTAnimal&>(*dog);
  EXPECT_TRUE(sendMessage<void>(*dog, "touch"));
  EXPECT_EQ(animal.touched, 1);
  EXPECT_FALSE(sendMessage<void>(*dog, "touch", 1)) << "touch takes no argument";
  EXPECT_FALSE(sendMessage<void>(*dog, "jump"));
  // Still 1: the two refused sends ran nothing.
  EXPECT_EQ(animal.touched, 1);

  EXPECT_TRUE(respondsToSelector(*dog, "touch"));
  EXPECT_FALSE(respondsToSelector(*dog, "jump"));
}

TEST_F(ClassTableTest, CategoryReplacesAMethodAndSurvivesReRegistration) {
  auto& table = ClassTable::shared();
  // The same C++ type as CTCat under a second name. From here `classNameOf` answers this name for
  // any CTCat object, so the sends below give the class name themselves.
  table.add<CTCat>("CTCatWithCategory", "CTAnimal").method("speak", &CTCat::speak).method("nap", &CTCat::nap);
  auto cat = table.create("CTCatWithCategory");
  ASSERT_NE(cat, nullptr);
  ASSERT_EQ(sendMessageAs<std::string>("CTCatWithCategory", *cat, "speak"), "meow");

  // A free function taking `CTCat&` is stored with the same signature as the member it replaces,
  // so callers send it unchanged.
  table.extend<CTCat>("CTCatWithCategory").method("speak", &purr);
  EXPECT_EQ(sendMessageAs<std::string>("CTCatWithCategory", *cat, "speak"), "purr");
  EXPECT_EQ(sendMessageAs<std::string>("CTCatWithCategory", *cat, "nap"), "zzz") << "other methods stay";
  EXPECT_EQ(sendMessageAs<std::string>("CTCatWithCategory", *cat, "name"), "animal") << "inherited ones too";
  auto info = table.lookup("CTCatWithCategory");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->methodOrder, (std::vector<std::string>{"speak", "nap"})) << "a replaced method keeps its place";

  // Adds the class again with no methods; the stored ones stay, `purr` among them.
  table.add<CTCat>("CTCatWithCategory", "CTAnimal");
  EXPECT_EQ(sendMessageAs<std::string>("CTCatWithCategory", *cat, "speak"), "purr");
  // The same object answers differently under another class name, since the method is picked by
  // the name given and not by the object.
  EXPECT_EQ(sendMessageAs<std::string>("CTCat", *cat, "speak"), "meow") << "the category is on its class only";
}

TEST_F(ClassTableTest, ClassMethodsAreInheritedAndTyped) {
  EXPECT_EQ(sendClassMessage<std::string>("CTAnimal", "kind"), "kind of animal");
  EXPECT_EQ(sendClassMessage<std::string>("CTPuppy", "kind"), "kind of animal");
  EXPECT_EQ(sendClassMessage<int>("CTDog", "twice:", 21), 42);
  // 21L makes the wanted signature `int(long)`, which isn't the registered `int(int)`.
  EXPECT_EQ(sendClassMessage<int>("CTDog", "twice:", 21L), std::nullopt);
  // Instance and class methods are kept in separate maps, so neither lookup finds the other kind.
  EXPECT_EQ(sendClassMessage<std::string>("CTDog", "speak"), std::nullopt) << "an instance method";
  EXPECT_TRUE(classRespondsToSelector("CTPuppy", "twice:"));
  EXPECT_FALSE(classRespondsToSelector("CTPuppy", "speak"));
}

TEST(SelectorFromFormatTest, FillsTheFirstPlaceholder) {
  struct Case {
    const char* format;
    const char* name;
    const char* selector;
  };
  // An empty name leaves just the text around the placeholder, and a format without a placeholder
  // drops the name.
  const Case cases[] = {
      {"JSNStorage_%@:", "getItem", "JSNStorage_getItem:"},
      {"%@:", "close", "close:"},
      {"JSWindow_%@:", "", "JSWindow_:"},
      {"plain:", "x", "plain:"},
      {"a%@b%@:", "x", "axb%@:"},
  };
  for (const auto& c : cases) EXPECT_EQ(selectorFromFormat(c.format, c.name), c.selector) << c.format;
}

}  // namespace
