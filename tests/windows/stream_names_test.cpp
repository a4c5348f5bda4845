// The stream names the Windows layer builds and the answers of the stream
// query it reads. Wine keeps no named streams, so the query's answers are
// built here the way NTFS gives them.

#include "platform/win32/stream_names.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/error_codes.h"

namespace vm {
namespace {

// An answer of the stream query: FILE_STREAM_INFO records, each starting
// on an 8-byte boundary and naming the next by its offset.
class StreamAnswer {
public:
    StreamAnswer& Add(const std::wstring& name, LONGLONG size) {
        constexpr std::size_t kHeader = offsetof(FILE_STREAM_INFO, StreamName);
        if (last_ != kNone) {
            const DWORD next = static_cast<DWORD>(bytes_.size() - last_);
            std::memcpy(bytes_.data() + last_ + offsetof(FILE_STREAM_INFO, NextEntryOffset), &next,
                        sizeof(next));
        }
        last_ = bytes_.size();
        FILE_STREAM_INFO header{};
        header.StreamNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        header.StreamSize.QuadPart = size;
        header.StreamAllocationSize.QuadPart = size;
        bytes_.resize(last_ + kHeader + name.size() * sizeof(wchar_t));
        std::memcpy(bytes_.data() + last_, &header, kHeader);
        std::memcpy(bytes_.data() + last_ + kHeader, name.data(), name.size() * sizeof(wchar_t));
        bytes_.resize((bytes_.size() + 7) / 8 * 8);
        return *this;
    }
    std::vector<unsigned char>& Bytes() { return bytes_; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<unsigned char> bytes_;
    std::size_t last_ = kNone;
};

std::vector<std::string> Names(const std::vector<StreamInfo>& streams) {
    std::vector<std::string> names;
    for (const StreamInfo& stream : streams)
        names.push_back(stream.name + "=" + std::to_string(stream.size));
    return names;
}

TEST(StreamNames, TheQuerysAnswerGivesTheNamedDataStreams) {
    StreamAnswer answer;
    answer.Add(L"::$DATA", 9)
        .Add(L":comment:$DATA", 8)
        .Add(L":Grüße ünïcode:$DATA", 0)
        .Add(L":Zone.Identifier:$DATA", 26);
    const std::vector<StreamInfo> streams =
        NamedStreamsOf(answer.Bytes().data(), answer.Bytes().size());
    EXPECT_EQ(Names(streams),
              (std::vector<std::string>{":comment=8", ":Grüße ünïcode=0", ":Zone.Identifier=26"}));
}

TEST(StreamNames, AnAnswerCutShortEndsTheList) {
    StreamAnswer answer;
    answer.Add(L":first:$DATA", 1).Add(L":second:$DATA", 2);
    std::vector<unsigned char>& bytes = answer.Bytes();
    // The second record's name reaches past the end of what was answered.
    EXPECT_EQ(Names(NamedStreamsOf(bytes.data(), bytes.size() - 10)),
              (std::vector<std::string>{":first=1"}));
    // Not even one whole record.
    EXPECT_TRUE(NamedStreamsOf(bytes.data(), 12).empty());
    EXPECT_TRUE(NamedStreamsOf(bytes.data(), 0).empty());
}

TEST(StreamNames, OnlyANamedDataStreamOfTheFileItselfCanBeNamed) {
    struct Case {
        std::string name;
        int error;
        std::wstring suffix;
    };
    const Case cases[] = {
        {":comment", 0, L":comment"},
        {"comment", 0, L":comment"},
        {":Grüße", 0, L":Grüße"},
        {"", err::kInvalidArgument, L""},
        {":", err::kInvalidArgument, L""},
        // Another stream type: ":x:$INDEX_ALLOCATION" would name a folder.
        {":x:$INDEX_ALLOCATION", err::kInvalidArgument, L""},
        {":x:$DATA", err::kInvalidArgument, L""},
        {"::$DATA", err::kInvalidArgument, L""},
        // A separator would leave the file.
        {":..\\..\\other", err::kInvalidArgument, L""},
        {":a/b", err::kInvalidArgument, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring suffix;
        EXPECT_EQ(StreamSuffix(c.name, suffix), c.error);
        if (c.error == 0) {
            EXPECT_EQ(suffix, c.suffix);
        }
    }
}

}  // namespace
}  // namespace vm
