// The gathering of pieces of rows into whole rows that the JPEG XL decoder hands its pixels
// through: rows go on in order, each once and whole, as soon as they and the rows above them
// are complete, and only the rows waiting are held.

#include "graphics/kinds/RowAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessaly;

namespace {

class RecordingSink final : public RasterRowSink {
public:
    explicit RecordingSink(int width) : width_(width) {}
    void Row(int y, const std::uint8_t* rgba) noexcept override {
        rows.push_back(y);
        pixels.emplace_back(rgba, rgba + width_ * 4);
    }
    std::vector<int> rows;
    std::vector<std::vector<std::uint8_t>> pixels;

private:
    int width_;
};

// `count` pixels whose red is their column and green their row.
std::vector<std::uint8_t> Piece(int x, int y, int count) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < count; ++i)
        rgba.insert(rgba.end(),
                    {static_cast<std::uint8_t>(x + i), static_cast<std::uint8_t>(y), 7, 255});
    return rgba;
}

void Put(RowAssembler& rows, int x, int y, int count) {
    const std::vector<std::uint8_t> piece = Piece(x, y, count);
    rows.Put(static_cast<std::size_t>(x), static_cast<std::size_t>(y),
             static_cast<std::size_t>(count), piece.data());
}

std::vector<int> Numbers(int from, int to) {
    std::vector<int> numbers;
    for (int n = from; n < to; ++n)
        numbers.push_back(n);
    return numbers;
}

// Groups of 4 × 3 over a picture of 8 × 9 (two groups a row of groups), each group's rows in
// turn: a row is whole when the right group's part of it comes.
TEST(RowAssembler, PassesRowsOnAsTheirRowOfGroupsCompletes) {
    RecordingSink sink(8);
    RowAssembler rows(8, 9, sink);
    std::size_t mostHeld = 0;
    for (int top = 0; top < 9; top += 3) {
        for (int left : {0, 4})
            for (int y = top; y < top + 3; ++y) {
                Put(rows, left, y, 4);
                mostHeld = std::max(mostHeld, rows.Held());
            }
        EXPECT_EQ(sink.rows, Numbers(0, top + 3));
    }
    EXPECT_EQ(mostHeld, 3u); // one row of groups
    ASSERT_EQ(sink.pixels.size(), 9u);
    for (int y = 0; y < 9; ++y) {
        std::vector<std::uint8_t> whole = Piece(0, y, 8);
        EXPECT_EQ(sink.pixels[static_cast<std::size_t>(y)], whole) << y;
    }
}

// The first row's last piece comes last: everything waits for it, then goes on in order.
TEST(RowAssembler, HoldsLaterRowsUntilTheFirstIsWhole) {
    RecordingSink sink(5);
    RowAssembler rows(5, 4, sink);
    for (int y = 3; y >= 1; --y)
        Put(rows, 0, y, 5);
    Put(rows, 0, 0, 2);
    EXPECT_TRUE(sink.rows.empty());
    EXPECT_EQ(rows.Held(), 4u);
    Put(rows, 2, 0, 3);
    EXPECT_EQ(sink.rows, Numbers(0, 4));
    EXPECT_EQ(rows.Held(), 0u);
    EXPECT_EQ(rows.Delivered(), 4u);
}

TEST(RowAssembler, IgnoresPiecesOutsideThePictureAndOfRowsPassedOn) {
    RecordingSink sink(4);
    RowAssembler rows(4, 2, sink);
    Put(rows, 0, 0, 4);
    Put(rows, 0, 0, 4); // passed on already
    Put(rows, 2, 1, 3); // past the row's end
    Put(rows, 4, 1, 1); // past the picture's right
    Put(rows, 0, 2, 4); // below the picture
    EXPECT_EQ(sink.rows, std::vector<int>{0});
    Put(rows, 0, 1, 4);
    EXPECT_EQ(sink.rows, Numbers(0, 2));
}

} // namespace
