#pragma once
// Layout templates written as markup from their elements, so that a built-in template
// is described by what it holds: attributes separated by tabs, the elements nested inside
// the body's brackets, and the text ending with its terminating zero as the parser takes
// it. A blank after the equals sign of a WIDTH is the markup's own older spelling, which
// the parser reads the same.

#include <initializer_list>
#include <string>
#include <utility>

// One element: "<TAG\t\tKEY=\"value\"...\t>".
std::string LayoutElementText(const char* tag,
                              std::initializer_list<std::pair<const char*, const char*>> attributes,
                              bool blankWidth = false);
// A template of a title and a body of the given width and height holding the elements.
std::string LayoutTemplateText(const char* title, const char* width, const char* height,
                               std::initializer_list<std::string> elements);
