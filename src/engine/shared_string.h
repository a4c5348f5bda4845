#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vm {

// An immutable string that copies share: a copy costs a reference count,
// not an allocation, and the object is one pointer. The file lists of a run
// hold the same paths several times (the backup set and the copy list of a
// first run hold every source path twice); shared, each is stored once.
// Reads as a std::string_view; the text ends with a null character.
class CSharedString {
public:
    CSharedString() = default;
    CSharedString(std::string_view text);  // NOLINT: converts implicitly
    CSharedString(const std::string& text) : CSharedString(std::string_view(text)) {}
    CSharedString(const char* text) : CSharedString(std::string_view(text)) {}
    // The text `head` followed by `tail`.
    static CSharedString Join(std::string_view head, std::string_view tail);
    CSharedString(const CSharedString& other) noexcept : rep_(other.rep_) { Acquire(); }
    CSharedString(CSharedString&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    CSharedString& operator=(const CSharedString& other) noexcept;
    CSharedString& operator=(CSharedString&& other) noexcept;
    ~CSharedString() { Release(); }

    std::string_view View() const {
        return rep_ != nullptr ? std::string_view(rep_->Text(), rep_->size) : std::string_view();
    }
    operator std::string_view() const { return View(); }  // NOLINT: reads as a view
    std::string Str() const { return std::string(View()); }
    const char* c_str() const { return rep_ != nullptr ? rep_->Text() : ""; }
    const char* data() const { return c_str(); }
    std::size_t size() const { return rep_ != nullptr ? rep_->size : 0; }
    bool empty() const { return size() == 0; }
    char operator[](std::size_t i) const { return View()[i]; }
    std::string_view substr(std::size_t pos, std::size_t count = std::string_view::npos) const {
        return View().substr(pos, count);
    }

    friend bool operator==(const CSharedString& a, std::string_view b) { return a.View() == b; }
    friend std::strong_ordering operator<=>(const CSharedString& a, std::string_view b) {
        return a.View() <=> b;
    }
    friend std::ostream& operator<<(std::ostream& out, const CSharedString& text);
    friend std::string operator+(const CSharedString& a, std::string_view b) {
        std::string joined(a.View());
        joined += b;
        return joined;
    }
    friend std::string operator+(std::string a, const CSharedString& b) {
        a += b.View();
        return a;
    }

private:
    // The header of the block; the text follows it: `size` characters and
    // the null character.
    struct Rep {
        std::atomic<std::uint32_t> references;
        std::uint32_t size;
        char* Text() { return reinterpret_cast<char*>(this + 1); }
        const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
    };

    void Acquire() const {
        if (rep_ != nullptr)
            rep_->references.fetch_add(1, std::memory_order_relaxed);
    }
    void Release();

    Rep* rep_ = nullptr;
};

}  // namespace vm
