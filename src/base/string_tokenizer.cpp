/*
 * Splits a UTF-8 text into tokens at delimiter characters. The constructor cuts the delimiter text
 * into whole characters once. HasMoreTokens and NextToken both skip delimiters first, and
 * NextToken then advances position_ one character at a time until it meets a delimiter or the end,
 * so both calls move the same cursor.
 */
#include "base/string_tokenizer.h"

#include <algorithm>

#include "platform/text_convert.h"

namespace vm {

namespace {

size_t Utf8CharacterLength(std::string_view text, size_t pos) {
    size_t next = pos;
    // Relies on DecodeUtf8 moving next past the character at pos; the difference is that
    // character's byte length.
    DecodeUtf8(text, next);
    return next - pos;
}

}  // namespace

CStringTokenizer::CStringTokenizer(std::string_view text, std::string_view delimiters)
    : text_(text), delimiters_(delimiters), length_(text_.size()) {
    // Example: the delimiters ", ;" give three one-byte entries, while a two-byte UTF-8 character
    // stays a single entry.
    for (size_t pos = 0; pos < delimiters_.size();) {
        const size_t length = Utf8CharacterLength(delimiters_, pos);
        delimiterChars_.push_back(delimiters_.substr(pos, length));
        pos += length;
    }
}

bool CStringTokenizer::HasMoreTokens() {
    // Because delimiters are skipped first, a text that ends in a run of delimiters reports no
    // further token.
    SkipDelimiters();
    return position_ < length_;
}

std::string CStringTokenizer::NextToken() {
    SkipDelimiters();
    const size_t start = position_;
    while (position_ < length_) {
        const size_t length = CharacterLength(position_);
        if (IsDelimiterAt(position_, length))
            break;
        position_ += length;
    }
    // After skipping, start is at a non-delimiter or at the end, so the result is empty only when
    // the text is used up.
    return text_.substr(start, position_ - start);
}

size_t CStringTokenizer::CharacterLength(size_t pos) const {
    return Utf8CharacterLength(text_, pos);
}

// Compares whole byte sequences, so a malformed byte in the text matches only
// the same malformed byte among the delimiters, never a replacement character.
bool CStringTokenizer::IsDelimiterAt(size_t pos, size_t length) const {
    const std::string_view character = std::string_view(text_).substr(pos, length);
    return std::find(delimiterChars_.begin(), delimiterChars_.end(), character) !=
           delimiterChars_.end();
}

void CStringTokenizer::SkipDelimiters() {
    while (position_ < length_) {
        const size_t length = CharacterLength(position_);
        if (!IsDelimiterAt(position_, length))
            break;
        position_ += length;
    }
}

}  // namespace vm
