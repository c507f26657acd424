/*
 * Records a load's failure in the shared flag and the context, then shows its message with the
 * current line.
 */
#include "load/LoadContext.h"

#include "base/AddressText.h"

namespace quillon {

void LoadContext::Fail(MessageKind kind, std::string detail, bool flagFirst) {
    if (flagFirst) {
        state.ErrorFlag = kErrorSet;
    }
    failed = true;
    sink.Show(MakeMessage(kind, file, line, std::move(detail)));
    // Set again so that the flag stands whatever Show did to it.
    state.ErrorFlag = kErrorSet;
}

void LoadContext::SumError(unsigned expected, unsigned found, bool flagFirst) {
    Fail(MessageKind::SumError,
         "expected " + HexDigits(expected, 2) + ", found " + HexDigits(found, 2), flagFirst);
}

} // namespace quillon
