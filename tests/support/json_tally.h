#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/flat_json.h"

// What the calls of vespholo-stats --json add up to, worked out here from
// the JSON alone: what the statistics' charts, tables and pages must show.
namespace vh::testing {

/// A call's count (0 for null) and a text of it.
inline long long Number(const JsonObject& call, const std::string& key) {
  const JsonValue& value = call.at(key);
  return std::holds_alternative<long long>(value) ? std::get<long long>(value) : 0;
}

inline std::string Text(const JsonObject& call, const std::string& key) {
  return std::get<std::string>(call.at(key));
}

/// "2027-01-03" as the board writes dates: "01/03/27".
inline std::string Mdy(const std::string& iso) {
  return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(2, 2);
}

/// One caller's calls.
struct JsonCaller {
  long long calls = 0, minutes = 0, uploads = 0, downloads = 0;
  std::string last;  // the date of the last call, "2027-01-03"
};

struct JsonTally {
  /// By day ("01/03/27"): calls, minutes, new users, uploads, downloads, messages.
  std::map<std::string, std::vector<long long>> days;
  /// By the hour of log-on ("08").
  std::map<std::string, long long> hours;
  std::map<std::string, JsonCaller> callers;

  /// The `count` callers with the most calls; of those with as many, the
  /// one with more minutes first, then by name.
  std::vector<std::pair<std::string, JsonCaller>> Top(std::size_t count) const {
    std::vector<std::pair<std::string, JsonCaller>> ranked(callers.begin(), callers.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      return std::tuple(-a.second.calls, -a.second.minutes) <
             std::tuple(-b.second.calls, -b.second.minutes);
    });
    ranked.resize(std::min(count, ranked.size()));
    return ranked;
  }
};

inline JsonTally TallyOf(const std::vector<JsonObject>& calls) {
  JsonTally tally;
  for (const JsonObject& call : calls) {
    std::vector<long long>& day = tally.days[Mdy(Text(call, "date"))];
    day.resize(6);
    const long long counts[] = {1,
                                Number(call, "minutes"),
                                Number(call, "new_users"),
                                Number(call, "uploads"),
                                Number(call, "downloads"),
                                Number(call, "messages")};
    for (int k = 0; k < 6; ++k) {
      day[k] += counts[k];
    }
    ++tally.hours[Text(call, "on").substr(0, 2)];
    JsonCaller& caller = tally.callers[Text(call, "name")];
    ++caller.calls;
    caller.minutes += Number(call, "minutes");
    caller.uploads += Number(call, "uploads");
    caller.downloads += Number(call, "downloads");
    caller.last = std::max(caller.last, Text(call, "date"));
  }
  return tally;
}

}  // namespace vh::testing
