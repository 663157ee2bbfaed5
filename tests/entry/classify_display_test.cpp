/*
 * Checks how a 16-bit display code becomes a colour flag, a mode and a memory size, first by
 * passing codes directly, then through a kit whose headless back end holds the code. The results
 * come back through reference parameters, so the tests preset them to values a correct call would
 * replace.
 */
#include "entry/classify_display.h"

#include <gtest/gtest.h>

#include "platform/terminal/headless/headless_backend.h"

namespace vh::entry {
namespace {

TEST(ClassifyDisplayTest, AdapterCodes) {
  struct Case {
    unsigned code;
    int colour, mode, memory;
  };
  // In these rows the memory is the high byte without its top bit, times 16: 0x90 leaves 0x10, so
  // 256, and 0x84 leaves 4, so 64. The low byte picks the mode; for kind 6 the top bit matters
  // too, 10 when set and 9 when clear.
  const Case kCases[] = {
      {0x0102, -1, 2, 16},   // CGA
      {0x8001, 0, 0, 0},     // MDA
      {0x9006, 0, 10, 256},  // monochrome EGA
      {0x1006, -1, 9, 256},  // colour EGA
      {0x0405, 0, 3, 64},    // Hercules: monochrome although bit 7 is clear
      {0x8403, 0, 3, 64},
      {0x1007, -1, 13, 256},  // PGA
      {0x1008, -1, 13, 256},  // VGA
      {0x9008, 0, 13, 256},
      {0x0409, -1, 13, 64},           // MCGA
      {0x10000 + 0x0102, -1, 2, 16},  // only the low 16 bits count
  };
  for (const Case& c : kCases) {
    int colour = 99;
    int mode = 99;
    int memory = 99;
    ClassifyDisplayCode(c.code, colour, mode, memory);
    EXPECT_EQ(colour, c.colour) << std::hex << "code " << c.code;
    EXPECT_EQ(mode, c.mode) << std::hex << "code " << c.code;
    EXPECT_EQ(memory, c.memory) << std::hex << "code " << c.code;
  }
}

TEST(ClassifyDisplayTest, AnUnknownKindLeavesTheModeAlone) {
  struct Case {
    unsigned code;
    int colour, memory;
  };
  const Case kCases[] = {{0x1000, -1, 256}, {0x900A, 0, 256}, {0x00FF, -1, 0}};
  for (const Case& c : kCases) {
    int colour = 99;
    // 42 is not a mode in the table above, so finding it afterwards shows that the call wrote no
    // mode.
    int mode = 42;
    int memory = 99;
    ClassifyDisplayCode(c.code, colour, mode, memory);
    EXPECT_EQ(mode, 42) << std::hex << "code " << c.code;
    EXPECT_EQ(colour, c.colour) << std::hex << "code " << c.code;
    EXPECT_EQ(memory, c.memory) << std::hex << "code " << c.code;
  }
}

TEST(ClassifyDisplayTest, ReadsTheKitsDisplayType) {
  terminal::HeadlessBackend backend;
  backend.set_display_code(0x8001);
  kit::Kit kit(backend);
  int colour = 99;
  int mode = 99;
  int memory = 99;
  ClassifyDisplay(kit, colour, mode, memory);
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(memory, 0);
}

}  // namespace
}  // namespace vh::entry
