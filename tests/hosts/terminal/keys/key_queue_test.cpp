// Checks the queue of decoded keys: first in first out across the end of its
// ring, and a full queue refuses a key rather than overwriting one.
#include "hosts/terminal/keys/key_queue.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace terminal {
namespace {

platform::Key keyNumber(std::size_t number) {
    return {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
}

std::size_t numberOf(platform::Key key) {
    return static_cast<std::size_t>(key.scan) << 8 | key.character;
}

TEST(KeyQueueTest, FirstInFirstOutAcrossTheEndOfTheRing) {
    KeyQueue queue;
    std::size_t pushed = 0;
    std::size_t popped = 0;
    // Three keys in, two out, until the ring has gone round three times.
    while (pushed < 3 * KeyQueue::capacity) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(queue.push(keyNumber(pushed++)));
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(numberOf(queue.pop()), popped++);
        }
        if (queue.room() < 3) {
            while (!queue.empty()) {
                ASSERT_EQ(numberOf(queue.pop()), popped++);
            }
        }
    }
    while (!queue.empty()) {
        ASSERT_EQ(numberOf(queue.pop()), popped++);
    }
    EXPECT_EQ(popped, pushed);
}

TEST(KeyQueueTest, FullQueueRefusesAKeyAndKeepsTheOthers) {
    KeyQueue queue;
    for (std::size_t i = 0; i < KeyQueue::capacity; ++i) {
        ASSERT_TRUE(queue.push(keyNumber(i)));
    }
    EXPECT_EQ(queue.room(), 0u);
    EXPECT_FALSE(queue.push(keyNumber(9999)));
    EXPECT_EQ(numberOf(queue.pop()), 0u);
    EXPECT_TRUE(queue.push(keyNumber(KeyQueue::capacity)));
    for (std::size_t i = 1; i <= KeyQueue::capacity; ++i) {
        ASSERT_EQ(numberOf(queue.pop()), i);
    }
    EXPECT_TRUE(queue.empty());
}

} // namespace
} // namespace terminal
