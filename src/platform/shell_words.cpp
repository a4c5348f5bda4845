/*
 * Splits a parameter text into shell-like words in one pass, with `i` as the read position.
 * Characters gather in `word` and each blank closes it. Backslashes and quotes consume their whole
 * span and append to the same `word`, so a text like `a"b c"d` gives the single word "ab cd".
 */
#include "platform/shell_words.h"

namespace vm {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters a backslash escapes inside double quotes.
bool IsEscapableInDoubleQuotes(char c) {
    return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

}  // namespace

std::vector<std::string> SplitShellWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // A word may be empty ("" or ''), so whether one is open is kept apart.
    bool inWord = false;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (IsBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < n) {
                // Backslash plus line break adds nothing and leaves `inWord` alone: "a\<newline>b"
                // gives "ab", while that pair by itself yields no word.
                if (text[i + 1] != '\n') {
                    word += text[i + 1];
                    inWord = true;
                }
                i += 2;
            } else {
                // A trailing backslash stands for itself.
                word += c;
                inWord = true;
                ++i;
            }
            continue;
        }
        // Set before the quote cases, so `""` or `''` still yields an empty word.
        inWord = true;
        if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            // An unclosed quote takes the rest of the text: "'ab" gives "ab".
            const size_t end = close == std::string_view::npos ? n : close;
            word.append(text.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? n : close + 1;
            continue;
        }
        if (c == '"') {
            ++i;
            while (i < n && text[i] != '"') {
                // Any other backslash stays literal: "\a" inside double quotes keeps both
                // characters.
                if (text[i] == '\\' && i + 1 < n && IsEscapableInDoubleQuotes(text[i + 1])) {
                    if (text[i + 1] != '\n')
                        word += text[i + 1];
                    i += 2;
                } else {
                    word += text[i++];
                }
            }
            if (i < n)
                ++i;  // the closing quote
            continue;
        }
        word += c;
        ++i;
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

}  // namespace vm
