// The object runtime: encodings, signatures, invocations, class clusters, protocols, blocks.
#include "platform/runtime/ObjCRuntime.h"

#include <gtest/gtest.h>

#include "platform/runtime/FoundationClasses.h"
#include "platform/runtime/NSArray.h"
#include "platform/runtime/NSBlock.h"
#include "platform/runtime/NSException.h"
#include "platform/runtime/NSInvocation.h"
#include "platform/runtime/NSMethodSignature.h"
#include "platform/runtime/NSString.h"
#include "platform/runtime/ObjCTypeEncoding.h"

namespace {
// Has no methods of its own, so what the run-time test finds on it beyond NSObject must have been
// added there.
class RTForwarder : public NSObject {};

class ObjCRuntimeTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. The table is shared by the whole process, so what one
  // test adds stays visible to later ones.
  static void SetUpTestSuite() { registerFoundationClasses(ClassTable::shared()); }

  // Sends a message by encoding with already-set argument cells.
  static std::shared_ptr<NSInvocation> message(std::shared_ptr<NSObject> target, const std::string& selector) {
    // Only prepares the invocation: the caller fills arguments from index 2, since 0 and 1 are the
    // receiver and the selector, and then calls invoke. The signature is read from the target
    // first, because the target is moved away below.
    auto inv = NSInvocation::invocationWithMethodSignature(objc::methodSignatureForSelector(*target, selector));
    if (!inv) return nullptr;
    inv->setTarget(std::move(target));
    inv->setSelector(selector);
    return inv;
  }
};

TEST_F(ObjCRuntimeTest, MethodEncodingsSplitAndLayOut) {
  // The numbers are frame offsets and are dropped: "v24" becomes "v" and "@0" becomes "@".
  EXPECT_EQ(objcSplitMethodTypes("v24@0:8@16"), (std::vector<std::string>{"v", "@", ":", "@"}));
  // The block "@?" stays one type and the structure is kept whole, while the qualifier in "r*" is
  // removed.
  EXPECT_EQ(objcSplitMethodTypes("B@:@{_NSRange=QQ}@?r*"), (std::vector<std::string>{"B", "@", ":", "@", "{_NSRange=QQ}", "@?", "*"}));
  // One unclosed structure voids the whole list, including the types before it that were well
  // formed.
  EXPECT_TRUE(objcSplitMethodTypes("v@:{S=i").empty());
  struct Row {
    std::string type;
    size_t size, alignment;
  };
  // In "{S=cd}" the double moves from offset 1 to 8, which makes 16. In "{S=dc}" the members end
  // at 9 and tail padding brings the size to 16. The union takes its largest member, 8, and the
  // array is 4 times 4.
  for (const auto& row : {Row{"{CGRect={CGPoint=dd}{CGSize=dd}}", 32, 8}, Row{"{S=cd}", 16, 8}, Row{"{S=dc}", 16, 8},
                          Row{"[4i]", 16, 4}, Row{"(U=cd)", 8, 8}, Row{"^{T=ii}", 8, 8}}) {
    auto layout = objcTypeLayout(row.type);
    ASSERT_TRUE(layout) << row.type;
    EXPECT_EQ(layout->size, row.size) << row.type;
    EXPECT_EQ(layout->alignment, row.alignment) << row.type;
  }
  // Void occupies no storage, so it has no layout rather than a size of zero.
  EXPECT_FALSE(objcTypeLayout("v"));
}

TEST_F(ObjCRuntimeTest, ClassClustersChainsAndMethodLists) {
  auto array = ClassTable::shared().create("NSMutableArray");
  ASSERT_TRUE(array);
  // Creating a public class by name yields a concrete class of its cluster, and classNameOf
  // reports that concrete name.
  EXPECT_EQ(objc::classNameOf(*array), "__NSArrayM");
  EXPECT_EQ(objc::classNameOf(*ClassTable::shared().create("NSArray")), "__NSArray0");
  EXPECT_EQ(objc::classNameOf(*ClassTable::shared().create("NSDictionary")), "__NSDictionary0");
  EXPECT_EQ(objc::classNameOf(*ClassTable::shared().create("NSMutableDictionary")), "__NSDictionaryM");
  EXPECT_EQ(objc::classNameOf(*ClassTable::shared().create("NSData")), "_NSZeroData");
  EXPECT_EQ(objc::classNameOf(*ClassTable::shared().create("NSMutableData")), "NSConcreteMutableData");
  EXPECT_EQ(objc::classNameOf(*ClassTable::shared().create("NSUUID")), "__NSConcreteUUID");
  EXPECT_EQ(objc::superclassChain("__NSArrayM"), (std::vector<std::string>{"__NSArrayM", "NSMutableArray", "NSArray", "NSObject"}));
  EXPECT_EQ(objc::instanceMethodList("NSMutableArray"),
            (std::vector<std::string>{"addObject:", "insertObject:atIndex:", "removeObjectAtIndex:", "removeLastObject", "removeAllObjects"}));
  EXPECT_EQ(objc::classMethodList("NSArray"), (std::vector<std::string>{"array", "arrayWithArray:"}));
  // Void result, receiver, selector, then the object and an unsigned 64-bit index. In the class
  // method below, "#" replaces "@" as the receiver.
  EXPECT_EQ(objc::methodSignature("NSMutableArray", false, "insertObject:atIndex:")->types(), "v@:@Q");
  EXPECT_EQ(objc::methodSignature("NSArray", true, "array")->types(), "@#:");
  EXPECT_EQ(objc::methodSignature("NSArray", false, "array"), nullptr) << "a class method is not an instance method";
}

TEST_F(ObjCRuntimeTest, InvocationsCarryTypedArgumentsAndResults) {
  auto array = std::make_shared<NSArrayM>();
  auto add = message(array, "addObject:");
  add->setObjectArgument(NSString::stringWithString("a"), 2);
  add->invoke();
  auto insert = message(array, "insertObject:atIndex:");
  insert->setObjectArgument(NSString::stringWithString("b"), 2);
  // Index 0 puts "b" ahead of the "a" added earlier, which is why the joined text is "b,a". It
  // goes in slot 3, the second explicit argument.
  uint64_t zero = 0;
  insert->setArgument(&zero, sizeof zero, 3);
  insert->invoke();
  auto join = message(array, "componentsJoinedByString:");
  join->setObjectArgument(NSString::stringWithString(","), 2);
  join->invoke();
  EXPECT_EQ(std::dynamic_pointer_cast<NSString>(join->returnValue().object)->value(), "b,a");

  auto count = message(array, "count");
  count->invoke();
  // The buffer must match the "Q" result in width, so it is a 64-bit integer.
  uint64_t n = 0;
  count->getReturnValue(&n, sizeof n);
  EXPECT_EQ(n, 2u);

  auto at = message(array, "objectAtIndex:");
  // The array holds two items, so index 9 is out of range; the exception has to pass through
  // invoke to the caller.
  uint64_t nine = 9;
  at->setArgument(&nine, sizeof nine, 2);
  EXPECT_THROW(at->invoke(), NSException);

  // The target is a class object, so message looks "new" up among the class methods.
  auto made = message(objc::getClass("NSMutableArray"), "new");
  made->invoke();
  EXPECT_EQ(objc::classNameOf(*made->returnValue().object), "__NSArrayM") << "+new makes the receiving class";
}

TEST_F(ObjCRuntimeTest, MethodsAndProtocolsAddedAtRunTime) {
  // The class has to be in the table before addProtocol and addMethod, since both refuse an
  // unknown name.
  ClassTable::shared().add<RTForwarder>("RTForwarder", "NSObject");
  objc::registerProtocol("RTProtocol", {{"must:", "v@:i"}}, {{"may:", "v@:@"}});
  EXPECT_TRUE(objc::protocolMethodDescription("RTProtocol", "may:", false, true));
  // The method is optional, so asking for it as required finds nothing.
  EXPECT_FALSE(objc::protocolMethodDescription("RTProtocol", "may:", true, true));
  EXPECT_EQ(objc::protocolMethodDescription("RTProtocol", "must:", true, true)->types, "v@:i");
  EXPECT_TRUE(objc::addProtocol("RTForwarder", "RTProtocol"));
  EXPECT_TRUE(objc::conformsToProtocol("RTForwarder", "RTProtocol"));
  EXPECT_FALSE(objc::addProtocol("RTForwarder", "NoProtocol"));

  int32_t seen = 0;
  // The lambda holds a reference to seen, so it must not be invoked after this test returns,
  // although the method stays in the shared table.
  ASSERT_TRUE(objc::addMethod("RTForwarder", "must:", "v@:i", [&](NSObject&, NSInvocation& inv) { inv.getArgument(&seen, 4, 2); }));
  // The selector is refused before the implementation is stored, so the empty function is never
  // called.
  EXPECT_FALSE(objc::addMethod("RTForwarder", "must:", "v@:@", {})) << "the first addition stays";
  auto object = ClassTable::shared().create("RTForwarder");
  ASSERT_TRUE(objc::respondsToSelector(*object, "must:"));
  auto inv = message(object, "must:");
  int32_t five = 5;
  inv->setArgument(&five, sizeof five, 2);
  inv->invoke();
  EXPECT_EQ(seen, 5);
}

TEST_F(ObjCRuntimeTest, BlocksReadTheirArgumentsInOrder) {
  std::vector<std::string> seen;
  // The encoding lists an object, an unsigned index and a pointer to bool. Arguments count from 1
  // here, not 2, because a block call has no selector and slot 0 is the block itself.
  auto block = std::make_shared<NSBlock>("@L^B", [&](NSInvocation& inv) {
    auto text = std::dynamic_pointer_cast<NSString>(inv.argument(1).object);
    uint64_t index = 0;
    inv.getArgument(&index, sizeof index, 2);
    // The slot holds an address, so the pointer itself is copied out and the write through it
    // reaches the enumerating caller's flag.
    bool* stop = nullptr;
    inv.getArgument(&stop, sizeof stop, 3);
    seen.push_back(text->value() + std::to_string(index));
    if (index == 1) *stop = true;
  });
  auto array = NSArray::arrayWithItems({NSString::stringWithString("a"), NSString::stringWithString("b"), NSString::stringWithString("c")});
  EXPECT_EQ(objc::classNameOf(*array), "__NSArrayI");
  array->enumerateObjectsUsingBlock(block);
  // The block sets the flag at index 1 after recording "b1", so that item is kept and "c" is never
  // visited.
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "b1"})) << "stop ends the walk";
}
}  // namespace
