#pragma once

#include "app/batch/BatchCommand.h"
#include "image/BufferArea.h"
#include "sums/SumValues.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillon::batch {

// The dialogs' field checks without their widgets: each takes the texts a
// step carries, checks them in the order its dialog does and fails with the
// dialog's message. The texts come from ParseCommandLine, so they hold only
// what the dialog's key filter lets through.

enum class FieldError {
    SelectFileName,     // "Select File Name!"
    FirstAddress,       // "First Address Error!"
    LastAddress,        // "Last Address Error!"
    OffsetMissing,      // "Offset Address Error!"
    OffsetForm,         // "OffsetAddress Error!"
    RangeOrder,         // "Address Error!"
    Address,            // "Address Error" (Block Store, Set Buffer Address)
    Data,               // "Data Error!"
    FirstAddressJoined, // "FirstAddress Error!" (File Save, Set Buffer Address)
    LastAddressJoined,  // "LastAddress Error!"
    RecordLength,       // "RecordLength Error!"
    FileName,           // "Enter or Select File Name!"
    Format,             // "Format Error!"
    YsmFormat,          // "YSM File Format Error!"
    OutOfMemory,        // "Out of Memory"
    DumpAddress,        // "Dump Address Error!"
};

const char* FieldErrorText(FieldError error);

template <typename T> struct Checked {
    std::optional<FieldError> error;
    T value{};

    bool ok() const { return !error; }
};

struct AddressRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

struct LoadFields {
    std::int64_t windowFirst = 0;
    std::int64_t windowLast = 0;
    std::int64_t offset = 0;
};

struct FillFields {
    std::int64_t first = 0;
    std::int64_t last = 0;
    int data = 0;
};

enum class SaveFormat { Binary, IntelHex, SRecord };

struct SaveFields {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t recordLength = 0;
    SaveFormat format = SaveFormat::Binary;
};

struct YsmFields {
    std::int64_t first = 0;
    std::int64_t last = 0;
    SumMethod method = SumMethod::Sum8_8;
};

// The image's own range as the dialogs show it, the default of a window or
// range left out.
RangeText WholeImage(const BufferArea& area);

// Set Buffer Address: the range only; the image itself is created by the caller.
Checked<AddressRange> CheckImageFields(const RangeText& range);
// File Load.
Checked<LoadFields> CheckLoadFields(const BufferArea& area, const LoadStep& step);
// Block Store. A first address above the last is no error: the fill wraps.
Checked<FillFields> CheckFillFields(const BufferArea& area, const FillStep& step);
// SUM.
Checked<AddressRange> CheckSumFields(const BufferArea& area, const SumStep& step);
// File Save, object file only.
Checked<SaveFields> CheckSaveFields(const BufferArea& area, const SaveStep& step);
// File Save, SUM file only.
Checked<YsmFields> CheckYsmFields(const BufferArea& area, const YsmStep& step);
// The dump view's address.
Checked<std::int64_t> CheckDumpField(const BufferArea& area, const DumpStep& step);

} // namespace quillon::batch
