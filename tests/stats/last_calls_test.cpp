/*
 * Checks that a list with a limit keeps the calls of the greatest keys, whether they come by Add
 * or by Merge, and gives them back from the smallest kept key to the greatest.
 */
#include "stats/last_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vh::stats {
namespace {

board::CallRecord Named(const std::string& name) {
  board::CallRecord call;
  call.name = name;
  call.uploads = 3;
  return call;
}

std::vector<std::string> Names(const LastCalls& calls) {
  std::vector<std::string> names;
  for (const board::CallRecord& call : calls.InOrder()) {
    names.push_back(call.name);
  }
  return names;
}

TEST(LastCallsTest, KeepsTheCallsOfTheGreatestKeysInTheirOrder) {
  // Keys "k000" to "k099" in a shuffled order, shared out between two.
  std::vector<int> order(100);
  for (int k = 0; k < 100; ++k) {
    order[k] = k;
  }
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  LastCalls first(5);
  LastCalls second(5);
  for (std::size_t k = 0; k < order.size(); ++k) {
    char key[8];
    // Three digits with leading zeros make the order of the bytes the order of the numbers.
    std::snprintf(key, sizeof key, "k%03d", order[k]);
    (k % 2 == 0 ? first : second).Add(key, Named(key));
  }
  // Each half has kept only its own five, which is enough: a key among the five greatest of all
  // has at most four above it, so neither half can have dropped it.
  LastCalls all(5);
  all.Merge(first);
  all.Merge(second);
  EXPECT_EQ(Names(all), (std::vector<std::string>{"k095", "k096", "k097", "k098", "k099"}));
  EXPECT_EQ(all.InOrder().front().uploads, 3) << "the call whole";

  LastCalls few(5);
  // As a signed char 80h would be negative and come before "b".
  few.Add(std::string("\x80", 1), Named("high byte"));
  few.Add("b", Named("b"));
  EXPECT_EQ(Names(few), (std::vector<std::string>{"b", "high byte"})) << "bytes as unsigned";
  LastCalls none(0);
  none.Add("a", Named("a"));
  EXPECT_TRUE(none.InOrder().empty());
}

}  // namespace
}  // namespace vh::stats
