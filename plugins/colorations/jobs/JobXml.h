#pragma once
// The job document as an element tree that keeps attributes in the order they are set
// (the RIP side's contract fixes it; the general XML writer orders them by name),
// written with an XML declaration, one element per line indented by tabs, "\n" line
// ends, UTF-8, and the five XML characters escaped.

#include <string>
#include <utility>
#include <vector>

class NXML;

struct JobElement
{
    explicit JobElement(std::string elementName) : name(std::move(elementName)) {}

    JobElement& Set(const std::string& attribute, const std::string& value);
    // Appends a child and answers it.
    JobElement& Add(JobElement child);
    JobElement& Add(const std::string& childName) { return Add(JobElement(childName)); }
    // A child holding only text.
    JobElement& AddText(const std::string& childName, const std::string& value);

    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<JobElement> children;
};

std::string WriteJobDocument(const JobElement& root);
// The root element of an XML container with its attributes, text and children, in the
// container's order.
JobElement JobElementFromXML(const NXML& xml);
