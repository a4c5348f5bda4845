/*
 * Encodes text for mail: Base64 for attachments and encoded words, quoted-printable for the body,
 * and RFC 2047 encoded words for header text that is not plain printable ASCII. EncodeHeaderText
 * splits text at whole UTF-8 characters into words that each fit a 76-character line together with
 * their charset and framing. Each word is converted to the message's charset, or sent in UTF-8
 * when that charset cannot hold it. FormatMailAddress builds a display name and address from the
 * same pieces.
 */
#include "actions/smtp_mime_encoding.h"

#include "actions/smtp_charset.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";
// The line limit shared by Base64 lines, quoted-printable lines and encoded-word lines.
constexpr size_t kMaxLine = 76;
// Printable ASCII headers longer than this are encoded so that they fold.
constexpr size_t kMaxPlainHeaderText = 900;

// Each control byte becomes a space rather than being dropped, so CR or LF can never start a new
// header line.
std::string WithoutControls(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result += (byte < 0x20 || byte == 0x7F) ? ' ' : c;
    }
    return result;
}

// Text containing "=?" is encoded even when it is ASCII, so the receiver never mistakes it for an
// encoded word.
bool IsPlainHeaderText(std::string_view text) {
    if (text.size() > kMaxPlainHeaderText || text.find("=?") != std::string_view::npos)
        return false;
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

std::string EncodedWord(std::string_view utf8, const std::string& charset) {
    std::string bytes;
    std::string wordCharset = charset;
    // The fallback works per word: when the charset cannot hold this chunk, the whole chunk is
    // sent as a UTF-8 word.
    if (auto converted = ConvertFromUtf8(utf8, charset)) {
        bytes = std::move(*converted);
    } else {
        bytes = SanitizeUtf8(utf8);
        wordCharset = "utf-8";
    }
    return "=?" + wordCharset + "?B?" + Base64Encode(bytes) + "?=";
}

// The converted length of one character; stateful charsets count their
// shift sequences, which makes the sum of the parts an upper bound.
size_t ConvertedSize(std::string_view character, const std::string& charset) {
    if (auto converted = ConvertFromUtf8(character, charset))
        return converted->size();
    return character.size();
}

}  // namespace

// Each full group of 3 bytes yields 4 digits, and a 1- or 2-byte tail is padded with '='; for
// example, 5 bytes give 8 characters, the last of them '='.
std::string Base64Encode(std::string_view data) {
    std::string result;
    result.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const unsigned value = static_cast<unsigned char>(data[i]) << 16 |
                               static_cast<unsigned char>(data[i + 1]) << 8 |
                               static_cast<unsigned char>(data[i + 2]);
        result += kBase64Digits[value >> 18];
        result += kBase64Digits[(value >> 12) & 63];
        result += kBase64Digits[(value >> 6) & 63];
        result += kBase64Digits[value & 63];
    }
    if (i < data.size()) {
        const bool two = i + 1 < data.size();
        const unsigned value = static_cast<unsigned char>(data[i]) << 16 |
                               (two ? static_cast<unsigned char>(data[i + 1]) << 8 : 0u);
        result += kBase64Digits[value >> 18];
        result += kBase64Digits[(value >> 12) & 63];
        result += two ? kBase64Digits[(value >> 6) & 63] : '=';
        result += '=';
    }
    return result;
}

// Splits the encoded text into 76-character lines, each ending in CR LF; empty data gives an empty
// string.
std::string Base64Lines(std::string_view data) {
    const std::string encoded = Base64Encode(data);
    std::string result;
    result.reserve(encoded.size() + encoded.size() / kMaxLine * 2 + 2);
    for (size_t at = 0; at < encoded.size(); at += kMaxLine) {
        result.append(encoded, at, kMaxLine);
        result += "\r\n";
    }
    return result;
}

std::string QuotedPrintableEncode(std::string_view text) {
    std::string result;
    size_t lineLength = 0;
    // A soft break starts when the piece would not fit; a piece that ends its line may use all 76
    // columns, since no '=' follows it.
    const auto append = [&](std::string_view piece, bool lastOfLine) {
        // Keep room for the soft break's '=' unless the line ends here.
        const size_t limit = lastOfLine ? kMaxLine : kMaxLine - 1;
        if (lineLength + piece.size() > limit) {
            result += "=\r\n";
            lineLength = 0;
        }
        result += piece;
        lineLength += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Any CR, LF or CR LF becomes one CR LF; for example, "a\r\r\nb" gives two line breaks
        // between a and b.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += "\r\n";
            lineLength = 0;
            continue;
        }
        const bool lineEnds = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
        const auto byte = static_cast<unsigned char>(c);
        // Spaces at the end of a line would be lost in transit.
        const bool literal =
            (byte >= 33 && byte <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
        if (literal) {
            append(std::string_view(&c, 1), lineEnds);
        } else {
            const char escaped[3] = {'=', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
            append(std::string_view(escaped, 3), lineEnds);
        }
    }
    return result;
}

std::string EncodeHeaderText(std::string_view utf8, const std::string& charset,
                             size_t firstLineUsed) {
    const std::string text = WithoutControls(utf8);
    if (IsPlainHeaderText(text))
        return text;

    // "=?" charset "?B?" ... "?=" must fit on its line; a charset name too
    // long for that still gets a few characters per word.
    const auto maxBytes = [&charset](size_t used) {
        const size_t overhead = used + charset.size() + 7;
        const size_t base64Room = overhead + 8 < kMaxLine ? kMaxLine - overhead : 8;
        return base64Room / 4 * 3;
    };
    std::string result;
    size_t chunkStart = 0;
    size_t chunkBytes = 0;
    size_t limit = maxBytes(firstLineUsed);
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        // DecodeUtf8 moves pos past one character, so chunks break only between whole characters.
        DecodeUtf8(text, pos);
        const size_t size =
            ConvertedSize(std::string_view(text).substr(start, pos - start), charset);
        // A chunk always takes at least one character, even one larger than the limit, so the loop
        // always advances.
        if (chunkBytes > 0 && chunkBytes + size > limit) {
            result +=
                EncodedWord(std::string_view(text).substr(chunkStart, start - chunkStart), charset);
            result += "\r\n ";
            chunkStart = start;
            chunkBytes = 0;
            // Later lines start with the single folding space, so only 1 column counts as used.
            limit = maxBytes(1);
        }
        chunkBytes += size;
    }
    result += EncodedWord(std::string_view(text).substr(chunkStart), charset);
    return result;
}

std::string FormatMailAddress(std::string_view name, std::string_view address,
                              const std::string& charset) {
    const std::string cleanAddress = WithoutControls(address);
    const std::string cleanName = WithoutControls(name);
    // An empty name gives the bare address, without angle brackets.
    if (cleanName.empty())
        return cleanAddress;
    std::string result;
    // A plain name is put in quotes, with its quotes and backslashes escaped by a backslash; any
    // other name becomes encoded words.
    if (IsPlainHeaderText(cleanName)) {
        result = "\"";
        for (const char c : cleanName) {
            if (c == '"' || c == '\\')
                result += '\\';
            result += c;
        }
        result += '"';
    } else {
        result = EncodeHeaderText(cleanName, charset);
    }
    return result + " <" + cleanAddress + ">";
}

}  // namespace vm
