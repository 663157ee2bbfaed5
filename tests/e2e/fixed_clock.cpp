// fixed_clock: preloaded into a program (LD_PRELOAD), stops its clock at the
// time $VESPHOLO_FIXED_CLOCK names ("YYYY-MM-DD HH:MM:SS", in UTC), so that
// a test decides which day is today. The programs read the clock through
// time() alone; on a 32-bit system with a 64-bit time_t that is __time64(),
// which is defined here too. Without the variable, or with one that names
// no time, time() answers as it would have.
//
// Built without 64-bit times and offsets: both names of the call are
// defined here, which those settings would make one.
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <cstdio>

namespace {

// The fixed time in seconds since 1970, or false.
bool FixedTime(std::int64_t& seconds) {
  const char* text = getenv("VESPHOLO_FIXED_CLOCK");
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (text == nullptr ||
      std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) {
    return false;
  }
  // Days since 1970 of a date in the proleptic Gregorian calendar.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int of_era = y - era * 400;
  const int of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int of_cycle = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
  const std::int64_t days = std::int64_t{era} * 146097 + of_cycle - 719468;
  seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

}  // namespace

extern "C" {

time_t time(time_t* stored) {
  std::int64_t seconds = 0;
  if (!FixedTime(seconds)) {
    using Time = time_t (*)(time_t*);
    return reinterpret_cast<Time>(dlsym(RTLD_NEXT, "time"))(stored);
  }
  const auto now = static_cast<time_t>(seconds);
  if (stored != nullptr) {
    *stored = now;
  }
  return now;
}

#if defined(__arm__) || defined(__i386__)
std::int64_t __time64(std::int64_t* stored) {
  std::int64_t now = 0;
  if (!FixedTime(now)) {
    using Time64 = std::int64_t (*)(std::int64_t*);
    return reinterpret_cast<Time64>(dlsym(RTLD_NEXT, "__time64"))(stored);
  }
  if (stored != nullptr) {
    *stored = now;
  }
  return now;
}
#endif
}
