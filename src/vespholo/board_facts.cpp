/*
 * Compares files by device and inode together, since inode numbers repeat across devices.
 */
#include "vespholo/board_facts.h"

namespace vh::app {

bool FoundFile::SameFileAs(const FoundFile& other) const {
  return device == other.device && inode == other.inode;
}

}  // namespace vh::app
