// Parsing a template whose BODY holds many FIELD children, beside an XML parser
// (Poco's SAX parser over expat) reading the same elements written as XML. The
// rate in elements per second must not fall as the template grows: blanking the
// taken children and searching the body's keys are linear in its length.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"

#include <Poco/SAX/Attributes.h>
#include <Poco/SAX/DefaultHandler.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/SAX/SAXParser.h>

#include <sstream>
#include <string>

namespace {

std::string Template(int count)
{
    std::string text = "<TITLE STRING=\"Bench\"><BODY WIDTH=\"136\" HEIGHT=\"31\" ORDER=\"2,0,1\"";
    for (int i = 0; i < count; ++i)
        text += " <FIELD NAME=\"Field" + std::to_string(i) +
                "\" TYPE=\"19\" TOP=\"9\" LEFT=\"32\" WIDTH=\"100\" HEIGHT=\"14\" FONT_NAME=\"Geneva\" "
                "FONT_SIZE=\"9\" CAPTION=\"Nombre\" FORMAT=\"%s\" MAXLENGTH=\"20\">";
    return text + ">";
}

std::string Xml(int count)
{
    std::string text =
        "<?xml version=\"1.0\"?><layout><title string=\"Bench\"/><body width=\"136\" height=\"31\">";
    for (int i = 0; i < count; ++i)
        text += "<field name=\"Field" + std::to_string(i) +
                "\" type=\"19\" top=\"9\" left=\"32\" width=\"100\" height=\"14\" font_name=\"Geneva\" "
                "font_size=\"9\" caption=\"Nombre\" format=\"%s\" maxlength=\"20\"/>";
    return text + "</body></layout>";
}

class CountElements : public Poco::XML::DefaultHandler
{
public:
    void startElement(const Poco::XML::XMLString&, const Poco::XML::XMLString&, const Poco::XML::XMLString&,
                      const Poco::XML::Attributes& attributes) override
    {
        ++elements;
        attributeCount += attributes.getLength();
    }
    int elements = 0;
    int attributeCount = 0;
};

void BM_ParseFields(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string text = Template(count);
    const std::string xml = Xml(count);
    CNewDataController controller;
    tvrk::bench::SideBySide(
        state,
        [&] {
            CLayout layout(&controller, nullptr);
            layout.ParseTemplate(text, nullptr);
            benchmark::DoNotOptimize(layout.GetBody()->GetChildCount());
        },
        [&] {
            CountElements handler;
            Poco::XML::SAXParser parser;
            parser.setContentHandler(&handler);
            std::istringstream in(xml);
            Poco::XML::InputSource source(in);
            parser.parse(&source);
            benchmark::DoNotOptimize(handler.elements);
        });
    state.counters["elements/s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseFields)->Arg(2000)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
