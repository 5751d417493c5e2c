#pragma once

#include "libs/utilities/Boundary.h"
// The reading rules every reader of a recipe text shares.
//
// A recipe is a text of entries "KEY=value;". A key is found as a plain
// substring (also inside a longer word; the first occurrence wins); an entry is
// disabled when "*" followed by its key occurs anywhere in the text. Texts are
// read up to their first NUL and never past the length they are given with.

#include <cstdint>
#include <cstdio>
#include <string>

class CChromuxParser
{
public:
    // At most this many fields are recorded by one split.
    static constexpr int32_t kMaxFields = 256;

    CChromuxParser() = default;
    virtual ~CChromuxParser();

    // Finds `key` in the text. The value starts right after it when the key ends
    // with "=", else at the key's last character, and runs up to the first ";"
    // or the end of the text. False (value left empty) when the key is absent.
    bool FindValue(const char* text, int32_t length, const char* key, std::string& value) const;

    // Cuts `buffer` in place into fields ended by `separator` or CR (each becomes
    // a NUL) and records their starts in `fields` (kMaxFields entries, cleared
    // first). Leading bytes that are 32 or less as signed bytes (white space,
    // control bytes and every byte of 128 or more) are skipped before the first
    // field; later fields keep theirs. A last piece without a separator or CR is
    // not recorded. Returns the number of fields.
    int32_t Split(char* buffer, char** fields, int32_t length, char separator) const;

    // False when "*" followed by `key` occurs in the text.
    static bool IsActive(const char* text, int32_t length, const char* key);

    // A plain decimal integer: leading white space skipped, an optional sign, the
    // digits up to the first other character; 0 without digits. Saturates at the
    // int32 limits.
    static int32_t ReadDecimal(const char* field);

    // NString::ToInt of a field: a decimal int32 with "," as thousands separator,
    // 0 for anything else.
    static int32_t ToInt(const char* field);
    static int32_t ToInt(const std::string& field);

    // The readable part of a text: up to its first NUL, at most `length` bytes.
    static int32_t TextLength(const char* text, int32_t length);

    // The numbered entries of a section: when `keyword` occurs in the text, for
    // nn = 00 to 15 the entry keyword + nn + "=" is read when it is present and
    // `isActive` (text, length, key) holds. Its value, cut at `maxValue`
    // characters, gets a CR and is split at ","; then fn (nn, fields, count) is
    // called. Stops at the first nonzero status of fn and returns it; 0 when
    // every entry was read; a throw gives its code (-1 when it carries none),
    // its reason logged.
    template <typename IsActiveFn, typename Fn>
    int32_t ForEachEntry(const char* text, int32_t length, const char* keyword, size_t maxValue,
                         IsActiveFn isActive, Fn fn) const
    {
        return tvrk::AtBoundary(keyword, -1,
                                [&] { return ReadEntries(text, length, keyword, maxValue, isActive, fn); });
    }

    // The one unnumbered entry `key` (its "=" included), read as ForEachEntry
    // reads a numbered one: fn (-1, fields, count) when it is present and active.
    template <typename IsActiveFn, typename Fn>
    int32_t ForLoneEntry(const char* text, int32_t length, const char* key, size_t maxValue,
                         IsActiveFn isActive, Fn fn) const
    {
        return tvrk::AtBoundary(key, -1, [&]() -> int32_t {
            std::string value;
            if (!FindValue(text, length, key, value) || !isActive(text, length, key))
                return 0;
            if (value.size() > maxValue)
                value.resize(maxValue);
            value += '\r';
            char* fields[kMaxFields];
            const int32_t count = Split(value.data(), fields, static_cast<int32_t>(value.size()), ',');
            const int32_t status = fn(-1, fields, count);
            if (status != 0)
                LogRefusedEntry(text, length, key, key, count);
            return status;
        });
    }

    // "section S, key K, line L" for the first place `key` stands in the text,
    // the one FindValue reads; the key without its "=", lines counted from 1.
    static std::string PlaceOf(const char* text, int32_t length, const char* section, const char* key);

    // Entry numbers run from 00 to 15.
    static constexpr int32_t kEntries = 16;
    // The longest entry value most sections keep, and the longer one of the
    // light-mask and second-colour entries.
    static constexpr size_t kMaxEntryValue = 254;
    static constexpr size_t kMaxLongEntryValue = 1022;

private:
    // Tells the recipe's author where an entry its reader refused stands: the place of
    // PlaceOf (the section without its "=") and how many fields the entry had.
    static void LogRefusedEntry(const char* text, int32_t length, const char* section, const char* key,
                                int32_t count);

    template <typename IsActiveFn, typename Fn>
    int32_t ReadEntries(const char* text, int32_t length, const char* keyword, size_t maxValue,
                        IsActiveFn isActive, Fn fn) const
    {
        std::string value;
        if (!FindValue(text, length, keyword, value))
            return 0;
        char* fields[kMaxFields];
        for (int32_t nn = 0; nn < kEntries; ++nn) {
            char key[64];
            std::snprintf(key, sizeof key, "%s%02d=", keyword, nn);
            if (!FindValue(text, length, key, value) || !isActive(text, length, key))
                continue;
            if (value.size() > maxValue)
                value.resize(maxValue);
            value += '\r';
            const int32_t count = Split(value.data(), fields, static_cast<int32_t>(value.size()), ',');
            const int32_t status = fn(nn, fields, count);
            if (status != 0) {
                LogRefusedEntry(text, length, keyword, key, count);
                return status;
            }
        }
        return 0;
    }
};
