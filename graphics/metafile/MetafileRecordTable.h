#pragma once
// The table a player looks its record handlers up in: one row a record kind, the record's type
// and the handler that plays it. A handler reads the record's parameters from the reader and
// returns false when playback has to stop at it.

#include "graphics/metafile/MetafileReader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaly {

namespace mf {

template <typename Player> struct RecordRow {
    std::uint32_t type;
    bool (Player::*play)(MetafileReader& r);
};

template <typename Player, std::size_t N> class RecordTable {
public:
    // Sorts the rows by type; a type with two rows does not compile.
    consteval explicit RecordTable(std::array<RecordRow<Player>, N> rows) : rows_(rows) {
        std::sort(rows_.begin(), rows_.end(), ByType);
        for (std::size_t i = 1; i < N; ++i) {
            if (rows_[i - 1].type == rows_[i].type)
                throw "a record type has two rows";
        }
    }

    // The row of `type`, or null for a record the player passes over.
    constexpr const RecordRow<Player>* Find(std::uint32_t type) const {
        auto row =
            std::lower_bound(rows_.begin(), rows_.end(), RecordRow<Player>{type, nullptr}, ByType);
        return row != rows_.end() && row->type == type ? &*row : nullptr;
    }

private:
    static constexpr bool ByType(const RecordRow<Player>& a, const RecordRow<Player>& b) {
        return a.type < b.type;
    }

    std::array<RecordRow<Player>, N> rows_;
};

} // namespace mf

} // namespace tessaly
