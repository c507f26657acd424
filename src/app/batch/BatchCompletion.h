#pragma once

#include <string>

namespace quillon::batch {

// The bash completion of quillon-batch, made from the option table; the build
// writes it and installs it.
std::string CompletionScript();

} // namespace quillon::batch
