/*
 * Maps the compression page's combo indices to the stored job values and back, and decides which
 * controls are enabled. Each FromIndex function pairs with an Index function, so a value a combo
 * lists maps back to its item. The encryption functions also take the format, because 7z offers a
 * single method.
 */
#include "presentation/job_settings/zip_page_rules.h"

#include <algorithm>

#include "base/string_table.h"
#include "job/backup_job.h"

namespace vm {

namespace {

bool Is7z(std::int32_t format) {
    return format == CBackupJob::kFormat7z;
}

}  // namespace

std::int32_t CompressionLevelFromIndex(int index) {
    // Indices 0 and 1 map to themselves, the others to 2*index-1. Index 3 gives level 5, and index
    // 5 gives 9.
    return index <= 1 ? index : 2 * index - 1;
}

int CompressionLevelIndex(std::int32_t level) {
    // Integer division makes this the inverse. Level 5 gives 3, level 4 gives (4+1)/2 = 2 (level
    // 3), and level 12 gives 6, which is clamped to 5. Negative levels clamp to 0.
    const int index = level <= 1 ? level : (level + 1) / 2;
    return std::clamp(index, 0, kCompressionLevelCount - 1);
}

std::vector<TextId> CompressionLevelTexts() {
    return {TextId::kLevelNone,   TextId::kLevelVeryFast, TextId::kLevelFast,
            TextId::kLevelNormal, TextId::kLevelHigh,     TextId::kLevelUltra};
}

int GranularityIndex(std::int32_t granularity) {
    // Granularity 1 is index 0. Values below 1 or above 10 clamp to the ends.
    return std::clamp(granularity - 1, 0, kGranularityCount - 1);
}

std::int32_t GranularityFromIndex(int index) {
    return index + 1;
}

int FormatIndex(std::int32_t format) {
    return Is7z(format) ? 1 : 0;
}

std::vector<TextId> EncryptionMethodTexts(std::int32_t format) {
    if (Is7z(format))
        return {TextId::kAes256};
    return {TextId::kZipCrypto, TextId::kAes256};
}

int EncryptionMethodIndex(std::int32_t format, std::int32_t method) {
    // 7z lists only AES-256, so its item is always index 0 whatever method is stored.
    if (Is7z(format))
        return 0;
    return method == CBackupJob::kAes256 ? 1 : 0;
}

std::int32_t EncryptionMethodFromIndex(std::int32_t format, int index) {
    if (Is7z(format))
        return CBackupJob::kAes256;
    return index == 1 ? CBackupJob::kAes256 : CBackupJob::kZipCrypto;
}

std::string ArchiveFilenameFromText(const std::string& text) {
    // An empty box stores the default name's text, never an empty string.
    return text.empty() ? std::string(LoadText(TextId::kDefaultArchiveFilename)) : text;
}

ZipPageEnabling ZipPageEnablingFor(bool compression, bool granularityEnable, std::int32_t format,
                                   bool encrypt) {
    // With compression off every flag is false. Header encryption needs both encryption and 7z.
    if (!compression)
        return {};
    return {true, granularityEnable, Is7z(format), encrypt, encrypt && Is7z(format)};
}

}  // namespace vm
