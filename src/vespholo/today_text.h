#pragma once

#include <string_view>

#include "platform/system/clock.h"
#include "vespholo/log_words.h"

namespace vh::app {

/// Today's date as the log writes it ("12/03/93"), asked of the clock at
/// every Ask(), as the scan asks for each header candidate; the text is made
/// again only when the date changes.
class TodayText {
 public:
  explicit TodayText(const system::Clock& clock) : clock_(clock) {}
  std::string_view Ask() {
    const system::Date date = clock_.Today();
    if (!made_ || date.day != date_.day || date.month != date_.month || date.year != date_.year) {
      Make(date);
    }
    return std::string_view(text_, sizeof text_);
  }

 private:
  void Make(const system::Date& date);

  const system::Clock& clock_;
  system::Date date_;
  char text_[kLogDateSize] = {};
  bool made_ = false;
};

}  // namespace vh::app
