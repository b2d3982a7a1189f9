#pragma once
// The system log sink: what the app writes to the operating system's log. Keeps the most
// recent lines in memory so tests can read them. Any thread may write or read.
#include <string>
#include <vector>

class SystemLog {
 public:
  static void write(std::string line);
  static std::vector<std::string> lines();
  static void clear();
};
