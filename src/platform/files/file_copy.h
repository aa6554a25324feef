#pragma once

#include <sys/types.h>
#include <optional>
#include <string>

namespace qiv {

// Copies source over target: the bytes go into a temporary file in target's
// folder, which then replaces target in one rename. That works while target is
// a running program (writing into it would fail with "text file busy"), and a
// failed copy leaves target as it was. The copy gets mode, or else source's
// permission bits. Returns false when target was not replaced, with errno
// telling why.
bool CopyFileOver(const std::string& source, const std::string& target, std::optional<mode_t> mode = std::nullopt);

}  // namespace qiv
