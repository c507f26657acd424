#pragma once

#include "base/Message.h"
#include "image/SharedState.h"

#include <string>
#include <vector>

namespace quillon::test {

// Records every message a worker shows, and what ErrorFlag was at that moment
// when it is given the state to watch.
class RecordingSink : public MessageSink {
  public:
    explicit RecordingSink(const SharedState* watched = nullptr) : watched_(watched) {}
    void Show(const Message& message) override;

    std::vector<Message> messages;
    std::vector<std::int16_t> flagsAtShow;

    std::vector<std::string> texts() const;
    bool empty() const { return messages.empty(); }
    const Message& only() const; // the single message; fails the test otherwise

  private:
    const SharedState* watched_;
};

} // namespace quillon::test
