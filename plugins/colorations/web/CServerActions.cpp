/*
 * Keeps a server's base URL with an ordered list of named actions, and fills that list from an XML
 * settings file. Reading goes from the file to text, to a parsed document, and then through Add
 * for each child element of "Server". Lookups by name or by index share one helper that fills
 * whichever outputs the caller asked for. The list owns its actions, and each action keeps a plain
 * pointer back to its list, so copying a list rebuilds the actions with the new owner.
 */
#include "plugins/colorations/web/CServerActions.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NXML.h"

#include <Poco/DOM/Element.h>
#include <Poco/DOM/Node.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Changes only the ASCII letters a to z, for example 'a' (97) to 'A' (65). Other bytes pass
// through, so accented letters in UTF-8 names still have to match in case. The result does not
// depend on the locale.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return text;
}

// A null output means the caller does not want that value.
template <class T> void Put(T* out, const T& value)
{
    if (out != nullptr)
        *out = value;
}

void Copy(const CServerAction& action, std::string* name, std::string* path, std::string* params,
          std::string* attach, bool* multiple, bool* automatic)
{
    Put(name, action.GetName());
    Put(path, action.GetAction());
    Put(params, action.GetParams());
    Put(attach, action.GetAttach());
    Put(multiple, action.GetMultiple());
    Put(automatic, action.GetAutomatic());
}

} // namespace

CServerAction::CServerAction(CServerActions* owner) : m_owner(owner) {}

// Takes the texts and flags from the source but the owner from the argument, so a copy belongs to
// the list it is made for.
CServerAction::CServerAction(const CServerAction& source, CServerActions* owner) : m_owner(owner)
{
    Assign(source);
}

CServerAction::~CServerAction() = default;

void CServerAction::Assign(const CServerAction& source)
{
    // A source that reports another type is ignored, which leaves this action as it was.
    if (&source == this || source.GetType() != kType)
        return;
    m_name = source.m_name;
    m_action = source.m_action;
    m_params = source.m_params;
    m_attach = source.m_attach;
    m_multiple = source.m_multiple;
    m_automatic = source.m_automatic;
}

// Compares texts byte for byte, with letter case, unlike FindByName. The owner is left out, so
// equal actions in two lists compare equal.
bool CServerAction::IsEqual(const CServerAction& other) const
{
    return m_name == other.m_name && m_action == other.m_action && m_params == other.m_params &&
           m_attach == other.m_attach && m_multiple == other.m_multiple && m_automatic == other.m_automatic;
}

CServerActions::CServerActions(CServerActions* owner) : m_owner(owner) {}

CServerActions::~CServerActions() = default;

void CServerActions::Assign(const CServerActions& source)
{
    // The self check has to come before the clear below, which would otherwise empty the very list
    // being copied.
    if (&source == this || source.GetType() != kType)
        return;
    m_serverURL = source.m_serverURL;
    m_actions.clear();
    m_actions.reserve(source.m_actions.size());
    for (const auto& action : source.m_actions)
        m_actions.push_back(std::make_unique<CServerAction>(*action, this));
}

bool CServerActions::IsEqual(const CServerActions& other) const
{
    if (m_serverURL != other.m_serverURL || m_actions.size() != other.m_actions.size())
        return false;
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (m_actions[i].get() != other.m_actions[i].get())
            return false;
    return true;
}

bool CServerActions::SetServerURL(const std::string& url)
{
    m_serverURL = url;
    return true;
}

int32_t CServerActions::FindByName(const std::string& name, std::string* action, std::string* params,
                                   std::string* attach, bool* multiple, bool* automatic) const
{
    // Folded once, ahead of the loop; each stored name is folded as it is compared. With duplicate
    // names the earliest added wins, and when nothing matches the outputs are left untouched.
    const std::string wanted = Upper(name);
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (Upper(m_actions[i]->GetName()) == wanted) {
            Copy(*m_actions[i], nullptr, action, params, attach, multiple, automatic);
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool CServerActions::GetAt(int32_t index, std::string* name, std::string* action, std::string* params,
                           std::string* attach, bool* multiple, bool* automatic) const
{
    // A refused index leaves the outputs as they were.
    if (index < 0 || index >= Count())
        return false;
    Copy(*m_actions[static_cast<size_t>(index)], name, action, params, attach, multiple, automatic);
    return true;
}

// Appends without looking for an existing action of the same name, so a later duplicate can be
// reached by GetAt but not by FindByName.
bool CServerActions::Add(const std::string& name, const std::string& action, const std::string& params,
                         const std::string& attach, bool multiple, bool automatic)
{
    auto added = std::make_unique<CServerAction>(this);
    added->SetName(name);
    added->SetAction(action);
    added->SetParams(params);
    added->SetAttach(attach);
    added->SetMultiple(multiple);
    added->SetAutomatic(automatic);
    m_actions.push_back(std::move(added));
    return true;
}

int16_t ReadServerActionsDocument(CServerActions& list, const NXML& document)
{
    try {
        const Poco::XML::Element* root = document.FindNode(document.GetRootName());
        if (root == nullptr)
            return -43;
        const Poco::XML::Element* server = NXML::FindChildElement("Server", root);
        // A document without a "Server" element is valid and simply adds nothing: the list keeps
        // its URL and actions.
        if (server == nullptr)
            return 0;
        NAttributeList attributes;
        NXML::CollectAttributes(server, &attributes);
        // The URL attribute is found in any letter case, while the action attributes below must be
        // spelled exactly.
        const auto url = std::find_if(attributes.begin(), attributes.end(),
                                      [](const auto& pair) { return Upper(pair.first) == "URL"; });
        if (url == attributes.end())
            return -36;
        // The URL replaces the list's earlier one, but actions are appended, so reading a second
        // document into the same list keeps the first one's actions.
        list.SetServerURL(url->second);
        for (const Poco::XML::Node* node = server->firstChild(); node != nullptr;
             node = node->nextSibling()) {
            // Skips the text between elements, such as line breaks and indentation, and comments.
            // It also makes the cast to Element below valid.
            if (node->nodeType() != Poco::XML::Node::ELEMENT_NODE)
                continue;
            // Emptied for each element, so attributes of the server or the previous action do not
            // carry over.
            attributes.clear();
            NXML::CollectAttributes(static_cast<const Poco::XML::Element*>(node), &attributes);
            std::string name, action, params, attach;
            bool multiple = false, automatic = false;
            for (const auto& [key, value] : attributes) {
                if (key == "Name")
                    name = value;
                else if (key == "Action")
                    action = value;
                else if (key == "Params")
                    params = value;
                else if (key == "Attach")
                    attach = value;
                else if (key == "Multiple")
                    multiple = !value.empty() && (value[0] == 'y' || value[0] == 'Y');
                else if (key == "Mode")
                    automatic = Upper(value) == "AUTO";
            }
            list.Add(name, action, params, attach, multiple, automatic);
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("ReadServerActionsDocument");
        return -36;
    }
}

// Checks and loads the file, then leaves the contents to ReadServerActionsDocument, whose code it
// returns as it is. The failures found here come before the list is touched.
int16_t ReadServerActions(CServerActions& list, const NPath& path)
{
    try {
        const std::filesystem::path file(path.GetUtf8());
        std::error_code error;
        // The size is checked before anything is read, which bounds the memory used. The limit is
        // 4 << 20, or 4194304 bytes, and a file of exactly that size is accepted. These calls
        // report through error instead of throwing, so a missing file gives -43 and not the -36 of
        // the handler below.
        if (!std::filesystem::is_regular_file(file, error) ||
            std::filesystem::file_size(file, error) > kServerSettingsMaxBytes || error)
            return -43;
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        // Catches a file that exists but could not be opened, since the failed open leaves the
        // stream in a failed state.
        if (!stream)
            return -43;
        NXML document;
        if (!document.FromString(text.str()) || document.GetRootName().empty())
            return -43;
        return ReadServerActionsDocument(list, document);
    } catch (...) {
        tvrk::TellCurrentFailure("ReadServerActions");
        return -36;
    }
}
