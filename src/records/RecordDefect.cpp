/*
 * Turns a codec's defect into readable text, using only the extra fields that its kind fills in.
 */
#include "records/RecordDefect.h"

namespace quillon {

std::string DefectDetail(const LineDefect& defect) {
    switch (defect.kind) {
    case DefectKind::None:
        return {};
    case DefectKind::BlankLine:
        return "blank line";
    case DefectKind::LineTooShort:
        return "line too short";
    case DefectKind::ExtendedRecordTooShort:
        return "extended address record too short";
    case DefectKind::RecordTooShort:
        return "record too short";
    case DefectKind::NotHex:
        // Columns count from 1 and mark where the pair or field starts: a bad Intel HEX count
        // gives 2, whichever digit is wrong.
        return "not a hexadecimal digit at column " + std::to_string(defect.column);
    case DefectKind::LengthDisagreesWithCount:
        return "line is " + std::to_string(defect.length) + " characters, its count needs " +
               std::to_string(defect.needed);
    case DefectKind::NotAnSRecord:
        return "not an S-record";
    case DefectKind::UnknownSRecordType:
        // The std::string makes + append the character; a bare literal plus a char would be
        // pointer arithmetic.
        return std::string("unknown record type S") + defect.found;
    }
    return {};
}

} // namespace quillon
