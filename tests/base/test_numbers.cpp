#include "base/Numbers.h"

#include <gtest/gtest.h>

using namespace vorda;

TEST(Numbers, Placeholder) { EXPECT_EQ(FormatFloat("#0.00", 1.0), "1.00"); }
