/*
 * Fills a class table with the Foundation classes, and registers a few protocols, for code that
 * reaches them by name and selector. The array, dictionary, data and UUID classes get factories
 * that make private subclasses. Those subclasses are added under names of their own, so an
 * object's dynamic type leads to a class name and from there up the chain to the public methods.
 * Methods that depend on the receiver's class are raw: they read their arguments from the
 * invocation and write the result back into it. The others are bound to C++ functions.
 */
#include "platform/runtime/FoundationClasses.h"

#include "platform/runtime/NSArray.h"
#include "platform/runtime/NSData.h"
#include "platform/runtime/NSBlock.h"
#include "platform/runtime/NSDictionary.h"
#include "platform/runtime/NSNull.h"
#include "platform/runtime/NSNumber.h"
#include "platform/runtime/NSString.h"
#include "platform/runtime/NSUUID.h"
#include "platform/runtime/ObjCClassBuilder.h"
#include "platform/runtime/ObjCRuntime.h"

namespace {
std::string receiverName(NSObject& self) { return objc::classNameOf(self); }

// +new, +alloc, +array, +dictionary, +string: an object of the receiving class.
void makeReceiver(NSObject& self, NSInvocation& inv) { inv.setReturnObject(ClassTable::shared().create(receiverName(self))); }

void registerNSObject(ClassTable& table) {
  // An encoding lists the return type, receiver, selector and then the arguments: "B@:@" answers a
  // bool and takes one object. Receiver and selector are arguments 0 and 1, so the first real one
  // is at index 2. `alloc` already makes the finished object, so `init` only hands back its
  // receiver.
  ObjCClassBuilder<NSObject>(table, "NSObject")
      .rawMethod("init", "@@:", [](NSObject& self, NSInvocation& inv) { inv.setReturnObject(self.shared_from_this()); })
      .rawMethod("self", "@@:", [](NSObject& self, NSInvocation& inv) { inv.setReturnObject(self.shared_from_this()); })
      .rawMethod("class", "#@:", [](NSObject& self, NSInvocation& inv) { inv.setReturnObject(objc::getClass(receiverName(self))); })
      .rawMethod("description", "@@:",
                 [](NSObject& self, NSInvocation& inv) { ObjCType<std::string>::writeReturn(inv, vx_describeObject(self.shared_from_this())); })
      .rawMethod("isEqual:", "B@:@",
                 [](NSObject& self, NSInvocation& inv) {
                   ObjCType<bool>::writeReturn(inv, vx_objectsEqual(self.shared_from_this(), inv.argument(2).object));
                 })
      .rawMethod("respondsToSelector:", "B@::",
                 [](NSObject& self, NSInvocation& inv) {
                   ObjCType<bool>::writeReturn(inv, objc::respondsToSelector(self, ObjCType<SEL>::read(inv, 2).name));
                 })
      .rawMethod("isKindOfClass:", "B@:#",
                 [](NSObject& self, NSInvocation& inv) {
                   // Nil, or an object that isn't a class, leaves `cls` null, and the answer is
                   // then false with no lookup.
                   auto cls = std::dynamic_pointer_cast<ObjCClass>(inv.argument(2).object);
                   // The receiver's own class may be a private one: "__NSArrayM" counts as NSArray
                   // by way of NSMutableArray.
                   ObjCType<bool>::writeReturn(inv, cls && ClassTable::shared().isSubclassOf(receiverName(self), cls->name()));
                 })
      .rawClassMethod("new", "@#:", makeReceiver)
      .rawClassMethod("alloc", "@#:", makeReceiver)
      .rawClassMethod("class", "#@:", [](NSObject& self, NSInvocation& inv) { inv.setReturnObject(self.shared_from_this()); })
      .rawClassMethod("description", "@#:",
                      [](NSObject& self, NSInvocation& inv) { ObjCType<std::string>::writeReturn(inv, receiverName(self)); });
}

std::string stringWithString(std::string text) { return text; }
// A 32-bit value fits in 64 bits unchanged, so both integer selectors can share one NSNumber
// function.
std::shared_ptr<NSNumber> numberWithInt(int32_t v) { return NSNumber::numberWithLongLong(v); }
std::shared_ptr<NSNumber> numberWithLongLong(int64_t v) { return NSNumber::numberWithLongLong(v); }
std::shared_ptr<NSNumber> numberWithDouble(double v) { return NSNumber::numberWithDouble(v); }
std::shared_ptr<NSNumber> numberWithBool(bool v) { return NSNumber::numberWithBool(v); }
std::shared_ptr<NSNull> null() { return NSNull::null(); }

void registerValues(ClassTable& table) {
  using S = NSString;
  ObjCClassBuilder<NSString>(table, "NSString", "NSObject")
      .classMethod("stringWithString:", &stringWithString)
      .rawClassMethod("string", "@#:", makeReceiver)
      .method("length", &S::length)
      .method("stringByAppendingString:", &S::stringByAppendingString)
      .method("uppercaseString", &S::uppercaseString)
      .method("lowercaseString", &S::lowercaseString)
      .method("isEqualToString:", &S::isEqualToString)
      .method("hasPrefix:", &S::hasPrefix)
      .method("hasSuffix:", &S::hasSuffix)
      .method("intValue", &S::intValue)
      .method("doubleValue", &S::doubleValue)
      .method("UTF8String", &S::UTF8String);
  using N = NSNumber;
  ObjCClassBuilder<NSNumber>(table, "NSNumber", "NSObject")
      .classMethod("numberWithInt:", &numberWithInt)
      .classMethod("numberWithLongLong:", &numberWithLongLong)
      .classMethod("numberWithDouble:", &numberWithDouble)
      .classMethod("numberWithBool:", &numberWithBool)
      .method("intValue", &N::intValue)
      .method("integerValue", &N::integerValue)
      .method("doubleValue", &N::doubleValue)
      .method("boolValue", &N::boolValue)
      .method("stringValue", &N::stringValue);
  ObjCClassBuilder<NSNull>(table, "NSNull", "NSObject").classMethod("null", &null);
  // Has to follow the registration, as `setFactory` does nothing for a class the table doesn't
  // know. With it `alloc` and `new` answer `NSNull::null()`, as `+null` does, and not a fresh
  // object.
  table.setFactory("NSNull", [] { return std::static_pointer_cast<NSObject>(NSNull::null()); });
}

// +arrayWithArray: keeps the receiver's mutability.
void arrayWithArray(NSObject& self, NSInvocation& inv) {
  // A nil argument, or one that isn't an array, counts as an empty array.
  auto source = std::dynamic_pointer_cast<NSArray>(inv.argument(2).object);
  NSArray::Items items = source ? source->items() : NSArray::Items{};
  // The class that got the message decides, not the source: NSMutableArray given an immutable
  // source builds an NSArrayM, and NSArray given a mutable one takes the other branch.
  if (ClassTable::shared().isSubclassOf(receiverName(self), "NSMutableArray")) {
    auto array = std::make_shared<NSArrayM>();
    for (auto& item : items) array->addObject(item);
    inv.setReturnObject(array);
  } else {
    inv.setReturnObject(NSArray::arrayWithItems(std::move(items)));
  }
}

// Registered on NSArray and inherited by NSMutableArray, so `copy` of a mutable array goes through
// `arrayWithItems` too, and `mutableCopy` of either kind gives an NSArrayM.
std::shared_ptr<NSArray> arrayCopy(NSArray& self) { return NSArray::arrayWithItems(self.items()); }
std::shared_ptr<NSMutableArray> arrayMutableCopy(NSArray& self) {
  auto array = std::make_shared<NSArrayM>();
  for (const auto& item : self.items()) array->addObject(item);
  return array;
}

void registerArrays(ClassTable& table) {
  using A = NSArray;
  // `array` is registered here alone, yet serves NSMutableArray: the lookup climbs to this entry
  // while the receiver stays NSMutableArray, so makeReceiver runs that class's factory and gives
  // an NSArrayM.
  ObjCClassBuilder<NSArray>(table, "NSArray", "NSObject")
      .rawClassMethod("array", "@#:", makeReceiver)
      .rawClassMethod("arrayWithArray:", "@#:@", arrayWithArray)
      .method("count", &A::count)
      .method("objectAtIndex:", &A::objectAtIndex)
      .method("firstObject", &A::firstObject)
      .method("lastObject", &A::lastObject)
      .method("containsObject:", &A::containsObject)
      .method("indexOfObject:", &A::indexOfObject)
      .method("componentsJoinedByString:", &A::componentsJoinedByString)
      .method("enumerateObjectsUsingBlock:", &A::enumerateObjectsUsingBlock)
      .method("copy", &arrayCopy)
      .method("mutableCopy", &arrayMutableCopy);
  table.setFactory("NSArray", [] { return std::static_pointer_cast<NSObject>(std::make_shared<NSArray0>()); });
  using M = NSMutableArray;
  ObjCClassBuilder<NSMutableArray>(table, "NSMutableArray", "NSArray")
      .method("addObject:", &M::addObject)
      .method("insertObject:atIndex:", &M::insertObject)
      .method("removeObjectAtIndex:", &M::removeObjectAtIndex)
      .method("removeLastObject", &M::removeLastObject)
      .method("removeAllObjects", &M::removeAllObjects);
  table.setFactory("NSMutableArray", [] { return std::static_pointer_cast<NSObject>(std::make_shared<NSArrayM>()); });
  // Dispatch by object needs these: the table matches exact C++ types, so without them an NSArrayM
  // would have no class name. `count` sent to one is looked for in __NSArrayM, NSMutableArray and
  // then NSArray, where it is found.
  table.add<NSArray0>("__NSArray0", "NSArray");
  table.add<NSArrayI>("__NSArrayI", "NSArray");
  table.add<NSArrayM>("__NSArrayM", "NSMutableArray");
}

void registerDictionaries(ClassTable& table) {
  using D = NSDictionary;
  ObjCClassBuilder<NSDictionary>(table, "NSDictionary", "NSObject")
      .rawClassMethod("dictionary", "@#:", makeReceiver)
      .method("count", &D::count)
      .method("objectForKey:", &D::objectForKey)
      .method("allKeys", &D::allKeys)
      .method("allValues", &D::allValues)
      .method("enumerateKeysAndObjectsUsingBlock:", &D::enumerateKeysAndObjectsUsingBlock);
  table.setFactory("NSDictionary", [] { return std::static_pointer_cast<NSObject>(std::make_shared<NSDictionary0>()); });
  using M = NSMutableDictionary;
  // The changing methods are on this class only. Sent to an __NSDictionaryI, `setObject:forKey:`
  // isn't found, as its chain goes to NSDictionary and NSObject.
  ObjCClassBuilder<NSMutableDictionary>(table, "NSMutableDictionary", "NSDictionary")
      .method("setObject:forKey:", &M::setObject)
      .method("removeObjectForKey:", &M::removeObjectForKey)
      .method("removeAllObjects", &M::removeAllObjects);
  table.setFactory("NSMutableDictionary", [] { return std::static_pointer_cast<NSObject>(std::make_shared<NSDictionaryM>()); });
  table.add<NSDictionary0>("__NSDictionary0", "NSDictionary");
  table.add<NSDictionaryI>("__NSDictionaryI", "NSDictionary");
  table.add<NSDictionaryM>("__NSDictionaryM", "NSMutableDictionary");
}

// Rebuilt from the bytes, so `copy` of an NSMutableData also goes through `dataWithBytes`.
std::shared_ptr<NSData> dataCopy(NSData& self) { return NSData::dataWithBytes(self.bytes()); }
std::string uuidString(NSUUID& self) { return self.UUIDString(); }

void registerDataAndIdentifiers(ClassTable& table) {
  ObjCClassBuilder<NSData>(table, "NSData", "NSObject")
      .rawClassMethod("data", "@#:", makeReceiver)
      .method("length", &NSData::length)
      .method("copy", &dataCopy);
  table.setFactory("NSData", [] { return std::static_pointer_cast<NSObject>(std::make_shared<NSZeroData>()); });
  ObjCClassBuilder<NSMutableData>(table, "NSMutableData", "NSData")
      .method("appendData:", &NSMutableData::appendData)
      .method("setLength:", &NSMutableData::setLength);
  table.setFactory("NSMutableData", [] { return std::static_pointer_cast<NSObject>(std::make_shared<NSConcreteMutableData>()); });
  table.add<NSZeroData>("_NSZeroData", "NSData");
  table.add<NSConcreteData>("NSConcreteData", "NSData");
  table.add<NSConcreteMutableData>("NSConcreteMutableData", "NSMutableData");
  ObjCClassBuilder<NSUUID>(table, "NSUUID", "NSObject")
      .rawClassMethod("UUID", "@#:", makeReceiver)
      .method("UUIDString", &uuidString);
  // `+UUID` runs this factory through makeReceiver, so each call makes a new NSConcreteUUID.
  table.setFactory("NSUUID", [] { return std::static_pointer_cast<NSObject>(std::make_shared<NSConcreteUUID>()); });
  table.add<NSConcreteUUID>("__NSConcreteUUID", "NSUUID");
}

void registerProtocols() {
  // The first list holds required methods and the second optional ones, in line with the
  // platform's own protocols: `copyWithZone:` is required, the delegate methods below are not.
  // Only selectors and encodings are recorded here, no implementations.
  objc::registerProtocol("NSCopying", {{"copyWithZone:", "@@:^{_NSZone=}"}}, {});
  objc::registerProtocol("UIScrollViewDelegate", {},
                         {{"scrollViewDidScroll:", "v@:@"},
                          {"scrollViewDidZoom:", "v@:@"},
                          {"scrollViewWillBeginDragging:", "v@:@"},
                          {"scrollViewDidEndDragging:willDecelerate:", "v@:@B"}});
  objc::registerProtocol("UIAlertViewDelegate", {},
                         {{"alertView:clickedButtonAtIndex:", "v@:@q"}, {"alertViewCancel:", "v@:@"}});
  // In the last encoding "{_NSRange=QQ}" is a struct of two unsigned 64-bit integers, so the
  // method takes an object, a range and an object, one for each part of its selector.
  objc::registerProtocol("UITextFieldDelegate", {},
                         {{"textFieldShouldReturn:", "B@:@"},
                          {"textFieldDidBeginEditing:", "v@:@"},
                          {"textField:shouldChangeCharactersInRange:replacementString:", "B@:@{_NSRange=QQ}@"}});
}
}  // namespace

void registerFoundationClasses(ClassTable& table) {
  // A local static is initialised once per process, so the protocols, which don't depend on
  // `table`, are registered on the first call only, even with several tables.
  static const bool protocols = (registerProtocols(), true);
  (void)protocols;
  // The groups can run in any order, as superclasses are stored by name. `+new` and the like
  // create from `ClassTable::shared()`, so they find these classes only when that is the table
  // passed.
  registerNSObject(table);
  registerValues(table);
  registerArrays(table);
  registerDictionaries(table);
  registerDataAndIdentifiers(table);
  // Added with no methods of its own, so lookups on it go on to NSObject.
  table.add<NSBlock>("NSBlock", "NSObject");
}
