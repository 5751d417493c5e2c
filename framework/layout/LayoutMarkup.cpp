/*
 * Builds template markup by plain concatenation: element strings are made first, then handed to
 * the template builder, which sets them inside the body's bracket. Keys and values are copied
 * verbatim, so they must already be in markup form.
 */
#include "framework/layout/LayoutMarkup.h"

#include <cstring>

std::string LayoutElementText(const char* tag,
                              std::initializer_list<std::pair<const char*, const char*>> attributes,
                              bool blankWidth)
{
    std::string text = std::string("<") + tag;
    for (const auto& [key, value] : attributes) {
        text += "\t\t";
        text += key;
        // The blank goes to the exact key WIDTH alone: value 40 gives WIDTH= "40" with blankWidth
        // and WIDTH="40" without.
        text += std::strcmp(key, "WIDTH") == 0 && blankWidth ? "= \"" : "=\"";
        text += value;
        text += "\"";
    }
    return text + "\t>";
}

std::string LayoutTemplateText(const char* title, const char* width, const char* height,
                               std::initializer_list<std::string> elements)
{
    std::string text = std::string("<TITLE\tSTRING=\"") + title + "\"><BODY\tWIDTH= \"" + width +
                       "\"\tHEIGHT=\"" + height + "\"\t";
    bool first = true;
    for (const std::string& e : elements) {
        if (!first)
            text += "\t";
        text += e;
        first = false;
    }
    text += ">";
    // Pushed as a character, the zero counts in size().
    text.push_back('\0');
    return text;
}
