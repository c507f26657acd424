/*
 * Keeps messages in the order they were shown. Each one is stored together with the flag of that
 * moment, so both lists share an index.
 */
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace quillon::test {

void RecordingSink::Show(const Message& message) {
    messages.push_back(message);
    flagsAtShow.push_back(watched_ != nullptr ? watched_->ErrorFlag : kErrorNone);
}

std::vector<std::string> RecordingSink::texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) {
        out.push_back(m.text);
    }
    return out;
}

const Message& RecordingSink::only() const {
    // Static because a reference to it is returned: the caller can still read its fields after the
    // expectation has failed.
    static const Message none{MessageKind::FormatError, "<no message>", {}, 0, {}};
    EXPECT_EQ(messages.size(), 1U);
    return messages.empty() ? none : messages.front();
}

} // namespace quillon::test
