// The readers both players share: a drawing call's parameters come back in the call's order,
// whether the format stores them first to last in 32 bits (EMF) or last to first in 16 (WMF).

#include "graphics/metafile/MetafileFields.h"
#include "MetafileBuilders.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace tessaly;

using namespace mftest;
using mf::ParamFormat;

namespace {

std::vector<std::uint8_t> Stored(ParamFormat format, std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) {
        if (format.width == mf::FieldWidth::k32)
            Put32(bytes, std::uint32_t(v));
        else
            Put16(bytes, v);
    }
    return bytes;
}

TEST(MetafileFields, ParametersComeInTheCallsOrder) {
    // Each row holds the values as the file stores them and the call's parameters they
    // stand for: a point (x, y), a rectangle (left, top, right, bottom), or an arc (its box,
    // then the start and end points).
    const struct {
        const char* name;
        ParamFormat format;
        std::vector<std::uint8_t> bytes;
        std::vector<double> call;
    } cases[] = {
        {"WMF point", mf::kWmfParams, Stored(mf::kWmfParams, {20, 10}), {10, 20}},
        {"EMF point", mf::kEmfParams, Stored(mf::kEmfParams, {10, 20}), {10, 20}},
        {"WMF negative point", mf::kWmfParams, Stored(mf::kWmfParams, {-7, -300}), {-300, -7}},
        {"WMF rectangle",
         mf::kWmfParams,
         Stored(mf::kWmfParams, {40, 30, 20, 10}),
         {10, 20, 30, 40}},
        {"EMF rectangle",
         mf::kEmfParams,
         Stored(mf::kEmfParams, {10, 20, 30, 40}),
         {10, 20, 30, 40}},
        {"EMF rectangle beyond 16 bits",
         mf::kEmfParams,
         Stored(mf::kEmfParams, {-70000, 0, 70000, 1}),
         {-70000, 0, 70000, 1}},
        {"WMF arc",
         mf::kWmfParams,
         Stored(mf::kWmfParams, {8, 7, 6, 5, 4, 3, 2, 1}),
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"EMF arc",
         mf::kEmfParams,
         Stored(mf::kEmfParams, {1, 2, 3, 4, 5, 6, 7, 8}),
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetafileReader r(c.bytes.data(), c.bytes.size());
        const std::vector<double>& v = c.call;
        if (v.size() == 2) {
            EXPECT_EQ(mf::ReadPoint(r, c.format), QPointF(v[0], v[1]));
        } else if (v.size() == 4) {
            EXPECT_EQ(mf::ReadRect(r, c.format), QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])));
        } else {
            mf::ArcParams arc = mf::ReadArc(r, c.format);
            EXPECT_EQ(arc.box, QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])));
            EXPECT_EQ(arc.start, QPointF(v[4], v[5]));
            EXPECT_EQ(arc.end, QPointF(v[6], v[7]));
        }
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

TEST(MetafileFields, ParametersPastTheRecordFailTheReader) {
    for (ParamFormat format : {mf::kWmfParams, mf::kEmfParams}) {
        std::vector<std::uint8_t> three = Stored(format, {1, 2, 3});
        MetafileReader r(three.data(), three.size());
        mf::ReadRect(r, format);
        EXPECT_FALSE(r.Ok());
    }
}

TEST(MetafileFields, PenAndFontWidthsAreTheirSize) {
    // A logical pen's width and a logical font's width count by their size whatever their sign,
    // the most negative value of the format's width too.
    const struct {
        ParamFormat format;
        int stored;
        double size;
    } cases[] = {
        {mf::kWmfParams, -7, 7},
        {mf::kWmfParams, -32768, 32768},
        {mf::kEmfParams, 70000, 70000},
        {mf::kEmfParams, -70000, 70000},
        {mf::kEmfParams, std::numeric_limits<int>::min(), 2147483648.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::vector<std::uint8_t> pen = Stored(c.format, {0, c.stored, 0});
        Put32(pen, Rgb(1, 2, 3));
        MetafileReader penReader(pen.data(), pen.size());
        mf::TPen read = mf::ReadLogicalPen(penReader, c.format.width);
        EXPECT_EQ(read.width, c.size);
        EXPECT_FALSE(read.cosmetic);

        std::vector<std::uint8_t> font = Stored(c.format, {-12, c.stored, 0, 0, 400});
        font.resize(font.size() + 8);
        MetafileReader fontReader(font.data(), font.size());
        EXPECT_EQ(mf::ReadFontFields(fontReader, c.format.width).width, c.size);
        EXPECT_TRUE(penReader.Ok() && fontReader.Ok());
    }
}

} // namespace
