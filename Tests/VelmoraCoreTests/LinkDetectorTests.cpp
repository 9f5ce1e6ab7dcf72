#include <VelmoraCore/LinkDetector.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::string_view_literals;
using Matches = std::vector<LinkMatch>;

Matches matches(std::string_view text)
{
    return LinkDetector().matches(text);
}

TEST(LinkDetector, FindsNothingWhereThereIsNoLink)
{
    EXPECT_EQ(matches(""), Matches());
    EXPECT_EQ(matches("Just words. And e.g. numbers: 1.2.3"), Matches());
}

TEST(LinkDetector, GivesLinksInTheOrderOfTheText)
{
    EXPECT_EQ(matches("a https://b.com/x, c.de d"),
              (Matches{{2, 15, "https://b.com/x"}, {19, 4, "http://c.de"}}));
}

TEST(LinkDetector, CountsUtf16Units)
{
    EXPECT_EQ(matches("é漢🙂 https://e.com/🙂 x.de"),
              (Matches{{5, 16, "https://e.com/🙂"}, {22, 4, "http://x.de"}}));
    EXPECT_EQ(matches("\xFF\xC3 e.com"sv), (Matches{{3, 5, "http://e.com"}}));
}

TEST(LinkDetector, ReportsTheHostOfTheUrl)
{
    EXPECT_EQ(matches("https://u:p@EXAMPLE.com:8/")[0].host(), "EXAMPLE.com");
    EXPECT_EQ(matches("https://bücher.de/")[0].host(), "xn--bcher-kva.de");
    EXPECT_EQ(matches("www.E.com/x")[0].host(), "www.E.com");
    EXPECT_EQ(matches("https://[::1]:8/")[0].host(), "::1");
    EXPECT_EQ(matches("https://e.com./x")[0].host(), "e.com.");
    EXPECT_EQ(matches("https://a%62c.de/")[0].host(), "abc.de");
    EXPECT_EQ(matches("ftp://files.e.com/x")[0].host(), "files.e.com");
}

// A host may be called as a scheme is.
TEST(LinkDetector, LeavesTheLinkBeforeAMailAddressItsEnd)
{
    EXPECT_EQ(matches("http://mailto:^me@e.com?a"),
              (Matches{{0, 13, "http://mailto"}, {14, 9, "mailto:^me@e.com"}}));
    EXPECT_EQ(matches("http://mailto:me@e.com?a"), (Matches{{0, 24, "http://mailto:me@e.com?a"}}));
}

// A label without an address behind it hides the rest of its word, but not the host that it ends.
TEST(LinkDetector, FindsAHostThatEndsLikeALabelAtTheBeginning)
{
    EXPECT_EQ(matches("www.a.mailto:b www.a.mailto:b"),
              (Matches{{0, 12, "http://www.a.mailto"}, {15, 12, "http://www.a.mailto"}}));
}

TEST(LinkDetector, GivesNoHostForLinksWithoutOne)
{
    EXPECT_EQ(matches("me@e.com"), (Matches{{0, 8, "mailto:me@e.com"}}));
    EXPECT_EQ(matches("mailto:me@e.com"), (Matches{{0, 15, "mailto:me@e.com"}}));
    EXPECT_EQ(matches("me@e.com")[0].host(), std::nullopt);
    EXPECT_EQ(matches("mailto:me@e.com")[0].host(), std::nullopt);
    EXPECT_EQ(matches("file:///etc/hosts")[0].host(), std::nullopt);
    EXPECT_EQ(matches("tel:123")[0].host(), std::nullopt);
}

} // namespace
} // namespace velmora
