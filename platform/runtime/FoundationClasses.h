#pragma once
// Registers the runtime's own classes for pages and invocations: NSObject's methods, texts,
// numbers, null, arrays and dictionaries (with their private classes), and the platform
// protocols with their method encodings. Start-up only; idempotent.
class ClassTable;

void registerFoundationClasses(ClassTable& table);
