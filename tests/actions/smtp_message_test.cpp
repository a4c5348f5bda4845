/*
 * Tests the MIME helpers (Base64, quoted-printable, header encoded words, address formatting), the
 * UTF-8 charset conversion, and SmtpMessage's composition of plain and multipart messages. The
 * helpers only encode, so the file brings its own decoders. Base64Decode and QuotedPrintableDecode
 * undo the body encodings, and ToUtf8 uses Windows code pages or iconv, depending on the platform.
 * Together they let DecodeHeaderText reverse EncodeHeaderText, so tests compare round trips with
 * the original text. HeaderValue and Lines pull single headers and CR LF lines out of a composed
 * message, and SmtpMessageTest gives each test a temporary directory for attachment files.
 */
#include "actions/smtp_message.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "actions/smtp_charset.h"
#include "actions/smtp_error.h"
#include "actions/smtp_mime_encoding.h"
#include "platform/error_codes.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// Any character outside the alphabet, including '=', CR and LF, is skipped, so wrapped and padded
// input decodes directly. Each digit adds 6 bits, and a byte is emitted once 8 are available. For
// example, "Zg==" gives Z=25 and g=32, so value=25<<6|32=1632 with 12 bits; after taking 8,
// (1632>>4)&0xFF=102, which is 'f', and the 4 leftover bits are dropped. Unsigned wraparound
// discards high bits that are no longer needed.
std::string Base64Decode(std::string_view text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        const size_t digit = digits.find(c);
        if (digit == std::string::npos)
            continue;
        value = value << 6 | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            result += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return result;
}

// "=" followed by CR LF is a soft break and is removed. "=" followed by two hex digits becomes
// that byte, so "=3D" gives '='. All other characters are copied unchanged.
std::string QuotedPrintableDecode(std::string_view text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            result += text[i];
        } else if (text.substr(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            result += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        }
    }
    return result;
}

#ifdef _WIN32
// The code pages of the charsets the tests decode.
UINT CodePageOf(std::string charset) {
    // Lowercased so that the table lookup ignores case.
    for (char& c : charset)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::pair<const char*, UINT> codePages[] = {
        {"utf-8", CP_UTF8}, {"utf-7", CP_UTF7},     {"iso-8859-1", 28591}, {"koi8-r", 20866},
        {"big5", 950},      {"iso-2022-jp", 50220}, {"ks_c_5601", 949},    {"windows-1252", 1252},
    };
    for (const auto& [name, codePage] : codePages) {
        if (charset == name)
            return codePage;
    }
    // An unknown charset records a failure but still returns UTF-8, so the rest of the test keeps
    // running.
    ADD_FAILURE() << "no code page for " << charset;
    return CP_UTF8;
}

// Converts in two steps through UTF-16. The wide buffer holds one unit per input byte, the UTF-8
// buffer holds four bytes per unit, and each buffer is cut to the count its call returns. A failed
// call returns 0 and leaves an empty result. Empty input returns early because a zero-length
// conversion reports failure.
std::string ToUtf8(const std::string& bytes, const std::string& charset) {
    if (bytes.empty())
        return {};
    const UINT codePage = CodePageOf(charset);
    const int size = static_cast<int>(bytes.size());
    std::wstring wide(static_cast<size_t>(size), L'\0');
    wide.resize(static_cast<size_t>(
        MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), size)));
    EXPECT_FALSE(wide.empty()) << charset;
    const int wideSize = static_cast<int>(wide.size());
    std::string output(wide.size() * 4, '\0');
    output.resize(static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, output.data(),
                            static_cast<int>(output.size()), nullptr, nullptr)));
    return output;
}
#else
std::string ToUtf8(const std::string& bytes, const std::string& charset) {
    // iconv does not take the name ks_c_5601, so CP949 is passed in its place.
    iconv_t cd = iconv_open("UTF-8", charset == "ks_c_5601" ? "CP949" : charset.c_str());
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
    std::string input = bytes;
    // The output buffer allows four bytes per input byte plus 16. After the call, outLeft is what
    // remains unused, and the result is cut to that.
    std::string output(bytes.size() * 4 + 16, '\0');
    char* in = input.data();
    char* out = output.data();
    size_t inLeft = input.size();
    size_t outLeft = output.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    output.resize(output.size() - outLeft);
    return output;
}
#endif

// Wine converts into none of the ISO-2022 code pages; Windows does.
bool SystemLacksCharset(const char* charset) {
#ifdef _WIN32
    // The probe runs only on Windows. A failed conversion of a sample into an iso-2022 charset
    // marks the charset as missing, and the caller skips it.
    if (std::string_view(charset).starts_with("iso-2022") && !ConvertFromUtf8("日本", charset)) {
        std::cout << "Note: " << charset << " is not tried, the system cannot convert into it\n";
        return true;
    }
#endif
    // Marks the parameter as used on builds where the check above is compiled out.
    static_cast<void>(charset);
    return false;
}

// Splits on CR LF and keeps empty lines between two breaks. A piece after the last break is kept,
// but a trailing CR LF adds no empty line: "a\r\nb" and "a\r\nb\r\n" both give {"a","b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Decodes a folded run of encoded words back to UTF-8 and checks each line.
std::string DecodeHeaderText(const std::string& encoded) {
    // Only B-encoded words match, and each physical line must be exactly one word. Continuation
    // lines may carry a single leading folding space.
    static const std::regex word(R"(=\?([^?]+)\?B\?([A-Za-z0-9+/=]*)\?=)");
    std::string result;
    for (const std::string& line : Lines(encoded)) {
        EXPECT_LE(line.size(), 76u) << line;
        const std::string wordText = line.substr(line.starts_with(' ') ? 1 : 0);
        std::smatch match;
        EXPECT_TRUE(std::regex_match(wordText, match, word)) << line;
        // A line that fails the regex leaves match empty and adds nothing, so the round-trip
        // comparison then fails too.
        if (!match.empty())
            result += ToUtf8(Base64Decode(match[2].str()), match[1].str());
    }
    return result;
}

// The header is found either at the very start of the message or after a CR LF. The +4 skips both
// "\r\n" and ": ".
std::string HeaderValue(const std::string& message, const std::string& name) {
    const size_t at = message.find("\r\n" + name + ": ");
    const size_t start = message.starts_with(name + ": ") ? name.size() + 2
                         : at == std::string::npos        ? std::string::npos
                                                          : at + name.size() + 4;
    if (start == std::string::npos)
        return {};
    size_t end = start;
    // The value runs on across folded lines, those whose next line starts with a space, and the
    // inner CR LF plus space are kept in the result, as the To check expects.
    while ((end = message.find("\r\n", end)) != std::string::npos && message[end + 2] == ' ')
        end += 2;
    return message.substr(start, end - start);
}

TEST(SmtpMimeEncoding, Base64MatchesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00", "//4A"},
    };
    // The last case holds a NUL byte, so its length is given as 3 rather than counted by strlen,
    // which would stop at the NUL.
    for (const auto& [plain, encoded] : cases)
        EXPECT_EQ(Base64Encode(std::string_view(plain, plain[0] == '\xff' ? 3 : strlen(plain))),
                  encoded)
            << plain;

    std::string data;
    // i*31 cut to a char spreads the 1000 bytes over the whole byte range. The result must come
    // back in lines of at most 76 characters ending in CR LF.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 31);
    const std::string lines = Base64Lines(data);
    for (const std::string& line : Lines(lines))
        EXPECT_LE(line.size(), 76u);
    EXPECT_TRUE(lines.ends_with("\r\n"));
    EXPECT_EQ(Base64Decode(lines), data);
}

// The expected encodings show the rules: '=' becomes =3D, and a space or tab just before a line
// end is encoded while earlier ones stay literal. Every line-break form becomes CR LF, and bytes
// at or above 0x80 become =XX.
TEST(SmtpMimeEncoding, QuotedPrintableRoundTripsWithShortLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"a=b", "a=3Db"},
        {"line  \nnext\ttab\t", "line =20\r\nnext\ttab=09"},
        {"crlf\r\ncr\rlf\n", "crlf\r\ncr\r\nlf\r\n"},
        {"Gr\xFC\xDF"
         "e",
         "Gr=FC=DFe"},
    };
    for (const auto& [plain, encoded] : cases)
        EXPECT_EQ(QuotedPrintableEncode(plain), encoded) << plain;

    // 300 plain characters, 75 '=' that each grow to 3 characters, and 200 high bytes all force
    // soft breaks. Decoding removes those breaks, so only the original line breaks, as CR LF,
    // remain.
    const std::string longLines[] = {std::string(300, 'x'), std::string(75, '='),
                                     std::string(200, '\xE9') + " "};
    const std::string encoded =
        QuotedPrintableEncode(longLines[0] + "\n" + longLines[1] + "\n" + longLines[2]);
    for (const std::string& line : Lines(encoded))
        EXPECT_LE(line.size(), 76u) << line;
    const std::string expected = longLines[0] + "\r\n" + longLines[1] + "\r\n" + longLines[2];
    EXPECT_EQ(QuotedPrintableDecode(encoded), expected);
}

TEST(SmtpMimeEncoding, HeaderTextsAreEncodedPerCharsetAndNeverBreakTheHeader) {
    // Pure ASCII comes back unchanged. Each CR and LF becomes a space, which is why "\r\n" turns
    // into two spaces.
    EXPECT_EQ(EncodeHeaderText("Backup finished", "iso-8859-1"), "Backup finished");
    // A line break in a subject would start a header of its own.
    EXPECT_EQ(EncodeHeaderText("Hi\r\nBcc: evil@example.org", "utf-8"),
              "Hi  Bcc: evil@example.org");
    // ASCII that looks like an encoded word is encoded itself.
    EXPECT_EQ(DecodeHeaderText(EncodeHeaderText("=?utf-8?B?eA==?=", "utf-8")), "=?utf-8?B?eA==?=");

    const std::pair<const char*, const char*> cases[] = {
        {"Grüße aus Köln", "iso-8859-1"},
        {"Сводка резервного копирования за сегодня, всё прошло хорошо, ошибок нет", "koi8-r"},
        {"バックアップが完了しました。エラーはありません。ログを添付します。長い件名です。",
         "iso-2022-jp"},
        {"백업이 완료되었습니다", "ks_c_5601"},
        {"備份完成，沒有錯誤。備份完成，沒有錯誤。備份完成，沒有錯誤。", "big5"},
        {"Emoji 😀 and more text to make it long enough for two encoded words, at least", "utf-8"},
        {"Sicherung ✓", "utf-7"},
    };
    for (const auto& [text, charset] : cases) {
        SCOPED_TRACE(charset);
        if (SystemLacksCharset(charset))
            continue;
        // The third argument, 9, is room already taken on the first line, as by "Subject: ". The
        // check after the round trip confirms that the first line still fits 76 characters with
        // it.
        const std::string encoded = EncodeHeaderText(text, charset, 9);
        // Even the shorter texts are expected to start with an encoded word in the requested
        // charset, never in another one.
        EXPECT_EQ(encoded.find(std::string("=?") + charset + "?B?"), 0u) << encoded;
        EXPECT_EQ(DecodeHeaderText(encoded), text);
        EXPECT_LE(Lines(encoded).front().size() + 9, 76u);
    }
}

TEST(SmtpMimeEncoding, AddressesQuoteOrEncodeTheirNames) {
    // An empty name gives the bare address. A name with a comma, quotes or a backslash is quoted,
    // and its quotes and backslash are escaped.
    EXPECT_EQ(FormatMailAddress("", "a@example.org", "utf-8"), "a@example.org");
    EXPECT_EQ(FormatMailAddress("Doe, \"J\" \\", "a@example.org", "utf-8"),
              R"("Doe, \"J\" \\" <a@example.org>)");
    // A non-ASCII name becomes a B-encoded word in the given charset.
    EXPECT_EQ(FormatMailAddress("Jürgen", "j@example.org", "iso-8859-1"),
              "=?iso-8859-1?B?SvxyZ2Vu?= <j@example.org>");
}

TEST(SmtpCharset, ConvertsOnlyWhatTheCharsetHolds) {
    // Charset names match regardless of case. A character the charset lacks, an unknown charset,
    // and invalid UTF-8 input each give nullopt rather than a partial string.
    EXPECT_EQ(ConvertFromUtf8("Grüße", "iso-8859-1"), std::string("Gr\xFC\xDF"
                                                                  "e"));
    EXPECT_EQ(ConvertFromUtf8("Grüße", "ISO-8859-1"), std::string("Gr\xFC\xDF"
                                                                  "e"));
    EXPECT_EQ(ConvertFromUtf8("€", "iso-8859-1"), std::nullopt);
    EXPECT_EQ(ConvertFromUtf8("abc", "no-such-charset"), std::nullopt);
    EXPECT_EQ(ConvertFromUtf8("bad \xFF", "utf-8"), std::nullopt);
    // A stateful charset returns to ASCII at the end.
    if (SystemLacksCharset("iso-2022-jp"))
        return;
    const auto jis = ConvertFromUtf8("日本", "iso-2022-jp");
    ASSERT_TRUE(jis.has_value());
    EXPECT_TRUE(jis->ends_with("\x1B(B"));
    // Empty input gives an empty string, not nullopt. This check sits after the early return, so
    // it is skipped where iso-2022-jp is missing.
    EXPECT_EQ(ConvertFromUtf8("", "koi8-r"), std::string());
}

class SmtpMessageTest : public ::testing::Test {
protected:
    // Each test gets its own directory, created with this prefix.
    TempDir temp_{"vm_smtp_message_"};
};

// Setters are called in a mixed order, with the sender last, to show that Compose does not depend
// on call order. With no attachment the message is not multipart.
TEST_F(SmtpMessageTest, PlainMessageHasTheHeadersAndTheTextInItsCharset) {
    SmtpMessage message;
    message.SetCharset("windows-1252");
    message.AddReceivers("\"Doe, Jane\" <jane@example.org>, bob@example.org");
    message.SetSubject("Report €");
    message.SetBody("5 € saved\n");
    message.SetSender("Backup", "backup@example.org");
    EXPECT_FALSE(message.IsMultipart());

    const std::string composed = message.Compose();
    EXPECT_EQ(composed.find("multipart"), std::string::npos);
    // A sender name is quoted even when it holds only plain characters.
    EXPECT_EQ(HeaderValue(composed, "From"), "\"Backup\" <backup@example.org>");
    // Receivers are joined by a comma and folded onto continuation lines.
    EXPECT_EQ(HeaderValue(composed, "To"), "\"Doe, Jane\" <jane@example.org>,\r\n bob@example.org");
    EXPECT_EQ(DecodeHeaderText(HeaderValue(composed, "Subject")), "Report €");
    EXPECT_EQ(HeaderValue(composed, "Content-Type"), "text/plain; charset=\"windows-1252\"");
    EXPECT_EQ(HeaderValue(composed, "Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_EQ(HeaderValue(composed, "MIME-Version"), "1.0");
    EXPECT_TRUE(
        std::regex_search(HeaderValue(composed, "Date"),
                          std::regex(R"(^\w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}$)")));
    // windows-1252 can hold the euro sign, so the body is converted into that charset before
    // quoted-printable encoding.
    EXPECT_TRUE(composed.ends_with("\r\n\r\n5 =80 saved\r\n")) << composed;
    // Every line ends in CR LF.
    EXPECT_EQ(composed.find('\n') - 1, composed.find('\r'));
    EXPECT_EQ(std::regex_search(composed, std::regex("[^\r]\n")), false);
}

TEST_F(SmtpMessageTest, CharsetsThatCannotCarryTheTextFallBackToUtf8) {
    // A charset the system does not know, one holding a line break, or an empty one each fall back
    // to utf-8. The line-break case keeps a "Bcc:" header from being injected through the
    // Content-Type.
    const std::pair<const char*, const char*> cases[] = {
        {"iso-8859-1", "iso-8859-1"},
        {"ks_c_5601", "ks_c_5601"},
        {"hz-gb-2312", "utf-8"},  // not known to the system
        {"utf-8\r\nBcc: evil@example.org", "utf-8"},
        {"", "utf-8"},
    };
    for (const auto& [charset, effective] : cases) {
        SCOPED_TRACE(charset);
        SmtpMessage message;
        message.SetCharset(charset);
        message.AddReceivers("a@example.org");
        message.SetBody("plain text");
        EXPECT_EQ(HeaderValue(message.Compose(), "Content-Type"),
                  std::string("text/plain; charset=\"") + effective + "\"");
    }

    // A receiver name that iso-8859-1 cannot hold makes the whole message fall back to utf-8. Its
    // body then carries the UTF-8 bytes of the umlaut and sharp s.
    SmtpMessage mixed;
    mixed.SetCharset("iso-8859-1");
    mixed.AddReceivers("Ωmega <o@example.org>");
    mixed.SetBody("Grüße");
    const std::string composed = mixed.Compose();
    EXPECT_EQ(HeaderValue(composed, "Content-Type"), "text/plain; charset=\"utf-8\"");
    EXPECT_NE(composed.find("Gr=C3=BC=C3=9Fe"), std::string::npos);
}

TEST_F(SmtpMessageTest, AttachmentsMakeAMultipartMessage) {
    // Windows names hold no quotation mark.
#ifdef _WIN32
    const std::string name = "Sicherung Büro.zip";
    const std::string encodedName = "Sicherung%20B%C3%BCro.zip";
#else
    const std::string name = "Sicherung \"Büro\".zip";
    const std::string encodedName = "Sicherung%20%22B%C3%BCro%22.zip";
#endif
    // The content mixes CR LF, a line holding only a dot, and a NUL byte, so its length, 13, is
    // given explicitly.
    const std::string plain = temp_.Write("Job.log", std::string("line\r\n.\r\n\0bin", 13));
    const std::string named = temp_.Write(name, "");

    SmtpMessage message;
    message.AddReceivers("a@example.org");
    message.SetBody("see attachment");
    message.AddAttachment(plain);
    message.AddAttachment(named);
    EXPECT_TRUE(message.IsMultipart());
    const std::string composed = message.Compose();

    std::smatch match;
    ASSERT_TRUE(std::regex_search(
        composed, match, std::regex("Content-Type: multipart/mixed; boundary=\"([^\"]+)\"")));
    const std::string boundary = match[1].str();
    std::vector<std::string> parts;
    // Each part runs from a "--boundary" line up to the CR LF before the next boundary. The
    // closing "--boundary--" is not followed by CR LF directly after the boundary, so the loop
    // stops there.
    for (size_t at = composed.find("--" + boundary + "\r\n"); at != std::string::npos;) {
        const size_t next = composed.find("\r\n--" + boundary, at + 1);
        parts.push_back(composed.substr(at, next - at));
        at = composed.find("--" + boundary + "\r\n", next);
    }
    // Expected order: the text part first, then the attachments in the order they were added.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(composed.ends_with("\r\n--" + boundary + "--\r\n"));
    EXPECT_NE(parts[0].find("Content-Type: text/plain"), std::string::npos);
    EXPECT_NE(parts[1].find("Content-Type: application/octet-stream; name=\"Job.log\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment; filename=\"Job.log\"\r\n\r\n"),
              std::string::npos);
    // Decoding starts at the blank line after the part headers, so the header text is not fed to
    // the decoder.
    EXPECT_EQ(Base64Decode(parts[1].substr(parts[1].find("\r\n\r\n"))),
              std::string("line\r\n.\r\n\0bin", 13));
    // A name with non-ASCII characters, and on non-Windows systems quotation marks too, is given
    // in filename* as percent-encoded UTF-8.
    EXPECT_NE(parts[2].find("filename*=utf-8''" + encodedName), std::string::npos) << parts[2];
}

TEST_F(SmtpMessageTest, UnreadableAttachmentFailsWithTheSystemError) {
    SmtpMessage message;
    // AddAttachment does not throw for a missing file; the failure is expected only when Compose
    // reads it.
    message.AddAttachment(temp_.PathOf("missing.log"));
    try {
        message.Compose();
        ADD_FAILURE() << "composed without the attachment";
    } catch (const SmtpError& error) {
        EXPECT_EQ(error.Facility(), kSmtpFacilitySystem);
        EXPECT_EQ(error.Code() & 0xFFFF, static_cast<unsigned>(err::kFileNotFound));
    }
}

}  // namespace
}  // namespace vm
