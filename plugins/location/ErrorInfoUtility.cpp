/*
 * Turns a numeric error code into one sentence for developers. The code is looked up in a fixed
 * table, the sentence's pattern comes from the localization lookup, and the text and the help
 * address are then filled into its placeholders by position. Nothing changes after the table's
 * first use.
 */
#include "plugins/location/ErrorInfoUtility.h"

#include <vector>

#include "platform/core/base/VNLocalizable.h"
#include "plugins/location/ZPMapSettings.h"

namespace {
// The format with each "%@" replaced by the next value, in order.
std::string formatted(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0, from = 0;
  // The search runs over the format only and resumes after each placeholder, so a "%@" inside an
  // inserted value stays as it is. With "a%@b" and the value X, the match is at 1, "aX" is
  // appended, and from becomes 3, leaving "b" for the end.
  for (size_t at = format.find("%@"); at != std::string::npos; at = format.find("%@", from)) {
    out += format.substr(from, at - from);
    // A placeholder without a value left is dropped; surplus values are ignored.
    if (next < values.size()) out += values[next++];
    from = at + 2;
  }
  // When the format ends in a placeholder, from equals its length, for which substr returns an
  // empty string and does not throw.
  return out + format.substr(from);
}
}  // namespace

const std::map<int64_t, std::string>& ErrorInfoUtility::errorInfoMapping() {
  // The language makes this initialization happen once even with concurrent callers, and the
  // returned reference stays valid until the process ends. A code entered twice would keep one
  // entry only.
  static const std::map<int64_t, std::string> table = {
      {1000, "No Error"},
      {1001, "Invalid signature"},
      {1002, "Illegal or expired key"},
      {1003, "No permission to use the corresponding interface"},
      {1004, "The number of visits exceeded the daily number of visits"},
      {1005, "Users visit too frequently"},
      {1006, "Invalid user IP"},
      {1007, "Invalid user domain name"},
      {1008, "Security code verification error, bundleid does not correspond to key"},
      {1009, "The request key does not match the binding platform"},
      {1010, "IP requests exceeded limit"},
      {1011, "The HTTPS request is not supported"},
      {1012, "Insufficient permission, service request rejected"},
      {1013, "The developer key has been deleted and cannot be used normally"},
      {1100, "Request service response error"},
      {1101, "Abnormal data returned by engine"},
      {1102, "Server request link timeout"},
      {1103, "Read service result timeout"},
      {1200, "The requested parameter is illegal"},
      {1201, "Missing required parameter"},
      {1202, "The requested agreement is illegal"},
      {1203, "Other server unknown error"},
      {1800, "Client unknown error, service return result is empty or other error"},
      {1801, "Protocol parsing error, usually the returned result cannot be parsed"},
      {1802, "connection timed out"},
      {1803, "URL exception"},
      {1804, "host not found"},
      {1805, "Server connection failed"},
      {1806, "Abnormal connection, usually without network"},
      {1807, "Connection cancelled"},
      {2000, "The format of table ID is incorrect"},
      {2001, "ID does not exist"},
      {2002, "The server is under maintenance"},
      {2003, "The table ID corresponding to the key does not exist"},
      {2100, "No information was found for the corresponding userid"},
      {2101, "Key does not activate nearby-function"},
      {3000, "Planning points (including starting point, terminal point and passing point) are not within the scope of China"},
      {3001, "No roads can be found near planning points (including starting point, terminal point and passing point)"},
      {3002, "Route calculation failure is usually caused by road connectivity"},
      {3003, "The distance between the starting point and the ending point is too long"},
      {4000, "Short string sharing authentication failed"},
      {4001, "Short string request failed"},
  };
  return table;
}

std::string ErrorInfoUtility::errorDescriptionWithCode(int64_t code) {
  const auto& table = errorInfoMapping();
  auto found = table.find(code);
  const std::string text = found == table.end() ? "(null)" : found->second;
  // The English sentence is itself the lookup key, so editing it also changes which translation is
  // found. A translation must keep the error text before the address, because placeholders are not
  // numbered.
  const std::string format = VNLocalizable::devLocalizedStringForKey("Error message:%@. Visit [%@] for more information.");
  return formatted(format, {text, ZPMapSettings::errorCodeURL()});
}
