#include "platform/path_style.h"

#include "platform/text_convert.h"

namespace vm {

// Windows compares paths ordinally after case folding; folding to lower case
// gives the same equality and a stable order.
static int CompareFolded(std::string_view a, std::string_view b) { return CompareNoCase(a, b); }

int ComparePaths(std::string_view a, std::string_view b, PathStyle style) {
    if (style.caseSensitive) {
        const int c = a.compare(b);
        return (c > 0) - (c < 0);
    }
    return CompareFolded(a, b);
}

bool PathsEqual(std::string_view a, std::string_view b, PathStyle style) {
    if (style.caseSensitive) return a == b;
    return CompareFolded(a, b) == 0;
}

bool PathStartsWith(std::string_view path, std::string_view prefix, PathStyle style) {
    if (style.caseSensitive) return path.substr(0, prefix.size()) == prefix;
    // Folding may change the byte length of a character, so walk both.
    size_t i = 0;
    size_t j = 0;
    while (j < prefix.size()) {
        if (i >= path.size()) return false;
        if (FoldLower(DecodeUtf8(path, i)) != FoldLower(DecodeUtf8(prefix, j))) return false;
    }
    return true;
}

}  // namespace vm
