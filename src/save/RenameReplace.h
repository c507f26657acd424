#pragma once

#include <string>

namespace quillon {

// Renames from over the existing file to, as rename() does: 0, or an errno
// value. ext4 writes a file back at once when it is renamed over another
// (its auto_da_alloc rule), which costs more than the whole save of a small
// file; exchanging the two names and removing the old file under the
// temporary one does not. At every moment to names the old file or the new
// one. Where the exchange is not possible, rename() does it.
int RenameReplace(const std::string& from, const std::string& to);

} // namespace quillon
