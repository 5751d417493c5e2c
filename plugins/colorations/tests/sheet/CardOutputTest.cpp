// Coloration cards made as host documents: the format a card is saved in, the names of the
// later cards of a run, the replace question, the clean-up of a failed card, and card
// names from files or the user made safe before they become paths.
#include "plugins/colorations/dialogs/CardOutputRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of its own for each object, removed with its contents at the end of the scope, so that
// files of one case cannot raise the replace question in another.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "cards-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer itself, hence the writable data(). If it
        // fails, m_path stays empty.
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempFolder()
    {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do. remove_all deletes a symbolic link itself and does not follow it.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// The host as the run sees it: documents by name, what was made, saved and discarded.
struct Host
{
    // Kept in order of opening, the newest last; saveCard and discardCard rely on that and take
    // the last entry as the current card.
    std::vector<std::string> open;
    std::vector<std::string> made;
    // Every save attempt, failed ones included, as the path and the large-format flag.
    std::vector<std::pair<std::string, bool>> saved;
    std::vector<std::string> discarded;
    std::vector<std::string> closed;
    int questions = 0;
    bool replace = true;
    // Counted from 0 against the cards already made: 1 fails the second card, -1 fails none.
    int failMakeAt = -1; // card number whose making fails
    // Chooses between the two ways makeCard can fail: before a document exists, or with one left
    // open that must be discarded.
    bool failBeforeDocument = false;
    // Index of the failing save attempt, counted from 0; -1 lets all of them succeed.
    int failSaveAt = -1;
    int32_t saveCode = -34;
    size_t placed = 0;

    // Builds the callbacks the run works through. They capture this, so the Host must outlive the
    // run that uses them.
    CardOutputCalls Calls()
    {
        CardOutputCalls calls;
        calls.documentOpen = [this](const std::string& name) {
            return std::find(open.begin(), open.end(), name) != open.end();
        };
        calls.closeDocument = [this](const std::string& name) {
            closed.push_back(name);
            // Needs a name that is in open: erasing the end iterator that find returns for a
            // missing name is undefined behaviour.
            open.erase(std::find(open.begin(), open.end(), name));
            return int32_t(0);
        };
        calls.confirmReplace = [this] {
            ++questions;
            return replace;
        };
        calls.makeCard = [this](const std::string& name, bool& isMade) {
            // Compared before the push, so made.size() is the index of the card now being made.
            const bool fails = static_cast<int>(made.size()) == failMakeAt;
            if (fails && failBeforeDocument)
                return int32_t(-108);
            made.push_back(name);
            open.push_back(name);
            // Set even when the making fails with -5001, because a document is then open and the
            // run has to discard it. The -108 return above leaves the flag alone, and no discard
            // is expected.
            isMade = true;
            return fails ? int32_t(-5001) : int32_t(0);
        };
        calls.saveCard = [this](const std::string& path, bool large) {
            saved.emplace_back(path, large);
            const bool fails = static_cast<int>(saved.size()) - 1 == failSaveAt;
            // A saved card is closed, so it leaves open. After a failed save it stays there for
            // discardCard to remove.
            if (!fails)
                open.pop_back();
            return fails ? saveCode : int32_t(0);
        };
        calls.discardCard = [this] {
            discarded.push_back(open.back());
            open.pop_back();
        };
        // Each card takes two entries. From nextToPlace 2 with five selected, the calls return 4
        // and then 6, which is past the end, so the run makes three cards.
        calls.placeNext = [this](size_t next) {
            ++placed;
            return next + 2;
        };
        // Uses the number of placements so far: "cards_auto1" for the second card shows that its
        // colorations are placed before its name is asked for.
        calls.defaultName = [this] { return "cards_auto" + std::to_string(placed); };
        return calls;
    }
};

// A run whose first card is already filled and named "spring". It does not save to disk unless the
// caller changes that, and its 4000 x 3000 size selects "psd".
CardOutputRun SelectedRun(bool autoName, size_t selected)
{
    CardOutputRun run;
    run.cardName = "spring";
    run.autoName = autoName;
    run.width = 4000;
    run.height = 3000;
    run.useSelectedColorations = true;
    for (size_t i = 0; i < selected; ++i)
        run.selected.push_back(static_cast<int32_t>(i));
    run.nextToPlace = 2; // a card of two places, filled from the first entry
    return run;
}

// Either side alone can choose the large format, and the limit itself still fits the small one:
// 30000 gives "psd", 30001 gives "psb".
TEST(CardOutput, CardsAboveThirtyThousandPixelsAreSavedInTheLargeFormat)
{
    struct Case
    {
        int64_t width, height;
        const char* extension;
    };
    const Case cases[] = {
        {40000, 1000, "psb"},
        {1000, 30001, "psb"},
        {30000, 30000, "psd"},
        {4000, 3000, "psd"},
        // Sizes past 32 bits still choose the large format.
        {int64_t(1) << 33, 10, "psb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_STREQ(CardDocumentExtension(c.width, c.height), c.extension);

        // A fresh folder for each case, so no file of the same name exists and the replace
        // question does not come up.
        TempFolder folder;
        Host host;
        CardOutputRun run;
        run.cardName = "cards_Azul";
        run.saveToDisk = true;
        run.folder = folder.Path().string();
        run.width = c.width;
        run.height = c.height;
        ASSERT_EQ(GenerateCardDocuments(run, host.Calls()), 0);
        ASSERT_EQ(host.saved.size(), 1u);
        EXPECT_EQ(host.saved[0].first, (folder.Path() / (std::string("cards_Azul.") + c.extension)).string());
        // The flag handed to the host must agree with the extension, or the file's content would
        // not match its name.
        EXPECT_EQ(host.saved[0].second, std::string(c.extension) == "psb");
        EXPECT_TRUE(host.open.empty()) << "a card saved to disk is closed";
    }
}

// The first card keeps the typed name in both modes; autoName changes only the names from the
// second card on.
TEST(CardOutput, LaterCardsOfARunAreNamedAutomaticallyOrAfterTheTypedName)
{
    struct Case
    {
        const char* what;
        bool autoName;
        size_t selected;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"typed name numbered from 2", false, 5, {"spring", "spring-2", "spring-3"}},
        {"automatic names follow the placed colorations", true, 5, {"spring", "cards_auto1", "cards_auto2"}},
        {"a run that fits one card makes one", false, 2, {"spring"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        CardOutputRun run = SelectedRun(c.autoName, c.selected);
        std::vector<std::string> names;
        ASSERT_EQ(GenerateCardDocuments(run, host.Calls(), &names), 0);
        EXPECT_EQ(names, c.names);
        // The returned names must be those the host was really given, in the same order.
        EXPECT_EQ(host.made, c.names);
        EXPECT_EQ(host.open, c.names) << "generated cards stay open";
    }
}

// An open document and a file on disk each raise the question by themselves. Declining ends the
// run with kCardReplaceDeclined before any card is made.
TEST(CardOutput, AnOpenDocumentOrFileOfTheNameIsReplacedOnlyAfterTheQuestion)
{
    struct Case
    {
        const char* what;
        bool saveToDisk, fileExists, documentOpen, replace;
        int32_t result;
        bool madeCard;
    };
    const Case cases[] = {
        {"open document, declined", false, false, true, false, kCardReplaceDeclined, false},
        {"open document, replaced", false, false, true, true, 0, true},
        {"file on disk, declined", true, true, false, false, kCardReplaceDeclined, false},
        {"file on disk, replaced", true, true, false, true, 0, true},
        {"nothing of the name: no question", true, false, false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // The name the run will look for: a card of 100 x 100 pixels takes the "psd" extension.
        const fs::path file = folder.Path() / "spring.psd";
        if (c.fileExists)
            std::ofstream(file) << "the card of yesterday";
        Host host;
        host.replace = c.replace;
        if (c.documentOpen)
            host.open.push_back("spring");
        CardOutputRun run;
        run.cardName = "spring";
        run.saveToDisk = c.saveToDisk;
        run.folder = folder.Path().string();
        run.width = 100;
        run.height = 100;
        EXPECT_EQ(GenerateCardDocuments(run, host.Calls()), c.result);
        // One question if either condition holds, otherwise none; the conditional operator binds
        // more loosely than the ||.
        EXPECT_EQ(host.questions, c.fileExists || c.documentOpen ? 1 : 0);
        EXPECT_EQ(!host.made.empty(), c.madeCard);
        if (c.documentOpen) {
            EXPECT_EQ(host.closed.size(), c.replace ? 1u : 0u)
                << "the old document is closed only when replaced";
        }
        // Only the declined case can look at the content, since this host's saveCard records the
        // path and writes no file.
        if (c.fileExists && !c.replace) {
            std::ifstream in(file);
            std::string kept;
            std::getline(in, kept);
            EXPECT_EQ(kept, "the card of yesterday");
        }
    }
}

// Six selected entries would make three cards. With failMakeAt 1, "spring" is made, "spring-2" is
// opened and then discarded, and "spring-3" is not started. The code returned by the host must
// come back unchanged.
TEST(CardOutput, AFailedCardIsDiscardedAndTheCardsBeforeItStay)
{
    struct Case
    {
        const char* what;
        bool saveToDisk;
        int failMakeAt, failSaveAt;
        // When true no document was opened, so the discarded list must stay empty although the
        // card failed.
        bool beforeDocument;
        int32_t result;
        std::vector<std::string> discarded, open;
    };
    const Case cases[] = {
        {"refused pixel write in the second card", false, 1, -1, false, -5001, {"spring-2"}, {"spring"}},
        {"no chain buffer before the document exists", false, 1, -1, true, -108, {}, {"spring"}},
        {"failed save of the first card", true, -1, 0, false, -34, {"spring"}, {}},
        // A host code whose low 16 bits are zero must not read as success.
        {"a host code past 16 bits", true, -1, 0, false, 0x50610000, {"spring"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Host host;
        host.failMakeAt = c.failMakeAt;
        host.failSaveAt = c.failSaveAt;
        host.failBeforeDocument = c.beforeDocument;
        // Only save failures take their code from the table; makeCard returns its own fixed codes.
        if (c.failSaveAt >= 0)
            host.saveCode = c.result;
        CardOutputRun run = SelectedRun(false, 6);
        run.saveToDisk = c.saveToDisk;
        run.folder = folder.Path().string();
        EXPECT_EQ(GenerateCardDocuments(run, host.Calls()), c.result);
        EXPECT_EQ(host.discarded, c.discarded);
        EXPECT_EQ(host.open, c.open);
    }
}

// Separators and the NUL become underscores, and leading dots are dropped. "../../etc/passwd"
// first reads ".._.._etc_passwd" and without its leading dots "_.._etc_passwd". A name of which
// nothing is left, such as "..", is refused with an empty string.
TEST(CardOutput, CardNamesBecomeFileNamesThatStayInTheFolder)
{
    // The é takes bytes 200 and 201, so a plain cut at 200 bytes would leave half a character. The
    // whole character has to go, which leaves the 199 letters.
    const std::string longName = std::string(199, 'a') + "\xC3\xA9" + "tail"; // é across byte 200
    struct Case
    {
        // A std::string, not a C string, so that a name can carry a NUL; that entry gives its
        // length of 8 explicitly.
        std::string name;
        std::string file; // empty: refused
    };
    const Case cases[] = {
        {"cards_Azul marino", "cards_Azul marino"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", ""},
        {".hidden", "hidden"},
        {"a/b\\c", "a_b_c"},
        {std::string("cut\0here", 8), "cut_here"},
        {longName, std::string(199, 'a')},
        {"", ""},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CardFileName(c.name), c.file);
        const std::string path = CardFilePath(folder.Path().string(), c.name, "psd");
        // CardFilePath must pass a refusal on as an empty path and not build a bare ".psd" in the
        // folder.
        if (c.file.empty()) {
            EXPECT_TRUE(path.empty());
        } else {
            EXPECT_EQ(path, (folder.Path() / (c.file + ".psd")).string());
        }
    }

    // A link standing at the card's path would write outside the folder.
    TempFolder elsewhere;
    // The target does not exist, so a check that follows the link would find nothing there. The
    // link itself has to be noticed.
    fs::create_symlink(elsewhere.Path() / "target.psd", folder.Path() / "linked.psd");
    EXPECT_TRUE(CardFilePath(folder.Path().string(), "linked", "psd").empty());

    Host host;
    CardOutputRun run;
    run.cardName = "..";
    run.saveToDisk = true;
    run.folder = folder.Path().string();
    // The bad name must be found before the first makeCard call, not when the card is saved.
    EXPECT_EQ(GenerateCardDocuments(run, host.Calls()), kCardBadName);
    EXPECT_TRUE(host.made.empty()) << "nothing is rendered for a name that cannot be saved";
}

} // namespace
