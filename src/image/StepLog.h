#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quillon {

// What the workers did to the image, in the terms they were given, so that
// the image can be made again (a reload) or written down as a command. Plain
// values only: the layers that do the work own their own types.

// A load of the file at path into windowFirst..windowLast, shifted by offset.
struct LoggedLoad {
    LoggedLoad() = default;
    LoggedLoad(std::string loadPath, std::int64_t first, std::int64_t last, std::int64_t loadOffset,
               std::string loadFormat, std::optional<std::uint32_t> loadFamily = std::nullopt,
               std::optional<int> loadAlt = std::nullopt)
        : path(std::move(loadPath)), windowFirst(first), windowLast(last), offset(loadOffset),
          format(std::move(loadFormat)), family(loadFamily), alt(loadAlt) {}

    std::string path; // as the load opened it
    std::int64_t windowFirst = 0;
    std::int64_t windowLast = 0;
    std::int64_t offset = 0;
    std::string format;                  // the format the load was told to use; empty: by the rule
    std::optional<std::uint32_t> family; // UF2: the family it was told to load alone
    std::optional<int> alt;              // DFU: the alternate setting likewise
    bool operator==(const LoggedLoad&) const = default;
};

// Block Store: first..last set to data (wrapping around the end when
// first > last).
struct LoggedBlockStore {
    std::int64_t first = 0;
    std::int64_t last = 0;
    int data = 0;
    bool operator==(const LoggedBlockStore&) const = default;
};

// Fill Gaps over first..last with data.
struct LoggedFillGaps {
    std::int64_t first = 0;
    std::int64_t last = 0;
    int data = 0;
    bool operator==(const LoggedFillGaps&) const = default;
};

// A checksum of first..last stored at address. algorithm is the catalogue's
// name; for a CRC given by its parameters it is the custom name, and the
// parameters are those of the CRC catalogue.
struct LoggedChecksumStore {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::string algorithm;
    bool custom = false;
    int width = 0;
    std::uint64_t poly = 0;
    std::uint64_t init = 0;
    bool refin = false;
    bool refout = false;
    std::uint64_t xorout = 0;
    std::int64_t address = 0;
    bool bigEndian = false;
    bool operator==(const LoggedChecksumStore&) const = default;
};

// Bytes written from address on, as given.
struct LoggedPutBytes {
    std::int64_t address = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const LoggedPutBytes&) const = default;
};

// A number of width bytes (1, 2, 4 or 8) written at address in the given order.
struct LoggedPutNumber {
    std::int64_t address = 0;
    std::uint64_t value = 0;
    int width = 0;
    bool bigEndian = false;
    bool operator==(const LoggedPutNumber&) const = default;
};

// The bytes of text from address on, and one 00 byte after them when nul.
struct LoggedPutString {
    std::int64_t address = 0;
    std::string text;
    bool nul = false;
    bool operator==(const LoggedPutString&) const = default;
};

// first..last (first <= last) filled with pattern over and over, the last
// copy cut at last.
struct LoggedPatternFill {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::vector<std::uint8_t> pattern;
    bool operator==(const LoggedPatternFill&) const = default;
};

// Clear Range: first..last (first <= last) back to unwritten, every byte FF.
struct LoggedClear {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const LoggedClear&) const = default;
};

using LoggedStep =
    std::variant<LoggedLoad, LoggedBlockStore, LoggedFillGaps, LoggedChecksumStore, LoggedPutBytes,
                 LoggedPutNumber, LoggedPutString, LoggedPatternFill, LoggedClear>;

// The step as Undo and Redo name it: "Load app.hex", "Fill Gaps".
std::string StepName(const LoggedStep& step);
// About the bytes the step takes in memory.
std::size_t StepMemory(const LoggedStep& step);

// The image's range and, in order, every step that changed it since it was
// created or cleared.
class StepLog {
  public:
    // A new or cleared image of first..last: no steps.
    void Start(std::int64_t first, std::int64_t last) {
        first_ = first;
        last_ = last;
        steps_.clear();
    }
    // Each kind put in place as itself: g++ 12 sees a variant moved whole
    // as possibly uninitialised.
    template <typename Step> void Add(Step step) {
        if constexpr (std::is_same_v<Step, LoggedStep>) {
            steps_.push_back(std::move(step));
        } else {
            steps_.emplace_back(std::in_place_type<Step>, std::move(step));
        }
    }

    std::int64_t first() const { return first_; }
    std::int64_t last() const { return last_; }
    const std::vector<LoggedStep>& steps() const { return steps_; }
    // The last step, for a step that carries on (typing); nullptr when none.
    LoggedStep* LastStep() { return steps_.empty() ? nullptr : &steps_.back(); }
    // The files the loads read, each once, in the order first loaded.
    std::vector<std::string> Files() const;

    bool operator==(const StepLog&) const = default;

  private:
    friend class UndoHistory;

    std::int64_t first_ = 0;
    std::int64_t last_ = 0;
    std::vector<LoggedStep> steps_;
};

} // namespace quillon
