#include "platform/path_style.h"

#include "platform/text_convert.h"

namespace vm {

// Windows compares paths ordinally after case folding; folding to lower case
// gives the same equality and a stable order.
int ComparePathsFolded(std::string_view a, std::string_view b) {
    const int c = CompareNoCase(a, b);
    return (c > 0) - (c < 0);
}

bool PathStartsWithFolded(std::string_view path, std::string_view prefix) {
    // Folding may change the byte length of a character, so walk both.
    size_t i = 0;
    size_t j = 0;
    while (j < prefix.size()) {
        if (i >= path.size())
            return false;
        if (FoldLower(DecodeUtf8(path, i)) != FoldLower(DecodeUtf8(prefix, j)))
            return false;
    }
    return true;
}

}  // namespace vm
