#pragma once
// An ordered dictionary: parallel lists of keys and values in insertion order,
// keys looked up without regard to (ASCII) case, each key once. The values are
// TInfoEle (information records) or NString (processing options); equality
// ignores the order and compares the values exactly.
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NStringTokenizer.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

template <typename Value> class NDictionary : public NBaseObject
{
public:
    NDictionary() = default;
    NDictionary(const NDictionary& other) = default;
    NDictionary& operator=(const NDictionary& other)
    {
        Assign(other);
        return *this;
    }
    ~NDictionary() override = default;

    virtual void Assign(const NDictionary& other)
    {
        if (&other == this)
            return;
        m_keys = other.m_keys;
        m_values = other.m_values;
    }
    virtual bool IsEqual(const NDictionary& other) const
    {
        if (m_keys.size() != other.m_keys.size() || m_values.size() != other.m_values.size())
            return false;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            const long at = other.Find(m_keys[i]);
            if (at < 0 || !(m_values[i] == other.m_values[static_cast<size_t>(at)]))
                return false;
        }
        return true;
    }
    virtual bool IsNotEqual(const NDictionary& other) const { return !IsEqual(other); }

    // Replaces the value of a key equal without regard to case (its stored text
    // stays), else appends the key and the value. False only on an exception.
    bool Set(const NString& key, const Value& value)
    {
        try {
            const long at = Find(key);
            if (at >= 0) {
                m_values[static_cast<size_t>(at)] = value;
            } else {
                m_keys.push_back(key);
                m_values.push_back(value);
            }
            return true;
        } catch (...) {
            tvrk::TellCurrentFailure(__func__);
            return false;
        }
    }
    // The same as Set: a key equal without regard to case takes the new value, any
    // other pair is appended. False when memory ran out.
    bool Add(const NString& key, const Value& value) { return Set(key, value); }

    // Adds the pairs of a key:value text such as a flat JSON object: every '{', '}' and
    // '"' is removed, the rest split at ',' and each part at ':'; a part of exactly two
    // pieces adds (key, value), any other part is ignored. Nothing is trimmed, so blanks
    // stay part of keys and values. False when memory ran out.
    bool ParseText(const NString& text) requires std::is_same_v<Value, NString>
    {
        try {
            std::string flat;
            const std::string utf8 = text.GetUtf8();
            flat.reserve(utf8.size());
            for (const char c : utf8)
                if (c != '{' && c != '}' && c != '"')
                    flat += c;
            const NStringTokenizer parts(NString(flat, NString::kEncodingUTF8), NString(","), 0);
            for (size_t i = 0; i < parts.count(); ++i) {
                const NStringTokenizer pair(NString(parts[i], NString::kEncodingUTF8), NString(":"), 0);
                if (pair.count() == 2 &&
                    !Add(NString(pair[0], NString::kEncodingUTF8), NString(pair[1], NString::kEncodingUTF8)))
                    return false;
            }
            return true;
        } catch (...) {
            tvrk::TellCurrentFailure(__func__);
            return false;
        }
    }

    bool Get(const NString& key, Value& value) const
    {
        const long at = Find(key);
        if (at < 0)
            return false;
        value = m_values[static_cast<size_t>(at)];
        return true;
    }
    bool GetAt(size_t index, NString& key, Value& value) const
    {
        if (index >= m_keys.size())
            return false;
        key = m_keys[index];
        value = m_values[index];
        return true;
    }
    size_t GetCount() const { return m_keys.size(); }
    void Clear()
    {
        m_keys.clear();
        m_values.clear();
    }

private:
    long Find(const NString& key) const
    {
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i].CompareNoCase(key) == 0)
                return static_cast<long>(i);
        return -1;
    }

    std::vector<NString> m_keys;
    std::vector<Value> m_values;
};
