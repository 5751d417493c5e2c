#pragma once
// A record of the 3D-preview model document backed by its XML element. The
// record store keeps the element as read, less the children that sub-records
// take over; the default store keeps one element (named by the tag name) whose
// attributes are the record's defaults. Writing copies the record store and
// adds every default attribute it lacks, so everything the library does not
// interpret survives a read and a write.
//
// Attribute names match without regard to ASCII case, as the document's
// readers always did. Values are UTF-8.

#include "libs/utilities/NXML.h"

#include <string>
#include <vector>

class NVirtualBaseXML
{
public:
    NVirtualBaseXML();
    NVirtualBaseXML(const NVirtualBaseXML& other);
    NVirtualBaseXML& operator=(const NVirtualBaseXML& other);
    virtual ~NVirtualBaseXML();

    // The element name of the record.
    virtual std::string GetTagName() const = 0;
    // output becomes a new document filled by WriteXML.
    virtual void GetXML(NXML& output) const;
    virtual void LoadXML(const NXML& container) { SetXML(container); }
    // No record document, or no element of the tag name.
    virtual bool IsEmpty() const;
    virtual void Assign(const NVirtualBaseXML& record) { CopyFrom(record); }
    virtual void SetDefaults() {}
    // Both stores.
    virtual void CopyFrom(const NVirtualBaseXML& record);
    // The record store becomes a copy of the container (any failure ignored).
    virtual void SetXML(const NXML& container);
    virtual void WriteXML(NXML& output) const;
    virtual void Clear() {}

    // The attribute of the record store's root, else of the default store; false when neither has it.
    bool GetString(const std::string& name, std::string& value) const;
    // GetString read as a double ('.' decimal point, ',' thousands; 0 when not a number).
    bool GetDouble(const std::string& name, double& value) const;
    // Sets the attribute on the record store's root (made with the tag name when
    // there is none), replacing an attribute of the same name in any case.
    bool SetString(const std::string& name, const std::string& value);
    bool SetDouble(const std::string& name, double value);

    // The container holds a document with a root element.
    static bool HasDocument(const NXML& container);

    const NXML& GetRecordStore() const { return m_record; }
    const NXML& GetDefaultStore() const { return m_defaults; }

protected:
    // The default store becomes a root of the tag name with these attributes, in order.
    void SetDefaultAttributes(const NAttributeList& attributes);
    // The element's first direct child whose name is exactly name, copied into
    // child as its document; false when there is none.
    static bool FindChild(const NXML& container, const std::string& name, NXML& child);
    // The same for several names in one pass: children[i] gets the first child
    // named names[i]; found[i] says whether there was one.
    static void FindChildren(const NXML& container, const std::vector<std::string>& names,
                             std::vector<NXML>& children, std::vector<bool>& found);
    // Appends a copy of part's root element as the last child of output's root.
    static bool AppendToRoot(NXML& output, const NXML& part);
    // Removes every direct child of the record store's root with one of the names (exact).
    void RemoveRecordChildren(const std::list<std::string>& names);
    // Removes the text nodes made only of white space directly under the record
    // store's root: the layout between the children that a writer regenerates,
    // which a reader would otherwise keep in one place and drop in another.
    void DropLayoutText();
    // Sets an attribute of a document's root, replacing one of the same name in any case.
    static bool SetRootAttribute(NXML& container, const std::string& name, const std::string& value);

    NXML m_record;
    NXML m_defaults;
};
