#include "base/scramble.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/text_convert.h"

namespace vm {

namespace {

// A text keeps at most this many characters (code points).
constexpr size_t kMaxCharacters = 100;
// The short and long blocks carry one length byte and the text's UTF-8
// bytes. Texts of more than 100 bytes (long texts of characters beyond
// ASCII) go into a large block with two length bytes, room for 100
// characters of four bytes each.
constexpr size_t kShortBlock = 31;
constexpr size_t kLongBlock = 101;
constexpr size_t kLargeBlock = 402;
constexpr size_t kLargeLengthBytes = 2;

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
    SplitMix64 random(seed ^ (N * 0x9E3779B97F4A7C15ull));
    BlockTables<N> t;
    for (size_t i = 0; i < t.permutation.size(); ++i)
        t.permutation[i] = static_cast<std::uint16_t>(i);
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
constexpr BlockTables<kLargeBlock> kArchiveLarge = MakeTables<kLargeBlock>(kArchiveSeed);
constexpr BlockTables<kLargeBlock> kMailLarge = MakeTables<kLargeBlock>(kMailSeed);

static_assert(IsPermutation(kArchiveShort) && IsPermutation(kArchiveLong));
static_assert(IsPermutation(kMailShort) && IsPermutation(kMailLong));
static_assert(IsPermutation(kArchiveLarge) && IsPermutation(kMailLarge));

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
    if (blockLength == kLongBlock)
        return mail ? View(kMailLong) : View(kArchiveLong);
    return mail ? View(kMailLarge) : View(kArchiveLarge);
}

size_t LengthBytes(size_t blockLength) {
    return blockLength == kLargeBlock ? kLargeLengthBytes : 1;
}

// The first kMaxCharacters characters of a text, as valid UTF-8.
std::string CutToLimit(std::string_view text) {
    std::string cut;
    size_t pos = 0;
    for (size_t count = 0; count < kMaxCharacters && pos < text.size(); ++count)
        AppendUtf8(cut, DecodeUtf8(text, pos));
    return cut;
}

// The smallest block whose text bytes hold `bytes`. By the character count
// this is the short block below 31 characters and the long one from there:
// for ASCII text, bytes and characters are the same, and a text of other
// characters needs the bigger block anyway once its bytes do not fit.
size_t BlockFor(size_t bytes) {
    if (bytes < kShortBlock)
        return kShortBlock;
    return bytes <= kLongBlock - 1 ? kLongBlock : kLargeBlock;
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

std::string ScrambleText(std::string_view input, ScrambleTableSet tables) {
    const std::string text = CutToLimit(input);
    if (text.empty())
        return {};
    const TableView t = Select(tables, BlockFor(text.size()));
    const size_t n = t.n;
    const size_t lengthBytes = LengthBytes(n);

    std::array<std::uint8_t, kLargeBlock> plain{};
    for (size_t k = 0; k < lengthBytes; ++k) {
        const auto lengthByte = static_cast<std::uint8_t>(text.size() >> (8 * k));
        plain[k] = static_cast<std::uint8_t>(lengthByte ^ t.key1[k] ^ t.key2[k]);
    }
    for (size_t k = lengthBytes; k < n; ++k) {
        const auto byte = static_cast<std::uint8_t>(text[(k - lengthBytes) % text.size()]);
        plain[k] = static_cast<std::uint8_t>(byte ^ t.key1[k] ^ t.key2[k]);
    }

    std::array<std::uint8_t, kLargeBlock> out{};
    for (size_t k = 0; k < 8; ++k) {
        for (size_t j = 0; j < n; ++j) {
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
        const auto byte = static_cast<std::uint8_t>(out[l] ^ t.mask[l]);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

std::string UnscrambleText(std::string_view text, ScrambleTableSet tables) {
    if (text.size() != 2 * kShortBlock && text.size() != 2 * kLongBlock &&
        text.size() != 2 * kLargeBlock)
        return {};
    const TableView t = Select(tables, text.size() / 2);
    const size_t n = t.n;
    const size_t lengthBytes = LengthBytes(n);

    std::array<std::uint8_t, kLargeBlock> out{};
    for (size_t l = 0; l < n; ++l) {
        const int high = HexValue(text[2 * l]);
        const int low = HexValue(text[2 * l + 1]);
        if (high < 0 || low < 0)
            return {};
        out[l] = static_cast<std::uint8_t>((high << 4 | low) ^ t.mask[l]);
    }

    std::array<std::uint8_t, kLargeBlock> plain{};
    for (size_t k = 0; k < 8; ++k) {
        for (size_t j = 0; j < n; ++j) {
            const std::uint16_t bit = t.permutation[k * n + j];
            if ((out[bit / 8] >> (bit % 8)) & 1)
                plain[j] = static_cast<std::uint8_t>(plain[j] | (1u << k));
        }
    }

    size_t length = 0;
    for (size_t k = 0; k < lengthBytes; ++k)
        length |= static_cast<size_t>(plain[k] ^ t.key1[k] ^ t.key2[k]) << (8 * k);
    if (length == 0 || length > n - lengthBytes)
        return {};
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        const size_t k = lengthBytes + i;
        bytes[i] = static_cast<char>(plain[k] ^ t.key1[k] ^ t.key2[k]);
    }
    return SanitizeUtf8(bytes);
}

}  // namespace vm
