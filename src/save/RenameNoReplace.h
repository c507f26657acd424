#pragma once

#include <string>

namespace quillon {

// Renames from to to unless something of that name exists by then: 0, or an
// errno value (EEXIST when to was there). Uses RENAME_NOREPLACE, and
// LinkNoReplace where the file system does not know it.
int RenameNoReplace(const std::string& from, const std::string& to);

// The same through link() and unlink(): link() too refuses an existing name.
// On a file system without hard links as well, it checks and renames, which
// leaves the short gap between the two open.
int LinkNoReplace(const std::string& from, const std::string& to);

} // namespace quillon
