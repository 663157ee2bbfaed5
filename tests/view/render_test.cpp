#include <gtest/gtest.h>

#include "view/player.h"

namespace vh::view {
namespace {

TEST(RenderTest, Placeholder) {}

}  // namespace
}  // namespace vh::view
