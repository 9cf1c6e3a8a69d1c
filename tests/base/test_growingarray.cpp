// The array that grows by remapping its pages: every value written stays where it was read back,
// across many growths, a move and a refill after clear().
#include "base/GrowingArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace vorda;

namespace {

TEST(GrowingArray, KeepsEveryValueAcrossItsGrowth)
{
    GrowingArray<quint32> numbers;
    GrowingArray<char> texts;
    // Over 12 MB of numbers: several growths past the first mapping, each remapped.
    constexpr quint32 kCount = 3'000'000;
    std::string piece;
    for (quint32 i = 0; i < kCount; ++i) {
        numbers.push_back(i * 2654435761u);
        if (i % 1000 == 0) {
            piece = std::to_string(i) + ';';
            texts.append(piece.data(), piece.size());
        }
    }
    texts.append(nullptr, 0);
    ASSERT_EQ(numbers.size(), kCount);
    ASSERT_GE(numbers.capacity(), numbers.size());
    for (quint32 i = 0; i < kCount; ++i)
        ASSERT_EQ(numbers[i], i * 2654435761u) << i;
    std::string expected;
    for (quint32 i = 0; i < kCount; i += 1000)
        expected += std::to_string(i) + ';';
    EXPECT_EQ(std::string(texts.data(), texts.size()), expected);

    GrowingArray<quint32> moved(std::move(numbers));
    EXPECT_EQ(numbers.size(), 0u);
    EXPECT_EQ(moved[kCount - 1], (kCount - 1) * 2654435761u);

    // A refill after clear() writes into the memory it has.
    const size_t capacity = moved.capacity();
    moved.clear();
    for (quint32 i = 0; i < 10; ++i)
        moved.push_back(i);
    EXPECT_EQ(moved.size(), 10u);
    EXPECT_EQ(moved.capacity(), capacity);
    EXPECT_EQ(moved[9], 9u);

    numbers = std::move(moved);
    EXPECT_EQ(numbers.size(), 10u);
    EXPECT_EQ(moved.size(), 0u);
}

} // namespace
