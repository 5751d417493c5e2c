/*
 * Gives tests a temporary folder of their own and two ways to fill it: whole record files written
 * through TSerializer, and raw bytes put to disk directly. Write opens, fills and closes a
 * serializer within one call, so the returned path names a file that is no longer held open.
 * FileBytes and Put let a test read such a file, change bytes and store it again. RecordData
 * builds the data of a single record through chained calls and converts to the byte vector that a
 * Record takes.
 */
#pragma once
// Record files written by the tests through TSerializer's own writer, in a
// fresh folder per test.
#include "libs/geometric/TSerializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class RecordFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("tvrk-records-" + std::to_string(::getpid()) + "-" + info->name());
        // The process id keeps parallel runs apart, but ids are reused, so a folder left by a run
        // that never reached TearDown is cleared first.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    // One record: identifier, level and data bytes.
    struct Record
    {
        uint32_t id;
        int16_t level;
        std::vector<uint8_t> data;
    };

    // A record file of the given header and records; its path.
    std::string Write(const std::string& name, int16_t type, const std::vector<Record>& records,
                      int16_t value2 = 0)
    {
        const std::string path = PathOf(name);
        {
            // The inner scope closes this stream, so an empty file is in place before
            // OpenRecordFile gets the path.
            std::ofstream create(path, std::ios::binary | std::ios::trunc);
        }
        TSerializer* serializer = OpenRecordFile(path, true);
        EXPECT_NE(serializer, nullptr);
        // EXPECT_NE only records the failure and carries on, so this return keeps the null pointer
        // from being used below.
        if (serializer == nullptr)
            return path;
        EXPECT_EQ(serializer->WriteHeader(type, 1, value2, 3), 0);
        for (const Record& r : records) {
            // The level is not an argument of WriteRecord, so it has to be set before each record.
            serializer->SetLevel(r.level);
            EXPECT_EQ(serializer->WriteRecord(r.data.data(), static_cast<uint32_t>(r.data.size()), r.id), 0);
        }
        CloseRecordFile(serializer);
        return path;
    }

    static std::vector<uint8_t> FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_dir;
};

// Little-endian record data built field by field.
class RecordData
{
public:
    RecordData& I32(int32_t v)
    {
        // Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01. The unsigned cast
        // keeps the shifts of negative values free of sign bits.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    RecordData& F64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<uint8_t>((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    RecordData& Zeros(size_t n)
    {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    // A length-prefixed name in a 256-byte field.
    RecordData& Name(const std::string& text)
    {
        // The text may have at most 255 characters, since the length is one byte and the padding
        // count is 255 less the size. "abc" gives the byte 3, three characters and 252 zeros: 256
        // bytes in all.
        m_bytes.push_back(static_cast<uint8_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.insert(m_bytes.end(), 255 - text.size(), 0);
        return *this;
    }
    std::vector<uint8_t> Take() const { return m_bytes; }
    operator std::vector<uint8_t>() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
