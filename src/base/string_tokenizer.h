#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// Cuts a UTF-8 text into tokens at a set of delimiter characters. Runs of
// delimiters count as one and no token is ever empty. Each character of the
// delimiter text (a whole UTF-8 sequence, or a single malformed byte) is one
// delimiter; an empty delimiter text makes the rest of the text one token.
class CStringTokenizer {
public:
    CStringTokenizer(std::string_view text, std::string_view delimiters);

    // Skips delimiters; true when a token follows.
    bool HasMoreTokens();
    // Skips delimiters and returns the characters up to the next delimiter or
    // the end; empty when no token is left.
    std::string NextToken();

private:
    size_t CharacterLength(size_t pos) const;
    bool IsDelimiterAt(size_t pos, size_t length) const;
    void SkipDelimiters();

    std::string text_;
    std::string delimiters_;
    size_t length_;
    size_t position_ = 0;
    std::vector<std::string> delimiterChars_;  // delimiters_ cut into characters
};

}  // namespace vm
