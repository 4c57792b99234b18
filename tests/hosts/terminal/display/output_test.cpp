// An update's bytes: kept and sent once, or kept on the side while they fit
// and counted on, for a way of drawing that is weighed first.
#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/display/output.h"

namespace {

using terminal::Output;

TEST(Output, OnTheSideKeepsWhatFitsThenCountsOn) {
    char bytes[8];
    Output side(bytes, sizeof bytes);
    side.append("abcde", 5);
    EXPECT_FALSE(side.lost());
    EXPECT_EQ(std::string(side.data(), side.kept()), "abcde");

    side.append("fghij", 5); // past the room: counted only
    EXPECT_TRUE(side.lost());
    EXPECT_EQ(side.size(), 10u);
    side.append('k');
    EXPECT_EQ(side.size(), 11u);
}

TEST(Output, ABufferThatSendsLosesNothing) {
    static std::string sent;
    sent.clear();
    char bytes[4];
    Output out(bytes, sizeof bytes,
               [](const char* data, std::size_t length) { sent.append(data, length); });
    out.append("abc", 3);
    out.append("defgh", 5); // more than the room: what was kept goes first
    out.append("ij", 2);
    EXPECT_FALSE(out.lost());
    EXPECT_EQ(sent + std::string(out.data(), out.kept()), "abcdefghij");
    EXPECT_EQ(out.size(), 10u);
}

} // namespace
