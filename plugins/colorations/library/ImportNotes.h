#pragma once
// What an import of a text colour book or a swatch file tells besides its result code:
// why it failed, and the rows it left out.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct ImportNotes
{
    // The most rows named one by one; the count goes on past it.
    static constexpr size_t kMaxSkipped = 100;

    // Why the import failed, in words ("" when it did not, or its code alone tells).
    std::string reason;
    // The failure is bytes that are not text of the encoding they were read in: a book
    // in another one reads with that one named.
    bool notText = false;
    // The rows left out, each with its line and why (the first kMaxSkipped), and how many.
    std::vector<std::string> skipped;
    size_t skippedCount = 0;

    void Skip(std::string why)
    {
        if (skipped.size() < kMaxSkipped)
            skipped.push_back(std::move(why));
        ++skippedCount;
    }
};
