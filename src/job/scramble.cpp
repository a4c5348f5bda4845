/*
 * Turns a password's UTF-8 bytes into a fixed-length hex string and back, using one of two table
 * sets built at compile time from fixed seeds. ScrambleText cuts the text to at most 100 bytes,
 * picks a 31- or 101-byte block by length, writes a length byte and then the text repeated to fill
 * the block, XORs each byte with two key bytes, scatters every bit through a permutation, XORs a
 * mask and hex-encodes. UnscrambleText undoes these steps in reverse order with the same set and
 * block size.
 */
#include "job/scramble.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/text_convert.h"

namespace vm {

namespace {

// A block carries one length byte and at most this many text bytes.
constexpr size_t kMaxTextBytes = 100;
// With the length byte, 31 bytes hold up to 30 text bytes and 101 hold the full 100.
constexpr size_t kShortBlock = 31;
constexpr size_t kLongBlock = 101;

// The tables are derived from fixed seeds by SplitMix64 and a Fisher-Yates
// shuffle, both fully given here. Passwords stored with them must read back
// in every later version: never change a seed or the derivation.
class SplitMix64 {
public:
    constexpr explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    constexpr std::uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    constexpr std::uint8_t NextByte() { return static_cast<std::uint8_t>(Next() >> 56); }

private:
    std::uint64_t state_;
};

template <size_t N>
struct BlockTables {
    std::array<std::uint16_t, 8 * N> permutation{};  // bit index of plain bit k*N+j in output
    std::array<std::uint8_t, N> mask{};
    std::array<std::uint8_t, N> key1{};
    std::array<std::uint8_t, N> key2{};
};

template <size_t N>
constexpr BlockTables<N> MakeTables(std::uint64_t seed) {
    // Mixing N into the seed gives the short and long blocks of one set different tables.
    SplitMix64 random(seed ^ (N * 0x9E3779B97F4A7C15ull));
    BlockTables<N> t;
    for (size_t i = 0; i < t.permutation.size(); ++i)
        t.permutation[i] = static_cast<std::uint16_t>(i);
    // Fisher-Yates from the top. The draw order (permutation, then mask, key1, key2) fixes every
    // table, so reordering these loops makes stored passwords unreadable just as a new seed would.
    for (size_t i = t.permutation.size() - 1; i > 0; --i) {
        const auto j = static_cast<size_t>(random.Next() % (i + 1));
        const std::uint16_t swap = t.permutation[i];
        t.permutation[i] = t.permutation[j];
        t.permutation[j] = swap;
    }
    for (auto& b : t.mask)
        b = random.NextByte();
    for (auto& b : t.key1)
        b = random.NextByte();
    for (auto& b : t.key2)
        b = random.NextByte();
    return t;
}

template <size_t N>
constexpr bool IsPermutation(const BlockTables<N>& t) {
    std::array<bool, 8 * N> seen{};
    for (std::uint16_t bit : t.permutation) {
        if (bit >= seen.size() || seen[bit])
            return false;
        seen[bit] = true;
    }
    return true;
}

constexpr std::uint64_t kArchiveSeed = 0x5661756C74417263ull;  // "VaultArc"
constexpr std::uint64_t kMailSeed = 0x5661756C744D6169ull;     // "VaultMai"

constexpr BlockTables<kShortBlock> kArchiveShort = MakeTables<kShortBlock>(kArchiveSeed);
constexpr BlockTables<kLongBlock> kArchiveLong = MakeTables<kLongBlock>(kArchiveSeed);
constexpr BlockTables<kShortBlock> kMailShort = MakeTables<kShortBlock>(kMailSeed);
constexpr BlockTables<kLongBlock> kMailLong = MakeTables<kLongBlock>(kMailSeed);

// UnscrambleText can only invert a bijection; these checks run at compile time.
static_assert(IsPermutation(kArchiveShort) && IsPermutation(kArchiveLong));
static_assert(IsPermutation(kMailShort) && IsPermutation(kMailLong));

// The tables of one block length, whatever that length is.
struct TableView {
    size_t n;
    std::span<const std::uint16_t> permutation;
    std::span<const std::uint8_t> mask, key1, key2;
};

template <size_t N>
TableView View(const BlockTables<N>& t) {
    return {N, t.permutation, t.mask, t.key1, t.key2};
}

TableView Select(ScrambleTableSet set, size_t blockLength) {
    const bool mail = set == ScrambleTableSet::kMail;
    if (blockLength == kShortBlock)
        return mail ? View(kMailShort) : View(kArchiveShort);
    return mail ? View(kMailLong) : View(kArchiveLong);
}

// At most kMaxTextBytes, cut before a character rather than inside one.
std::string_view CutToBlock(std::string_view text) {
    if (text.size() <= kMaxTextBytes)
        return text;
    size_t end = kMaxTextBytes;
    // (byte & 0xC0) == 0x80 marks a UTF-8 continuation byte, so backing up over them cuts before
    // the lead byte of a character that straddles the limit. E.g. a two-byte character at indices
    // 99 and 100: text[100] is a continuation, end becomes 99, and 99 bytes are kept.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string ScrambleText(std::string_view text, ScrambleTableSet tables) {
    text = CutToBlock(text);
    if (text.empty())
        return {};
    // 30 bytes still fit a short block (30 < 31); 31 to 100 bytes take a long one.
    const TableView t = Select(tables, text.size() < kShortBlock ? kShortBlock : kLongBlock);
    const size_t n = t.n;

    std::array<std::uint8_t, kLongBlock> plain{};
    // The length, at most 100, fits the byte; UnscrambleText reads it back to know where the text
    // stops.
    plain[0] = static_cast<std::uint8_t>(text.size() ^ t.key1[0] ^ t.key2[0]);
    for (size_t k = 1; k < n; ++k) {
        // The text repeats to fill the block: "abc" in a short block gives a, b, c, a, b, c …
        // through plain[30].
        const auto byte = static_cast<std::uint8_t>(text[(k - 1) % text.size()]);
        plain[k] = static_cast<std::uint8_t>(byte ^ t.key1[k] ^ t.key2[k]);
    }

    std::array<std::uint8_t, kLongBlock> out{};
    for (size_t k = 0; k < 8; ++k) {
        for (size_t j = 0; j < n; ++j) {
            // Bit k of plain byte j moves to output bit permutation[k*n+j], i.e. byte bit/8,
            // position bit%8; out starts zeroed and the permutation is a bijection, so OR
            // suffices.
            if ((plain[j] >> k) & 1) {
                const std::uint16_t bit = t.permutation[k * n + j];
                out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (1u << (bit % 8)));
            }
        }
    }

    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * n);
    for (size_t l = 0; l < n; ++l) {
        // n bytes give 2n digits, high nibble first: 62 for a short block, 202 for a long one.
        const auto byte = static_cast<std::uint8_t>(out[l] ^ t.mask[l]);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

std::string UnscrambleText(std::string_view text, ScrambleTableSet tables) {
    // Any other length, including "", is rejected before any table is touched.
    if (text.size() != 2 * kShortBlock && text.size() != 2 * kLongBlock)
        return {};
    const TableView t = Select(tables, text.size() / 2);
    const size_t n = t.n;

    std::array<std::uint8_t, kLongBlock> out{};
    for (size_t l = 0; l < n; ++l) {
        const int high = HexValue(text[2 * l]);
        const int low = HexValue(text[2 * l + 1]);
        // HexValue accepts both cases, so lower-case digits decode too; any other character gives
        // "".
        if (high < 0 || low < 0)
            return {};
        out[l] = static_cast<std::uint8_t>((high << 4 | low) ^ t.mask[l]);
    }

    std::array<std::uint8_t, kLongBlock> plain{};
    for (size_t k = 0; k < 8; ++k) {
        for (size_t j = 0; j < n; ++j) {
            // Reverses the scatter: output bit permutation[k*n+j] goes back to bit k of plain byte
            // j.
            const std::uint16_t bit = t.permutation[k * n + j];
            if ((out[bit / 8] >> (bit % 8)) & 1)
                plain[j] = static_cast<std::uint8_t>(plain[j] | (1u << k));
        }
    }

    const size_t length = plain[0] ^ t.key1[0] ^ t.key2[0];
    // Valid lengths are 1 to 30 for a short block and 1 to 100 for a long one; digits from the
    // other table set may decode to something else and then give "".
    if (length == 0 || length > n - 1)
        return {};
    std::string bytes(length, '\0');
    for (size_t i = 1; i <= length; ++i)
        bytes[i - 1] = static_cast<char>(plain[i] ^ t.key1[i] ^ t.key2[i]);
    return SanitizeUtf8(bytes);
}

}  // namespace vm
