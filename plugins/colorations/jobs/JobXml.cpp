/*
 * Turns a tree of JobElement into XML text and an NXML container into such a tree.
 * WriteJobDocument sends the root through Write, which calls itself for the children one tab
 * deeper. JobElementFromXML also works by recursion, so a whole container can be hung below an
 * element of the job.
 */
#include "plugins/colorations/jobs/JobXml.h"

#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NXML.h"

namespace {

// The five XML characters as entities; line ends and tabs in attribute values too, so
// that they read back as they were.
std::string Escaped(const std::string& text, bool attribute)
{
    std::string escaped;
    // The entities come first: called after the loop, this would turn the "&" of "&#10;" into
    // "&amp;".
    EscapeXMLText(text, escaped);
    if (!attribute)
        return escaped;
    std::string out;
    for (const char c : escaped)
        out += c == '\n' ? std::string("&#10;") : c == '\t' ? std::string("&#9;") : std::string(1, c);
    return out;
}

void Write(const JobElement& element, int depth, std::string& out)
{
    out.append(static_cast<size_t>(depth), '\t');
    out += "<" + element.name;
    for (const auto& [name, value] : element.attributes)
        out += " " + name + "=\"" + Escaped(value, true) + "\"";
    if (element.children.empty() && element.text.empty()) {
        out += "/>\n";
        return;
    }
    out += ">";
    // An element carries text or children: text beside children is not written.
    if (element.children.empty()) {
        out += Escaped(element.text, false) + "</" + element.name + ">\n";
        return;
    }
    out += "\n";
    for (const JobElement& child : element.children)
        Write(child, depth + 1, out);
    out.append(static_cast<size_t>(depth), '\t');
    out += "</" + element.name + ">\n";
}

} // namespace

JobElement& JobElement::Set(const std::string& attribute, const std::string& value)
{
    // A known attribute keeps its place and changes only its value, so the order of first setting
    // stays.
    for (auto& [name, old] : attributes)
        if (name == attribute) {
            old = value;
            return *this;
        }
    attributes.emplace_back(attribute, value);
    return *this;
}

JobElement& JobElement::Add(JobElement child)
{
    children.push_back(std::move(child));
    // The reference points into the vector: the next Add to the same parent may move the children
    // and leave it dangling.
    return children.back();
}

JobElement& JobElement::AddText(const std::string& childName, const std::string& value)
{
    JobElement& child = Add(childName);
    child.text = value;
    return child;
}

std::string WriteJobDocument(const JobElement& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    Write(root, 0, out);
    return out;
}

JobElement JobElementFromXML(const NXML& xml)
{
    const std::string root = xml.GetRootName();
    JobElement element(root);
    NAttributeList attributes;
    if (xml.GetAttributes(root, &attributes))
        for (const auto& [name, value] : attributes)
            element.Set(name, value);
    NDataContainerArray children;
    if (xml.GetChildren(root, &children)) {
        for (NDataContainer* child : children)
            if (const auto* node = dynamic_cast<const NXML*>(child))
                element.Add(JobElementFromXML(*node));
    } else {
        // Text is taken over only when GetChildren answers false.
        element.text = xml.GetRootValue();
    }
    return element;
}
