#pragma once

#include <string_view>

#include "platform/directory_chain.h"

namespace vm {

// Whether a copy can be written for the target `name` in `directory`:
// 0, err::kBadHandle when the directory is not open, or
// err::kInvalidArgument when `name` is not a single name.
int CheckCopyTarget(const SharedDirectory& directory, std::string_view name);
// The same for the copy of a link with the text `text`, which must be
// neither empty nor hold a NUL (err::kInvalidArgument).
int CheckLinkCopyTarget(const SharedDirectory& directory, std::string_view name,
                        std::string_view text);

}  // namespace vm
