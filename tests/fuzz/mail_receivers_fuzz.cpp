#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "actions/mail_receivers.h"
#include "actions/smtp_message.h"

namespace {

bool HasControl(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool IsTrimmed(std::string_view text) {
    return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

// Every header line of a composed message is one of ours or a continuation:
// nothing a receiver list or subject holds may start a header of its own.
bool HeadersAreOurs(const std::string& message) {
    static constexpr std::string_view kNames[] = {
        "Date: ",     "From: ",         "To: ",
        "Subject: ",  "Message-ID: ",   "MIME-Version: ",
        "X-Mailer: ", "Content-Type: ", "Content-Transfer-Encoding: "};
    size_t start = 0;
    for (;;) {
        const size_t end = message.find("\r\n", start);
        if (end == std::string::npos)
            return false;
        const std::string_view line(message.data() + start, end - start);
        if (line.empty())
            return true;
        bool known = line.front() == ' ';
        for (const std::string_view name : kNames)
            known = known || line.starts_with(name);
        if (!known)
            return false;
        start = end + 2;
    }
}

}  // namespace

// Parses arbitrary receiver lists: every address is non-empty, trimmed and
// free of control characters (names may keep the spaces quoted in them), and a message composed
// from the input keeps its header structure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t separators = 0;
    for (const char c : text)
        separators += c == ',' || c == ';';
    const auto receivers = vm::ParseMailReceivers(text);
    if (receivers.size() > separators + 1)
        __builtin_trap();
    for (const vm::MailAddress& receiver : receivers) {
        if (receiver.address.empty() || HasControl(receiver.address) || HasControl(receiver.name) ||
            !IsTrimmed(receiver.address))
            __builtin_trap();
    }

    vm::SmtpMessage message;
    message.SetCharset(size % 2 == 0 ? "iso-8859-1" : "iso-2022-jp");
    message.AddReceivers(text);
    message.SetSubject(std::string(text));
    message.SetBody(std::string(text));
    message.SetSender(std::string(text), "sender@example.org");
    if (!HeadersAreOurs(message.Compose()))
        __builtin_trap();
    return 0;
}
