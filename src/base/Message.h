#pragma once

#include <cstdint>
#include <string>

namespace quillon {

// What a worker reports. Tests assert the kind; the text is the program's own
// wording and comes from one place (MessageText).
enum class MessageKind {
    FormatError,       // a line the reader cannot use
    SumError,          // a record checksum mismatch
    ReadError,         // the object file cannot be opened or read
    WriteError,        // an output file cannot be created or written
    RecordLengthError, // S-record writer: a record's count would exceed FF
    HexRecordLength,   // HEX writer: a record length its two-digit count cannot hold
    OutOfMemory,       // the memory ran out: a load ends where it was
};

struct Message {
    MessageKind kind;
    std::string text;      // the message as the user sees it
    std::string file;      // where it arose: file name, empty when none
    std::int64_t line = 0; // 1-based line number, 0 when none
    std::string detail;    // why: "expected 4C, found 4D", a system error text
};

const char* MessageText(MessageKind kind);

Message MakeMessage(MessageKind kind, std::string file = {}, std::int64_t line = 0,
                    std::string detail = {});

// "file:line: text (detail)", leaving out what is not there.
std::string DescribeMessage(const Message& message);

// "file:line" or "file" or empty; the message box shows this with the detail.
std::string MessageWhere(const Message& message);

// How workers reach the user. The desktop program shows a message box (and
// puts the pointer back to normal first); tests record; the batch tool prints.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void Show(const Message& message) = 0;
};

} // namespace quillon
