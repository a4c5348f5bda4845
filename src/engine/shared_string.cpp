/*
 * Stores a text in one heap block, a header followed by the characters and a null, that copies
 * share through an atomic reference count. Join builds each block, copies add a reference, and
 * Release frees the block when the last holder lets go.
 */
#include "engine/shared_string.h"

#include <cstring>
#include <new>
#include <ostream>
#include <utility>

namespace vm {

CSharedString::CSharedString(std::string_view text) : CSharedString(Join(text, {})) {}

CSharedString CSharedString::Join(std::string_view head, std::string_view tail) {
    CSharedString joined;
    const std::size_t size = head.size() + tail.size();
    // Empty text gets no block: rep_ stays null, and View and c_str then give an empty text.
    if (size == 0)
        return joined;
    // One allocation holds the header, the text and its null; joining "ab" and "c" asks for
    // sizeof(Rep) + 4 bytes.
    void* memory = ::operator new(sizeof(Rep) + size + 1);
    joined.rep_ = ::new (memory) Rep{{1}, static_cast<std::uint32_t>(size)};
    char* text = joined.rep_->Text();
    // An empty view may have no data at all, which memcpy must not get.
    if (!head.empty())
        std::memcpy(text, head.data(), head.size());
    if (!tail.empty())
        std::memcpy(text + head.size(), tail.data(), tail.size());
    text[size] = '\0';
    return joined;
}

CSharedString& CSharedString::operator=(const CSharedString& other) noexcept {
    Rep* rep = other.rep_;  // `other` may be this very string
    // Acquiring before releasing keeps self-assignment from freeing the block it still points to.
    other.Acquire();
    Release();
    rep_ = rep;
    return *this;
}

CSharedString& CSharedString::operator=(CSharedString&& other) noexcept {
    if (this != &other) {
        Release();
        rep_ = std::exchange(other.rep_, nullptr);
    }
    return *this;
}

std::ostream& operator<<(std::ostream& out, const CSharedString& text) {
    return out << text.View();
}

void CSharedString::Release() {
    Rep* rep = std::exchange(rep_, nullptr);
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder;
    // acq_rel makes the other holders' releases happen before the block is freed.
    if (rep != nullptr && rep->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        rep->~Rep();
        ::operator delete(rep);
    }
}

}  // namespace vm
