// Bands of rows passed on as they fill, on the drawing's thread or on one of their own while the
// next band is drawn: every row arrives once, in order, with what was drawn into it.

#include "graphics/RowTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tessaly;

namespace {

constexpr int kWidth = 5;

QRgb Pattern(int x, int y) {
    return qRgb(x * 40, y % 256, y / 256);
}

struct Case {
    const char* name;
    int height;
    int bandRows;
    BandedRows::Passing passing;
};

void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

class Bands : public ::testing::TestWithParam<Case> {};

// What the drawing wrote, row by row, as the bands passed it on; each band is looked at a
// little after it arrives, so that a band whose memory the drawing went on writing would show.
TEST_P(Bands, PassOnEveryRowOnceInOrderAsItWasDrawn) {
    const Case& row = GetParam();
    std::vector<int> tops;
    std::vector<QRgb> received;
    std::thread::id passedOn;
    BandedRows bands(
        QSize(kWidth, row.height), row.bandRows,
        [&](int top, const PixelBand& band) {
            passedOn = std::this_thread::get_id();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            tops.push_back(top);
            for (int y = 0; y < band.rows; ++y)
                received.insert(received.end(), band.Row(y), band.Row(y) + band.width);
        },
        row.passing);
    for (int y = 0; y < row.height; ++y) {
        QRgb* pixels = bands.Row(y);
        for (int x = 0; x < kWidth; ++x)
            pixels[x] = Pattern(x, y);
    }
    bands.Finish();

    std::vector<int> expectedTops;
    for (int top = 0; top < row.height; top += std::max(2, std::min(row.bandRows, row.height)))
        expectedTops.push_back(top);
    EXPECT_EQ(tops, expectedTops);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kWidth * row.height));
    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(received[static_cast<std::size_t>(y * kWidth + x)], Pattern(x, y))
                << "x " << x << ", y " << y;
    EXPECT_EQ(passedOn == std::this_thread::get_id(), row.passing == BandedRows::Passing::Inline);
}

INSTANTIATE_TEST_SUITE_P(
    Passing, Bands,
    ::testing::Values(Case{"InlineBandsOfThree", 10, 3, BandedRows::Passing::Inline},
                      Case{"InBackgroundBandsOfTwo", 9, 2, BandedRows::Passing::InBackground},
                      Case{"InBackgroundBandsOfThree", 10, 3, BandedRows::Passing::InBackground},
                      Case{"InBackgroundOneBand", 4, 64, BandedRows::Passing::InBackground}),
    [](const auto& row) { return std::string(row.param.name); });

// A band that fails ends the passing on; Finish throws its failure, on the drawing's thread.
TEST(BandsInBackground, AFailureInTheBackgroundIsThrownByFinishAndStopsThePassingOn) {
    std::vector<int> tops;
    BandedRows bands(
        QSize(kWidth, 12), 2,
        [&](int top, const PixelBand&) {
            tops.push_back(top);
            if (top == 2)
                throw std::runtime_error("the disk is full");
        },
        BandedRows::Passing::InBackground);
    for (int y = 0; y < 12; ++y)
        bands.Row(y)[0] = Pattern(0, y);
    try {
        bands.Finish();
        FAIL() << "Finish did not throw";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "the disk is full");
    }
    // The band after the failed one may have been handed over before the failure was seen.
    ASSERT_GE(tops.size(), 2u);
    EXPECT_LE(tops.size(), 3u);
    EXPECT_EQ(tops[1], 2);
}

// Dropped before Finish, as when the drawing fails: the band being passed on ends first.
TEST(BandsInBackground, DroppedWhileABandIsPassedOnWaitsForIt) {
    bool ended = false;
    {
        BandedRows bands(
            QSize(kWidth, 8), 2,
            [&](int, const PixelBand&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ended = true;
            },
            BandedRows::Passing::InBackground);
        for (int y = 0; y < 3; ++y)
            bands.Row(y)[0] = Pattern(0, y);
    }
    EXPECT_TRUE(ended);
}

} // namespace
