#include "presentation/job_settings/zip_page_rules.h"

#include <algorithm>

#include "job/backup_job.h"
#include "base/string_table.h"

namespace vm {

namespace {

constexpr int kTextFirstLevel = 5100;
constexpr int kTextZipCrypto = 5000;
constexpr int kTextAes256 = 5001;
constexpr int kTextDefaultFilename = 800;

bool Is7z(std::int32_t format) {
    return format == CBackupJob::kFormat7z;
}

}  // namespace

std::int32_t CompressionLevelFromIndex(int index) {
    return index <= 1 ? index : 2 * index - 1;
}

int CompressionLevelIndex(std::int32_t level) {
    const int index = level <= 1 ? level : (level + 1) / 2;
    return std::clamp(index, 0, kCompressionLevelCount - 1);
}

std::vector<int> CompressionLevelTexts() {
    std::vector<int> texts;
    for (int i = 0; i < kCompressionLevelCount; ++i)
        texts.push_back(kTextFirstLevel + i);
    return texts;
}

int GranularityIndex(std::int32_t granularity) {
    return std::clamp(granularity - 1, 0, kGranularityCount - 1);
}

std::int32_t GranularityFromIndex(int index) {
    return index + 1;
}

int FormatIndex(std::int32_t format) {
    return Is7z(format) ? 1 : 0;
}

std::vector<int> EncryptionMethodTexts(std::int32_t format) {
    if (Is7z(format))
        return {kTextAes256};
    return {kTextZipCrypto, kTextAes256};
}

int EncryptionMethodIndex(std::int32_t format, std::int32_t method) {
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
    return text.empty() ? std::string(LoadText(kTextDefaultFilename)) : text;
}

ZipPageEnabling ZipPageEnablingFor(bool compression, bool granularityEnable, std::int32_t format,
                                   bool encrypt) {
    if (!compression)
        return {};
    return {true, granularityEnable, Is7z(format), encrypt, encrypt && Is7z(format)};
}

}  // namespace vm
