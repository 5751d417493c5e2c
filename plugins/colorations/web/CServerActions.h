#pragma once
// The server actions of the studio's colour server: named requests (a path, query
// parameters with bracketed field names, what is attached) and the server's base URL,
// read from "TvrkLocalHostServerSetting.xml" beside the plug-in's settings:
//
//   <AnyRoot>
//     <Server URL="https://colour.example/api">
//       <Action Name="Send" Action="/colorways" Params="?design=[__DOC_Name]" Attach="XCM"
//               Multiple="yes" Mode="auto"/>
//     </Server>
//   </AnyRoot>
//
// Every child element of "Server" is one action, whatever its name; missing attributes
// leave empty texts and false flags. "Multiple" is true when its value begins with 'y' or
// 'Y'; "Mode" makes the action automatic when it is "AUTO" in any letter case.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CServerActions;
class NPath;
class NXML;

class CServerAction
{
public:
    static constexpr uint32_t kType = 0x53764163; // 'SvAc'

    explicit CServerAction(CServerActions* owner);
    CServerAction(const CServerAction& source, CServerActions* owner);
    CServerAction(const CServerAction&) = delete;
    CServerAction& operator=(const CServerAction&) = delete;
    virtual ~CServerAction();

    virtual uint32_t GetType() const { return kType; }
    virtual CServerActions* GetOwner() const { return m_owner; }
    // Copies the four texts and both flags from another action.
    virtual void Assign(const CServerAction& source);
    virtual bool IsEqual(const CServerAction& other) const;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& text) { m_name = text; }
    const std::string& GetAction() const { return m_action; }
    void SetAction(const std::string& text) { m_action = text; }
    const std::string& GetParams() const { return m_params; }
    void SetParams(const std::string& text) { m_params = text; }
    const std::string& GetAttach() const { return m_attach; }
    void SetAttach(const std::string& text) { m_attach = text; }
    bool GetMultiple() const { return m_multiple; }
    void SetMultiple(bool on) { m_multiple = on; }
    bool GetAutomatic() const { return m_automatic; }
    void SetAutomatic(bool on) { m_automatic = on; }

private:
    CServerActions* m_owner = nullptr;
    std::string m_name;
    std::string m_action;
    std::string m_params;
    std::string m_attach;
    bool m_multiple = false;
    bool m_automatic = false;
};

class CServerActions
{
public:
    static constexpr uint32_t kType = 0x5376414C; // 'SvAL'

    explicit CServerActions(CServerActions* owner = nullptr);
    CServerActions(const CServerActions&) = delete;
    CServerActions& operator=(const CServerActions&) = delete;
    virtual ~CServerActions();

    virtual uint32_t GetType() const { return kType; }
    virtual CServerActions* GetOwner() const { return m_owner; }
    // The source's URL and a copy of each of its actions; assigning a list to itself
    // changes nothing.
    virtual void Assign(const CServerActions& source);
    // The same URL byte for byte and the same action objects in the same order: a list
    // and its copy are unequal.
    virtual bool IsEqual(const CServerActions& other) const;

    const std::string& GetServerURL() const { return m_serverURL; }
    bool SetServerURL(const std::string& url);
    int32_t Count() const { return static_cast<int32_t>(m_actions.size()); }
    // The index of the first action whose name equals name without regard to letter
    // case, -1 when none; each given output receives that action's value.
    int32_t FindByName(const std::string& name, std::string* action, std::string* params, std::string* attach,
                       bool* multiple, bool* automatic) const;
    // False for an index outside 0 .. Count() - 1.
    bool GetAt(int32_t index, std::string* name, std::string* action, std::string* params,
               std::string* attach, bool* multiple, bool* automatic) const;
    bool Add(const std::string& name, const std::string& action, const std::string& params,
             const std::string& attach, bool multiple, bool automatic);

private:
    CServerActions* m_owner = nullptr;
    std::string m_serverURL;
    std::vector<std::unique_ptr<CServerAction>> m_actions;
};

// The settings file's name.
inline constexpr char kServerSettingsFileName[] = "TvrkLocalHostServerSetting.xml";
// Settings files past this size are refused as unreadable.
inline constexpr uint64_t kServerSettingsMaxBytes = uint64_t{4} << 20;

// Appends the actions of the settings file at path: 0; -43 when it is not readable XML
// (or larger than kServerSettingsMaxBytes); -36 for a "Server" without "URL" or an
// unexpected failure. What was read before a failure stays.
int16_t ReadServerActions(CServerActions& list, const NPath& path);
// The same over a parsed document.
int16_t ReadServerActionsDocument(CServerActions& list, const NXML& document);
// Reads folder + "TvrkLocalHostServerSetting.xml" into the process-wide list when both
// exist; a missing file is no error and nothing is reported.
void LoadServerActions(const NPath& folder);
