/*
 * Builds messages and turns them into text. MakeMessage takes the wording from the kind, so a
 * caller supplies only the place and the detail, and DescribeMessage puts the result of
 * MessageWhere in front.
 */
#include "base/Message.h"

#include <utility>

namespace quillon {

const char* MessageText(MessageKind kind) {
    switch (kind) {
    case MessageKind::FormatError:
        return "Format Error";
    case MessageKind::SumError:
        return "SUM Error";
    case MessageKind::ReadError:
        return "File Read Error!";
    case MessageKind::WriteError:
        return "File Write Error!";
    case MessageKind::RecordLengthError:
        return "Record Length Error!";
    case MessageKind::HexRecordLength:
        return "RecordLength Error!";
    case MessageKind::OutOfMemory:
        return "Out of Memory";
    }
    return "";
}

Message MakeMessage(MessageKind kind, std::string file, std::int64_t line, std::string detail) {
    return Message{kind, MessageText(kind), std::move(file), line, std::move(detail)};
}

std::string MessageWhere(const Message& message) {
    std::string where = message.file;
    // A line number without a file name is dropped, so the place stays empty.
    if (!where.empty() && message.line > 0) {
        where += ':' + std::to_string(message.line);
    }
    return where;
}

std::string DescribeMessage(const Message& message) {
    std::string out = MessageWhere(message);
    if (!out.empty()) {
        out += ": ";
    }
    out += message.text;
    if (!message.detail.empty()) {
        out += " (" + message.detail + ')';
    }
    return out;
}

} // namespace quillon
