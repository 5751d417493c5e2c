// Any bytes as a text colour book: imported into a new library of each space (at a depth
// the input picks), both owning the field layout and through the library's own fields,
// then exported. Nothing may read past a cell or the column table, and every kit object
// must be released.
#include "platform/dbkit/fuzz/FuzzFile.h"
#include "plugins/colorations/fuzz/FuzzLibrary.h"
#include "plugins/colorations/library/TextColorBook.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    {
        const fbl::fuzz::FuzzFile book(data, size);
        if (!book.IsWritten())
            return 0;
        const NPath path(book.Path());
        (void)DetectTextColorBookSpace(path);
        for (int32_t space = 0; space < 7; ++space) {
            static constexpr int32_t kDepths[3] = {8, 16, 32};
            const int32_t depth = kDepths[(space + (size > 0 ? data[0] : 0)) % 3];
            const FuzzLibrary library(space, depth);
            if (library.Table() == nullptr)
                return 0;
            if (space % 2 == 0) {
                (void)ImportTextColorBook(library.Table(), path, false, nullptr, 0, nullptr, nullptr);
            } else {
                std::vector<int32_t> fields;
                ListLibraryExportFields(library.Table(), fields, nullptr);
                (void)ImportTextColorBook(library.Table(), path, true, fields.data(),
                                          static_cast<int32_t>(fields.size()), nullptr, nullptr);
            }
            (void)ExportTextColorBook(library.Table(), NPath(library.Path("out.csv")), nullptr, 0, nullptr);
        }
    }
    if (fbl::LiveObjectCount() != 0)
        std::abort();
    return 0;
}
