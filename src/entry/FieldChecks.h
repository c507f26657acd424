#pragma once

#include "entry/Choices.h"
#include "image/BufferArea.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The checks a dialog makes when it is confirmed, without its widgets: each
// function takes the field texts, checks them in the dialog's own order,
// completes the address texts in place (the caller shows them again whatever
// the outcome) and gives the first failure, or nothing. Values are written as
// the checks compute them, so that those set before a later failure stay set.
// The desktop dialogs and the batch tool call the same functions.
//
// An address text is what typing into an address field gives: 1 to 8 hex
// digits. A stored or pasted text that is not one keeps its form, has no
// value, and fails where its field's address is checked, with that check's
// message.

// Who answers with which kind; FieldErrorText holds the words.
enum class FieldError {
    SelectFileName,     // File Load: no file picked
    FirstAddress,       // File Load, SUM, Block Store: the first address field
    LastAddress,        //   the last address field
    OffsetMissing,      // File Load: the offset field shown but empty
    OffsetForm,         //   an offset that is no sign and address
    RangeOrder,         // File Load, SUM, File Save: first above last
    Address,            // Block Store: outside the image; Set Buffer Address: first above last
    Data,               // Block Store: the data byte
    FirstAddressJoined, // File Save, Set Buffer Address: the first address field
    LastAddressJoined,  //   the last address field
    RecordLength,       // File Save
    FileName,           //   no file name
    FormatChoice,       //   no object file format
    FileTypeChoice,     //   no file type
    MethodChoice,       //   no SUM file format
    Extension,          //   the extension of a format not chosen
    OutOfMemory,        // Set Buffer Address, start-up: the image cannot be created
    DumpAddress,        // the dump view
};

// The message the user sees.
const char* FieldErrorText(FieldError error);

struct RangeText {
    std::string first;
    std::string last;
};

struct AddressRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// Set Buffer Address. No image range to check against: the range becomes it.
std::optional<FieldError> CheckImageFields(RangeText& texts, AddressRange& range);

struct LoadText {
    std::string fileName;
    RangeText window;
    std::optional<std::string> offset; // present while the offset field is shown
};

struct LoadValues {
    std::int64_t windowFirst = 0;
    std::int64_t windowLast = 0;
    std::int64_t offset = 0; // 0 without an offset field
};

// File Load.
std::optional<FieldError> CheckLoadFields(const BufferArea& area, LoadText& texts,
                                          LoadValues& values);

// SUM.
std::optional<FieldError> CheckSumFields(const BufferArea& area, RangeText& texts,
                                         AddressRange& range);

struct FillText {
    RangeText range;
    std::string data;
};

struct FillValues {
    std::int64_t first = 0;
    std::int64_t last = 0;
    int data = 0;
};

// Block Store. A first address above the last is no error: the fill wraps.
std::optional<FieldError> CheckFillFields(const BufferArea& area, FillText& texts,
                                          FillValues& values);

struct SaveText {
    RangeText range;
    std::string recordLength;
    std::string fileName;
    std::string fileType;
    std::string format;
    std::string method;
};

struct SaveValues {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t recordLength = 0;
    FileType type = FileType::ObjectOnly;
    ObjectFormat format = ObjectFormat::Binary;
    SumMethod method = SumMethod::Sum8_8;
};

// The largest record length both text formats can write in their count.
inline constexpr std::int64_t kMaxRecordLength = 0xFF;

// A file to write must be named: File Save's and Export's name field.
std::optional<FieldError> CheckFileName(std::string_view name);

// File Save, up to the names (whose only refusal is FieldError::Extension).
std::optional<FieldError> CheckSaveFields(const BufferArea& area, SaveText& texts,
                                          SaveValues& values);

// The dump view's buttons: "Dump" shows from the address, "+" steps forward
// and then checks, "-" checks and then steps back.
enum class DumpMove { Show, Forward, Back };

// address becomes the first address to show.
std::optional<FieldError> CheckDumpAddress(const BufferArea& area, std::string& text,
                                           std::int64_t& address, DumpMove move);

// The image's own range as the main window shows it.
RangeText WholeImage(const BufferArea& area);

} // namespace quillon
