// Micro-benchmarks of the scan's hot paths: the line reader, the scanner's
// state loop (skimming included) and the bulletin's row writer. They report
// figures; they pass or fail nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "board/hide_list.h"
#include "board/log_event_search.h"
#include "board/log_skim.h"
#include "board/scanner.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/clock.h"
#include "vespholo/bulletin_writer.h"

namespace {

const vh::system::Date kToday{1993, 12, 3};

// 16 MB of made-up log from the project's generator, made once.
const std::string& Log() {
  static const std::string log = [] {
    const std::string command = std::string(VESPHOLO_MAKELOG) + " --size 16M --today 12/03/93";
    std::string bytes;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char chunk[65536];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        bytes.append(chunk, n);
      }
      ::pclose(pipe);
    }
    return bytes;
  }();
  return log;
}

void BM_ReadLine(benchmark::State& state) {
  const std::string& log = Log();
  for (auto _ : state) {
    vh::files::TextReader reader(std::make_unique<vh::files::MemorySource>(log));
    vh::str::Text line;
    std::size_t lines = 0;
    while (!reader.AtEnd()) {
      reader.ReadLine(line);
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

// The scan with blocks of the given size; 1 reads every line by the line
// reader, larger blocks let the scanner skim.
void BM_Scan(benchmark::State& state) {
  const std::string& log = Log();
  const auto block = static_cast<std::size_t>(state.range(0));
  const vh::system::FixedClock clock(kToday);
  for (auto _ : state) {
    vh::files::TextReader reader(std::make_unique<vh::files::MemorySource>(log), block);
    vh::board::HideList hide = vh::board::HideList::FromBytes("SYSOP\r\n");
    int calls = 0;
    vh::board::ScanActivityLog(reader, clock, hide, [&](const vh::board::CallRecord&) { ++calls; });
    benchmark::DoNotOptimize(calls);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_Scan)->Arg(1)->Arg(64 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

// The paths of the search and the skim, as the benchmark's argument: 0
// scalar, 1 SSE2, 2 AVX2, 3 NEON. A path the processor does not take is skipped.
bool TakePath(benchmark::State& state, vh::board::SearchPath& path) {
  path = static_cast<vh::board::SearchPath>(state.range(0));
  if (!vh::board::CanTake(path)) {
    state.SkipWithError("this processor does not take the path");
    return false;
  }
  return true;
}

// The skim's search alone, from event to event over the whole log as the
// scan moves between its wants (no reader, no clock, no line ends).
void BM_FindLogEvent(benchmark::State& state) {
  const std::string& log = Log();
  vh::board::SearchPath path{};
  if (!TakePath(state, path)) {
    return;
  }
  for (auto _ : state) {
    auto wanted = vh::board::LogEventWanted::kSeparator;
    std::size_t crs = 0;
    std::size_t events = 0;
    for (std::size_t from = 0;;) {
      const vh::board::LogEvent event = vh::board::FindLogEvent(path, log, from, wanted, crs);
      if (event.kind == vh::board::LogEventKind::kNone) {
        break;
      }
      ++events;
      if (event.kind == vh::board::LogEventKind::kSeparator) {
        wanted = vh::board::LogEventWanted::kReadyOrDate;
      } else if (event.kind == vh::board::LogEventKind::kReady) {
        wanted = vh::board::LogEventWanted::kSeparator;
      }
      from = event.at + 1;
    }
    benchmark::DoNotOptimize(crs);
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_FindLogEvent)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The skim alone over the whole log, as the scan runs it between today's
// records (a date no record has, so it never stops for one).
void BM_SkimLines(benchmark::State& state) {
  const std::string& log = Log();
  const vh::system::FixedClock clock({1980, 1, 1});
  vh::board::ScanDays today = vh::board::ScanDays::Today(clock);
  vh::board::SearchPath path{};
  if (!TakePath(state, path)) {
    return;
  }
  for (auto _ : state) {
    auto wanted = vh::board::LogEventWanted::kSeparator;
    std::size_t lines = 0;
    for (std::string_view rest = log; !rest.empty();) {
      const vh::board::Skim skim = vh::board::SkimLines(path, rest, wanted, today);
      lines += skim.lines;
      wanted = skim.wanted;
      // Past the line the skim left, as the line reader would take it.
      const std::size_t next = rest.find('\n', skim.consumed);
      rest.remove_prefix(next == std::string_view::npos ? rest.size() : next + 1);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_SkimLines)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BulletinRow(benchmark::State& state) {
  vh::board::CallRecord record;
  record.name = "ALEXANDRA KONSTANTINOPOULOS ";
  record.location = "NORTH LITTLE ROCK, AR";
  record.speed = "14400";
  record.on_time = "08:30";
  record.off_time = "10:35";
  record.how_ended = "C";
  record.minutes = "125";
  record.uploads = 10;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vh::app::BulletinRow(record));
  }
}
BENCHMARK(BM_BulletinRow);

}  // namespace

BENCHMARK_MAIN();
