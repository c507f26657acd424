#pragma once

#include <gtest/gtest.h>
#include <string>

namespace quillon::test {

// Names the instances of a parameterised test after the `name` of each row.
struct RowName {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

} // namespace quillon::test
