#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_id.h"

namespace vm {

// The compression page's combo boxes and what they stand for in the job.

// The level combo lists the levels 0, 1, 3, 5, 7 and 9 (texts 5100-5105).
inline constexpr int kCompressionLevelCount = 6;
std::int32_t CompressionLevelFromIndex(int index);
// The item showing a level; a level between two items shows the lower one,
// and levels outside 0 to 9 the nearest end.
int CompressionLevelIndex(std::int32_t level);
// The text numbers of the level combo's items, in order.
std::vector<TextId> CompressionLevelTexts();

// The directory-level combo lists "1" to "10".
inline constexpr int kGranularityCount = 10;
int GranularityIndex(std::int32_t granularity);
std::int32_t GranularityFromIndex(int index);

// The format combo: "Zip" then "7z"; every stored value but 7z means Zip.
int FormatIndex(std::int32_t format);

// The text numbers of the encryption-method combo for a format: Zip offers
// ZipCrypto and AES-256, 7z only AES-256.
std::vector<TextId> EncryptionMethodTexts(std::int32_t format);
// The method item shown for a job: the stored method for Zip, the only item
// for 7z.
int EncryptionMethodIndex(std::int32_t format, std::int32_t method);
// The method stored for the selected item: the index for Zip, AES-256 for 7z.
std::int32_t EncryptionMethodFromIndex(std::int32_t format, int index);

// The archive file name stored for the default-name box: an empty entry
// means the default name (text 800).
std::string ArchiveFilenameFromText(const std::string& text);

// Which controls of the compression page the user may change.
struct ZipPageEnabling {
    bool general = false;         // every control not named below
    bool granularity = false;     // the directory-level combo
    bool solid = false;           // "Create solid archives"
    bool encryption = false;      // method combo and password
    bool encryptHeaders = false;  // "Encrypt file names"

    bool operator==(const ZipPageEnabling&) const = default;
};

ZipPageEnabling ZipPageEnablingFor(bool compression, bool granularityEnable, std::int32_t format,
                                   bool encrypt);

}  // namespace vm
