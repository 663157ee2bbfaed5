/*
 * Makes the date text that Ask hands out, copying no more bytes than text_ can hold.
 */
#include "vespholo/today_text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vh::app {

void TodayText::Make(const system::Date& date) {
  const std::string text = system::DateText(date);
  std::memcpy(text_, text.data(), std::min(text.size(), sizeof text_));
  date_ = date;
  made_ = true;
}

}  // namespace vh::app
