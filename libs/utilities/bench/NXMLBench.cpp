#include "libs/utilities/NXML.h"
#include "libs/utilities/NXMLFile.h"

#include "platform/base/bench/SideBySide.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/Util/XMLConfiguration.h>
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// <Content><Group0><Item0>0</Item0>...</Group0>...</Content> with `elements` items.
std::string Document(int elements)
{
    std::string text = "<Content>";
    const int groups = elements / 100;
    for (int g = 0; g < groups; ++g) {
        text += "<Group" + std::to_string(g) + ">";
        for (int i = 0; i < 100; ++i)
            text += "<Item" + std::to_string(i) + ">" + std::to_string(g * 100 + i) + "</Item" +
                    std::to_string(i) + ">";
        text += "</Group" + std::to_string(g) + ">";
    }
    return text + "</Content>";
}

} // namespace

// The cost of one keyed read must not grow with the size of the document.
static void BM_XMLFileGetValue(benchmark::State& state)
{
    NXMLFile file;
    file.GetDocument().FromString(Document(static_cast<int>(state.range(0))));
    const int groups = static_cast<int>(state.range(0)) / 100;
    const std::string key = "Group" + std::to_string(groups - 1) + ".Item99";
    int32_t value = 0;
    for (auto _ : state) {
        file.GetValue(key, &value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_XMLFileGetValue)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A key read on a settings file of range(0) elements beside POCO's
// XMLConfiguration::getInt on the same text (the anchor); 64 reads a side, of keys
// spread over the file.
static void BM_XMLFileGetIntVsPocoConfiguration(benchmark::State& state)
{
    const std::string text = Document(static_cast<int>(state.range(0)));
    NXMLFile file;
    file.GetDocument().FromString(text);
    std::istringstream stream(text);
    Poco::AutoPtr<Poco::Util::XMLConfiguration> configuration = new Poco::Util::XMLConfiguration(stream);
    const int groups = static_cast<int>(state.range(0)) / 100;
    std::vector<std::string> keys;
    for (int k = 0; k < 64; ++k)
        keys.push_back("Group" + std::to_string((k * 37) % groups) + ".Item" +
                       std::to_string((k * 53) % 100));
    int64_t sum = 0, anchorSum = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (const std::string& key : keys) {
                int32_t value = 0;
                file.GetValue(key, &value);
                sum += value;
            }
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            for (const std::string& key : keys)
                anchorSum += configuration->getInt(key);
            benchmark::DoNotOptimize(anchorSum);
        });
    if (sum != anchorSum)
        state.SkipWithError("the two sides read different values");
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_XMLFileGetIntVsPocoConfiguration)->Arg(1000)->Arg(10000)->UseManualTime();

static void BM_XMLLoadStream1MiB(benchmark::State& state)
{
    int elements = 100;
    std::string text = Document(elements);
    while (text.size() < (1u << 20))
        text = Document(elements += 1000);
    for (auto _ : state) {
        NXML xml;
        std::istringstream stream(text);
        benchmark::DoNotOptimize(xml.LoadStream(stream));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_XMLLoadStream1MiB)->Unit(benchmark::kMillisecond);

namespace {

// A coloration item as the records hold it: an element with attributes, a
// child with a text value and a child with a grandchild.
const char* const kItem =
    "<Item ChannelName=\"Channel 3\" ChannelNo=\"3\" Opacity=\"100\">"
    "<Gradient MaxIndex=\"255\" Space=\"RGB\">10,245,0@0.00;200,55,255@255.00</Gradient>"
    "<InkLevels><Head ID=\"1\" Level=\"60\"/></InkLevels></Item>";

} // namespace

// The record operations a colorations file is loaded with, each beside POCO doing
// the same DOM work (the anchor): a new record document of a root and three
// attributes beside a POCO document of its default name pool; a child element
// copied out into a record of its own beside POCO's deep import into a new
// document; a value read by name ignoring case beside Element::getAttribute.
static void BM_XMLNewRecordVsPoco(benchmark::State& state)
{
    tvrk::bench::SideBySide(
        state,
        [] {
            for (int i = 0; i < 100; ++i) {
                NXML record;
                record.CreateDocument("Head");
                record.SetAttributes("Head", {{"ID", "0"}, {"Level", "0"}, {"Name", ""}});
                benchmark::DoNotOptimize(record.IsEmpty());
            }
        },
        [] {
            for (int i = 0; i < 100; ++i) {
                Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;
                Poco::AutoPtr<Poco::XML::Element> root = document->createElement("Head");
                document->appendChild(root);
                root->setAttribute("ID", "0");
                root->setAttribute("Level", "0");
                root->setAttribute("Name", "");
                benchmark::DoNotOptimize(root->hasAttributes());
            }
        });
    state.SetLabel("100 records; anchor: POCO documents");
}
BENCHMARK(BM_XMLNewRecordVsPoco)->Unit(benchmark::kMicrosecond)->UseManualTime();

static void BM_XMLChildCopyVsPocoImport(benchmark::State& state)
{
    std::string text = "<Coloration>";
    for (int i = 0; i < 12; ++i)
        text += kItem;
    text += "</Coloration>";
    NXML coloration;
    coloration.FromString(text);
    Poco::XML::Element* items = coloration.FindNode("Coloration");
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int i = 0; i < 12; ++i) {
                NXML item;
                coloration.GetNode("Coloration", &item, i);
                benchmark::DoNotOptimize(item.IsEmpty());
            }
        },
        [&] {
            Poco::XML::Node* item = items->firstChild();
            for (int i = 0; i < 12; ++i, item = item->nextSibling()) {
                Poco::AutoPtr<Poco::XML::Document> document =
                    new Poco::XML::Document(&items->ownerDocument()->namePool());
                Poco::AutoPtr<Poco::XML::Node> copy = document->importNode(item, true);
                document->appendChild(copy);
                benchmark::DoNotOptimize(copy->hasChildNodes());
            }
        });
    state.SetLabel("12 items; anchor: POCO importNode");
}
BENCHMARK(BM_XMLChildCopyVsPocoImport)->Unit(benchmark::kMicrosecond)->UseManualTime();

static void BM_XMLRecordValueVsPocoAttribute(benchmark::State& state)
{
    NXML item;
    item.FromString(kItem);
    Poco::XML::Element* root = item.FindNode("Item");
    const std::vector<std::string> names = {"ChannelName", "ChannelNo", "Opacity", "Missing"};
    size_t found = 0;
    size_t anchorFound = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const std::string& name : names) {
                    std::string value;
                    found += item.GetRootAttribute(name, &value) ? value.size() : 0;
                }
            benchmark::DoNotOptimize(found);
        },
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const std::string& name : names)
                    anchorFound += root->getAttribute(name).size();
            benchmark::DoNotOptimize(anchorFound);
        });
    if (found != anchorFound)
        state.SkipWithError("the two sides read different values");
    state.SetLabel("400 reads; anchor: Element::getAttribute");
}
BENCHMARK(BM_XMLRecordValueVsPocoAttribute)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A node copied into a container of its own (a document with its own name
// pool) beside POCO's deep import into a new document of its default pool.
static void BM_XMLNodeCopyIntoVsPocoImport(benchmark::State& state)
{
    std::string text = "<Coloration>";
    for (int i = 0; i < 12; ++i)
        text += kItem;
    text += "</Coloration>";
    NXML coloration;
    coloration.FromString(text);
    Poco::XML::Element* items = coloration.FindNode("Coloration");
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (Poco::XML::Node* item = items->firstChild(); item != nullptr; item = item->nextSibling()) {
                NXML copy;
                NXML::CopyNodeInto(item, copy);
                benchmark::DoNotOptimize(copy.IsEmpty());
            }
        },
        [&] {
            for (Poco::XML::Node* item = items->firstChild(); item != nullptr; item = item->nextSibling()) {
                Poco::AutoPtr<Poco::XML::Document> document = new Poco::XML::Document;
                Poco::AutoPtr<Poco::XML::Node> copy = document->importNode(item, true);
                document->appendChild(copy);
                benchmark::DoNotOptimize(copy->hasChildNodes());
            }
        });
    state.SetLabel("12 items; anchor: POCO importNode into new documents");
}
BENCHMARK(BM_XMLNodeCopyIntoVsPocoImport)->Unit(benchmark::kMicrosecond)->UseManualTime();

namespace {

// A settings file of `keys` distinct names, one <KeyN>N</KeyN> a line under the
// root when indented (as the project's saves write it), else on one line.
std::string SettingsText(int keys, bool indented)
{
    std::string text = "<Settings>";
    for (int i = 0; i < keys; ++i) {
        const std::string n = std::to_string(i);
        text += (indented ? "\n  <Key" : "<Key") + n + ">" + n + "</Key" + n + ">";
    }
    return text + (indented ? "\n</Settings>\n" : "</Settings>");
}

} // namespace

// Loading a settings file of range(0) distinct key names, indented (range(1) 1) or not,
// beside POCO's XMLConfiguration loading the same text with a name pool of the same
// room (the anchor; it drops the indentation while it parses). The indented load must
// stay near the unindented one: both are linear in the keys.
static void BM_XMLLoadSettingsVsPocoConfiguration(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    const std::string text = SettingsText(keys, state.range(1) != 0);
    size_t loaded = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            NXML xml;
            std::istringstream stream(text);
            loaded += xml.LoadStream(stream) ? 1 : 0;
            benchmark::DoNotOptimize(loaded);
        },
        [&] {
            Poco::AutoPtr<Poco::Util::XMLConfiguration> configuration = new Poco::Util::XMLConfiguration;
            std::istringstream stream(text);
            Poco::XML::InputSource source(stream);
            configuration->load(&source, 2 * static_cast<unsigned long>(keys) + 1);
            benchmark::DoNotOptimize(configuration.get());
        });
    if (loaded != static_cast<size_t>(state.iterations()))
        state.SkipWithError("a load failed");
    state.SetLabel(state.range(1) != 0 ? "indented; anchor: POCO XMLConfiguration"
                                       : "one line; anchor: POCO XMLConfiguration");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_XMLLoadSettingsVsPocoConfiguration)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
