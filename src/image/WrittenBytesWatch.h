#pragma once

#include <cstdint>

namespace quillon {

// Told, before they change, which bytes that were written are about to be
// overwritten or cleared: what an undo needs to give them back. Bytes that
// nothing had written are FF and need no telling.
class WrittenBytesWatch {
  public:
    virtual void Changing(std::int64_t first, std::int64_t last) = 0;

  protected:
    WrittenBytesWatch() = default;
    ~WrittenBytesWatch() = default;
    WrittenBytesWatch(const WrittenBytesWatch&) = default;
    WrittenBytesWatch& operator=(const WrittenBytesWatch&) = default;
};

// The watch of one object, kept by that object: a copy starts unwatched and
// an assignment keeps the watch the target had, so that a set moved into
// place of another (a reload made in a second image) is watched as the one
// it replaced was.
class WatchLink {
  public:
    WatchLink() = default;
    ~WatchLink() = default;
    WatchLink(const WatchLink& /*other*/) noexcept {}
    // Assigns nothing, so that self-assignment needs no care.
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    WatchLink& operator=(const WatchLink& /*other*/) noexcept { return *this; }

    void Set(WrittenBytesWatch* watch) { watch_ = watch; }
    void Changing(std::int64_t first, std::int64_t last) const {
        if (watch_ != nullptr) {
            watch_->Changing(first, last);
        }
    }
    bool On() const { return watch_ != nullptr; }

  private:
    WrittenBytesWatch* watch_ = nullptr;
};

} // namespace quillon
