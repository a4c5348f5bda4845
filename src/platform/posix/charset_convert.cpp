#include "platform/charset_convert.h"

#include <iconv.h>

#include <cerrno>

#include "platform/text_convert.h"

namespace vm {

namespace {

// Names the mail world uses that iconv knows under another name.
std::string IconvName(std::string_view charset) {
    const std::string lower = ToLowerText(charset);
    if (lower == "ks_c_5601" || lower == "ks_c_5601-1987")
        return "CP949";
    return lower;
}

class IconvHandle {
public:
    explicit IconvHandle(const std::string& to) : handle_(iconv_open(to.c_str(), "UTF-8")) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(handle_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

}  // namespace

std::optional<std::string> ConvertUtf8ToCharset(std::string_view utf8, std::string_view charset) {
    IconvHandle converter(IconvName(charset));
    if (!converter.valid())
        return std::nullopt;

    std::string result;
    std::string input(utf8);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[4096];
    // The last round (null input) writes the shift back to the initial state.
    for (bool flushing = false;;) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = flushing ? iconv(converter.get(), nullptr, nullptr, &out, &outLeft)
                                   : iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        result.append(buffer, static_cast<size_t>(out - buffer));
        if (rc == static_cast<size_t>(-1)) {
            if (error != E2BIG)
                return std::nullopt;  // a character the charset lacks
            continue;
        }
        // glibc counts characters it could only approximate; they would
        // change the text, so treat them as missing.
        if (rc > 0)
            return std::nullopt;
        if (flushing)
            return result;
        flushing = true;
    }
}

}  // namespace vm
