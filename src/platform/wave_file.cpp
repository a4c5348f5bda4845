/*
 * Reads a RIFF wave file's playing time. It checks the 12-byte RIFF/WAVE header, then walks the
 * chunks one 8-byte header at a time, takes the byte rate from the fmt chunk and divides the size
 * of the data chunk by it. The walk keeps its own offset and seeks to it, so the unread rest of
 * each chunk is skipped.
 */
#include "platform/wave_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vm {

namespace {

std::uint32_t ReadLe32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool ReadBytes(std::ifstream& file, unsigned char* buffer, std::streamsize count) {
    return static_cast<bool>(file.read(reinterpret_cast<char*>(buffer), count));
}

}  // namespace

std::optional<std::chrono::milliseconds> WaveDuration(const std::string& path) {
    // The path is UTF-8, also where the system's file names are not.
    std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                       std::ios::binary);
    if (!file)
        return std::nullopt;
    // The file's real size limits a data chunk that claims more than is there.
    file.seekg(0, std::ios::end);
    const std::streamoff fileSize = file.tellg();
    file.seekg(0, std::ios::beg);

    std::array<unsigned char, 12> header{};
    if (!ReadBytes(file, header.data(), header.size()) ||
        std::memcmp(header.data(), "RIFF", 4) != 0 ||
        std::memcmp(header.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;

    std::uint32_t byteRate = 0;
    // The offset just past what the walk has taken in so far; it starts after the header.
    std::streamoff position = static_cast<std::streamoff>(header.size());
    for (;;) {
        std::array<unsigned char, 8> chunk{};
        if (!ReadBytes(file, chunk.data(), chunk.size()))
            return std::nullopt;
        position += static_cast<std::streamoff>(chunk.size());
        const std::uint32_t size = ReadLe32(chunk.data() + 4);
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 12> format{};
            // The byte rate is the fourth field of the format (after format tag, channels and
            // sample rate), at offset 8; a shorter fmt chunk cannot hold it.
            if (size < format.size() || !ReadBytes(file, format.data(), format.size()))
                return std::nullopt;
            byteRate = ReadLe32(format.data() + 8);
            if (byteRate == 0)
                return std::nullopt;
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            // A data chunk before any fmt chunk has no rate to divide by.
            if (byteRate == 0)
                return std::nullopt;
            const std::uint64_t present =
                fileSize > position ? static_cast<std::uint64_t>(fileSize - position) : 0;
            const std::uint64_t bytes = std::min<std::uint64_t>(size, present);
            // At 176400 bytes a second, 1764000 bytes give 10000 ms; the division rounds down.
            return std::chrono::milliseconds(bytes * 1000 / byteRate);
        }
        // Chunks are padded to an even length.
        position += static_cast<std::streamoff>(size) + (size & 1);
        // Reaching the end without a data chunk ends the walk with nothing.
        if (position >= fileSize || !file.seekg(position))
            return std::nullopt;
    }
}

}  // namespace vm
