#pragma once

#include "entry/FieldChecks.h"
#include "image/BufferArea.h"

#include <string>

namespace quillon {

// Why a field check refused, in values, for the tools that can say more than
// a dialog's message box: "07000000 is below the image 08000000-0800FFFF",
// "first 08001FFF is above last 08000000".
// texts are the range fields as the check completed them; area is the image
// they were checked against (empty while the image itself is being set).
// Empty when the values say nothing more than the message.
std::string FieldErrorDetail(FieldError error, const RangeText& texts, const BufferArea& area);

} // namespace quillon
