#include "units/board_facts.h"

namespace vh::units {

// Compares device and inode, so differing paths can still match.
bool FoundFile::SameFileAs(const FoundFile& other) const {
  return device == other.device && inode == other.inode;
}

}  // namespace vh::units
