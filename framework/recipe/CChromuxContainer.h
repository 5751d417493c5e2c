#pragma once
// Base of the recipe sections that keep their entries in a list, in order of
// creation. The container owns its items and links to the recipe's variables.

#include "framework/recipe/CChromuxItem.h"

#include <cstdint>
#include <memory>
#include <vector>

class CChromuxVarContainer;

class CChromuxContainer
{
public:
    using ItemList = std::vector<std::unique_ptr<CChromuxItem>>;

    CChromuxContainer();
    virtual ~CChromuxContainer();
    CChromuxContainer(const CChromuxContainer&) = delete;
    CChromuxContainer& operator=(const CChromuxContainer&) = delete;

    // A four-character code of the class.
    virtual uint32_t GetType() const;
    // Reads the section's entries out of a recipe text; 0 or the first failure.
    // The base reads nothing.
    virtual int32_t Parse(const char* text, int32_t length);
    // Drops the variables link and empties the section.
    virtual void Init();
    virtual void Clear();
    virtual void Add(std::unique_ptr<CChromuxItem> item);
    virtual int32_t Reserved7();
    virtual void Reserved8();
    virtual bool Reserved9();
    // The item at a 0-based position; null outside 0 to count - 1.
    virtual CChromuxItem* GetAt(int32_t position) const;
    virtual int32_t GetCount() const;
    virtual const ItemList& GetList() const;
    // False when "*" followed by `key` occurs in the text.
    virtual bool IsActive(const char* text, int32_t length, const char* key) const;
    virtual void SetVariables(CChromuxVarContainer* variables);
    virtual CChromuxVarContainer* GetVariables() const;
    virtual bool IsEmpty() const;
    virtual void Reinit();
    virtual void Reserved18();

protected:
    // The first item, in list order, for which `match` holds, or null.
    template <typename Item, typename Match> Item* FindFirst(Match match) const
    {
        for (const auto& item : m_items) {
            Item* typed = static_cast<Item*>(item.get());
            if (match(*typed))
                return typed;
        }
        return nullptr;
    }

    // The first item whose entry number (GetIndex) is `index`, or null.
    template <typename Item> Item* FindItemByIndex(int32_t index) const
    {
        return FindFirst<Item>([index](const Item& item) { return item.GetIndex() == index; });
    }

    // The item of entry number `index`, or a new one added for it.
    template <typename Item> Item* FindOrAdd(int32_t index)
    {
        if (Item* item = FindItemByIndex<Item>(index))
            return item;
        auto created = std::make_unique<Item>();
        Item* item = created.get();
        Add(std::move(created));
        return item;
    }

    ItemList m_items;
    CChromuxVarContainer* m_variables = nullptr;
};

// The four-character code 'abcd' with its first character in the high byte.
constexpr uint32_t ChromuxFourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}
