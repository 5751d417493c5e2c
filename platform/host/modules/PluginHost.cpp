/*
 * Turns module files found on disk into a list of playable plug-ins and routes host events to
 * them. Loading reads a file's property list, checks its kind and entry point, and only then adds
 * it to the list that the lookups walk; problems become message lines. An event runs from the
 * player installed in the constructor through the lookup by identifier to Play, which screens
 * recorded parameters and dispatches on the module's kind. Automation calls share one path that
 * carries the module's globals in and out, and a successful Reload has to come before the other
 * calls.
 */
#include "platform/host/modules/PluginHost.h"

#include "platform/base/Utf.h"
#include "platform/host/HostError.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/FilterCall.h"
#include "platform/host/modules/ImportCall.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/SuiteGuard.h"
#include "platform/psapi/ActionList.h"
#include "platform/psapi/HelperAddressKeys.h"
#include "platform/psapi/ModuleResources.h"
#include "platform/psapi/PSCodes.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace tvrk::host {

namespace {

constexpr uint32_t kPersistentKey = FourCC("prst");

// The comparison is exact, so a folder scan passes over "x.8LI". LoadModule does not apply this
// test to a path it is given directly.
bool IsModuleFile(const std::filesystem::path& p)
{
    const std::string ext = p.extension().string();
    return ext == ".8li" || ext == ".8bf" || ext == ".8bi";
}

// Keys that carry addresses: a recorded address would let a file make a plug-in
// write anywhere in the process.
bool CarriesAddress(const psapi::ActionDescriptor& d);

// List items have no key of their own, so only the objects and lists inside them are searched.
// This function and CarriesAddress call each other until a level holds neither.
bool ListCarriesAddress(const psapi::ActionList& l)
{
    for (const auto& v : l.Items()) {
        if (v.object && CarriesAddress(*v.object))
            return true;
        if (v.list && ListCarriesAddress(*v.list))
            return true;
    }
    return false;
}

// An address key counts at any depth: a descriptor whose only such key sits in an object inside a
// list is still caught. The first hit ends the search.
bool CarriesAddress(const psapi::ActionDescriptor& d)
{
    for (const auto& [key, v] : d.Entries()) {
        if (std::find(psapi::kHelperAddressKeys.begin(), psapi::kHelperAddressKeys.end(), key) !=
            psapi::kHelperAddressKeys.end())
            return true;
        if (v.object && CarriesAddress(*v.object))
            return true;
        if (v.list && ListCarriesAddress(*v.list))
            return true;
    }
    return false;
}

// A four-character extension code as a file extension: lower case, without the
// spaces that pad it.
std::string ExtensionOfCode(uint32_t code)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // The first character sits in the highest byte, so the shifts are 24, 16, 8 and 0:
        // 0x47525420 ('GRT ') gives "grt".
        const char c = char(code >> (24 - 8 * i));
        if (c != ' ' && c != 0)
            text += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// 'RdEx' and 'WrEx' (and 'fftE' for both when they are missing): extensions; 'mxsz':
// the largest rows and columns, two 32-bit numbers.
bool ReadFormatProperties(const psapi::PropertyList& list, PluginInfo& info, std::string& error)
{
    // A missing key is a success that leaves the list as it was; false means the property is there
    // but cannot be read as a code.
    auto extensions = [&](uint32_t key, std::vector<std::string>& out) {
        uint32_t code = 0;
        if (!list.Find(key))
            return true;
        if (!list.GetCode(key, code, error))
            return false;
        // A code made only of spaces or zero bytes gives no text and is dropped, so it counts as
        // missing in the checks below.
        if (const std::string e = ExtensionOfCode(code); !e.empty())
            out.push_back(e);
        return true;
    };
    if (!extensions(FourCC("RdEx"), info.readExtensions) || !extensions(FourCC("WrEx"), info.writeExtensions))
        return false;
    std::vector<std::string> common;
    if (!extensions(FourCC("fftE"), common))
        return false;
    // Each side falls back by itself: with 'RdEx' giving "grt", no 'WrEx' and 'fftE' giving "abc",
    // the module reads "grt" and writes "abc".
    if (info.readExtensions.empty())
        info.readExtensions = common;
    if (info.writeExtensions.empty())
        info.writeExtensions = common;
    if (const psapi::Property* p = list.Find(FourCC("mxsz"))) {
        // The two copies below take bytes 0 to 3 and 4 to 7 in the machine's own byte order, so
        // another size must be refused first. Without the property both limits stay 0.
        if (p->data.size() != 8) {
            error = "'mxsz' holds " + std::to_string(p->data.size()) + " bytes, not two 32-bit sizes";
            return false;
        }
        std::memcpy(&info.maxRows, p->data.data(), 4);
        std::memcpy(&info.maxColumns, p->data.data() + 4, 4);
    }
    // One side is enough: a module that only reads or only writes is accepted.
    if (info.readExtensions.empty() && info.writeExtensions.empty()) {
        error = "a format module names no file extension ('RdEx', 'WrEx' or 'fftE')";
        return false;
    }
    return true;
}

} // namespace

PluginHost::PluginHost(Host& host) : m_host(host)
{
    // The host receives a pointer to this object and a closure that captures it, so this object
    // must not be moved, and the destructor has to withdraw both.
    m_host.SetPluginDirectory(this);
    m_host.SetPluginEventPlayer(
        [this](DescriptorEventID event, const psapi::ActionDescriptor* d, int32_t option,
               std::unique_ptr<psapi::ActionDescriptor>* result) -> std::optional<SPErr> {
            PluginModule* m = FindByEvent(event);
            // No value means that no module owns the event, which the caller can tell apart from a
            // module that ran and answered an error.
            if (!m)
                return std::nullopt;
            return Play(*m, d, option, result);
        });
}

PluginHost::~PluginHost()
{
    // Unloading comes first, while the directory and player are still in place, because Shutdown
    // and Unload run plug-in code that may call back into the host.
    UnloadAll();
    m_host.SetPluginEventPlayer({});
    m_host.SetPluginDirectory(nullptr);
}

size_t PluginHost::LoadFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        m_messages.push_back(folder + ": not a folder of plug-ins");
        return 0;
    }
    // Folder by folder, so that an entry another process removes while the scan runs
    // (a file or folder gone between listing and looking at it) skips that entry alone
    // instead of ending the scan and losing every module listed after it.
    std::vector<fs::path> files;
    std::vector<std::pair<fs::path, int>> folders{{fs::path(folder), 0}};
    while (!folders.empty()) {
        // The binding copies the entry; a reference into the vector would dangle after pop_back.
        const auto [at, depth] = folders.back();
        folders.pop_back();
        std::error_code listed;
        fs::directory_iterator it(at, listed), end;
        if (listed) {
            // The top folder was there a moment ago; a sub-folder that went is skipped.
            if (depth == 0)
                m_messages.push_back(folder + ": " + listed.message());
            continue;
        }
        // Two error codes are kept apart: "listed" ends the walk of this folder, while "looked"
        // concerns one entry, which is then simply not taken.
        for (; it != end; it.increment(listed)) {
            std::error_code looked;
            // A plug-in's own ".pkg" folder holds no modules; a deep tree is a link cycle.
            if (it->is_directory(looked)) {
                // The top folder has depth 0, so folders down to depth 8 are listed and those
                // below them are not. is_directory follows links, which is how a cycle can arise.
                if (it->path().extension() != ".pkg" && depth < 8)
                    folders.emplace_back(it->path(), depth + 1);
            } else if (it->is_regular_file(looked) && IsModuleFile(it->path())) {
                files.push_back(it->path());
            }
            if (listed)
                break;
        }
        // Files collected before the listing failed are kept and still loaded.
        if (listed && depth == 0)
            m_messages.push_back(folder + ": " + listed.message());
    }
    // Directory order is unspecified. Sorting gives a repeatable load order, which decides the
    // module a first-match lookup returns and, reversed, the order of unloading.
    std::sort(files.begin(), files.end());
    size_t added = 0;
    for (const auto& f : files)
        added += LoadModule(f.string()) ? 1 : 0;
    return added;
}

bool PluginHost::LoadModule(const std::string& path)
{
    // The terminating zero needs a byte too: with a field of 300 bytes, a path of 299 characters
    // fits and one of 300 is refused as needing 301.
    if (path.size() >= sizeof(SPPlatformFileSpecification::path)) {
        m_messages.push_back(path + ": the path needs " + std::to_string(path.size() + 1) +
                             " bytes; a plug-in's file specification holds 300");
        return false;
    }
    // The same file through another path (a link) is the same module.
    std::error_code ec;
    const auto real = std::filesystem::weakly_canonical(path, ec);
    for (const auto& m : m_modules) {
        std::error_code ec2;
        // A repeat answers false without a message, so LoadFolder does not count it. If the new
        // path cannot be resolved, only the literal paths are compared.
        if (m->Info().path == path || (!ec && std::filesystem::weakly_canonical(m->Info().path, ec2) == real))
            return false; // loaded already
    }
    // RTLD_LOCAL: modules built from the same framework never bind to each other's
    // symbols; RTLD_NODELETE: toolkit state of a module is never unmapped.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // dlerror may return null and clears the message it returns, so it is read once and kept.
        const char* e = dlerror();
        m_messages.push_back(path + ": " + (e ? e : "cannot be loaded"));
        return false;
    }
    psapi::PropertyList list;
    std::string error;
    if (!psapi::ReadModulePropertyList(handle, path, list, error)) {
        m_messages.push_back(path + ": " + error);
        return false;
    }
    PluginInfo info;
    info.path = path;
    info.extension = std::filesystem::path(path).extension().string();
    // These three properties are required. The chain stops at the first failure, so the message
    // describes that one.
    if (!list.GetCode(FourCC("kind"), info.kind, error) ||
        !list.GetPascalString(FourCC("name"), info.name, error) ||
        !list.GetCString(FourCC("8664"), info.entryName, error)) {
        m_messages.push_back(path + ": " + error);
        return false;
    }
    // For the optional properties, absence is fine, but one that is present and unreadable refuses
    // the whole module.
    if (list.Find(FourCC("catg")) && !list.GetPascalString(FourCC("catg"), info.category, error)) {
        m_messages.push_back(path + ": " + error);
        return false;
    }
    // Without 'hstm' the module keeps event code 0 and an empty unique string.
    if (list.Find(FourCC("hstm"))) {
        psapi::Terminology t;
        if (!list.GetTerminology(FourCC("hstm"), t, error)) {
            m_messages.push_back(path + ": " + error);
            return false;
        }
        info.eventClass = t.classID;
        info.eventId = t.eventID;
        info.uniqueString = t.uniqueString;
    }
    if (list.Find(kPersistentKey)) {
        int32_t v = 0;
        if (!list.GetInt32(kPersistentKey, v, error)) {
            m_messages.push_back(path + ": " + error);
            return false;
        }
        info.persistent = v != 0;
    }
    if (info.kind == PluginModule::kFormat && !ReadFormatProperties(list, info, error)) {
        m_messages.push_back(path + ": " + error);
        return false;
    }
    if (info.kind != PluginModule::kAutomation && info.kind != PluginModule::kFilter &&
        info.kind != PluginModule::kImport && info.kind != PluginModule::kFormat) {
        m_messages.push_back(path + ": plug-ins of kind " + psapi::CodeToText(info.kind) +
                             " are not run by this host");
        return false;
    }
    // The property list names the symbol to look up. Its type is not known here: PluginModule
    // casts the address to the automation or filter signature when it is called.
    void* entry = dlsym(handle, info.entryName.c_str());
    if (!entry) {
        const char* e = dlerror();
        m_messages.push_back(path + ": no entry point \"" + info.entryName + "\"" +
                             (e ? std::string(" (") + e + ")" : ""));
        return false;
    }
    // info is moved from here, so later lines read it through the module. Holding modules by
    // unique_ptr keeps their addresses stable when the vector grows; references and lookup results
    // point at them.
    m_modules.push_back(std::make_unique<PluginModule>(std::move(info), handle, entry));
    PluginModule& m = *m_modules.back();
    // The identifier is dropped; the call is made for the host's string table, which FindByEvent
    // reads back through ToText.
    if (!m.Info().uniqueString.empty())
        m_host.Strings().ToId(m.Info().uniqueString);
    if (m.IsAutomation() && m.Info().persistent) {
        // Persistent modules start with the host (a listener registers its notifiers).
        if (const SPErr err = EnsureReloaded(m))
            m_messages.push_back(path + ": \"Reload\" answered " + psapi::CodeToText(uint32_t(err)));
        else if (const SPErr e2 = CallAutomation(m, kSPInterfaceCaller, kSPInterfaceStartupSelector, nullptr))
            m_messages.push_back(path + ": \"Startup\" answered " + psapi::CodeToText(uint32_t(e2)));
        else
            m.started = true;
    }
    return true;
}

PluginModule* PluginHost::FindByName(const std::string& name) const
{
    for (const auto& m : m_modules)
        if (m->Info().name == name)
            return m.get();
    return nullptr;
}

// The argument is brought to the form ExtensionOfCode produces, so ".GRT" is compared as "grt".
// When several modules take the extension, the first one loaded wins.
PluginModule* PluginHost::FindFormat(const std::string& extension, bool write) const
{
    std::string e;
    for (const char c : extension)
        if (c != '.')
            e += char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& m : m_modules) {
        if (!m->IsFormat())
            continue;
        const auto& list = write ? m->Info().writeExtensions : m->Info().readExtensions;
        if (std::find(list.begin(), list.end(), e) != list.end())
            return m.get();
    }
    return nullptr;
}

// An empty string matches nothing; otherwise it would find the first module that declares no
// unique string.
PluginModule* PluginHost::FindByUniqueString(const std::string& unique) const
{
    for (const auto& m : m_modules)
        if (!unique.empty() && m->Info().uniqueString == unique)
            return m.get();
    return nullptr;
}

PluginModule* PluginHost::FindByEvent(DescriptorEventID event) const
{
    // The unique string takes precedence over the code. Text that no module declares falls through
    // to the search by code.
    if (auto text = m_host.Strings().ToText(event))
        if (PluginModule* m = FindByUniqueString(*text))
            return m;
    PluginModule* found = nullptr;
    for (const auto& m : m_modules)
        if (m->Info().eventId == event) {
            if (found)
                return nullptr; // several declare it: only the unique string tells them apart
            found = m.get();
        }
    return found;
}

// The counterpart of FindByEvent, with the same preference for the unique string. A code shared by
// two modules is still returned here, although the search by code refuses it as ambiguous.
DescriptorEventID PluginHost::EventOf(const PluginModule& module) const
{
    return module.Info().uniqueString.empty() ? module.Info().eventId
                                              : m_host.Strings().ToId(module.Info().uniqueString);
}

SPErr PluginHost::CallAutomation(PluginModule& m, const char* caller, const char* selector,
                                 PIActionParameters* params)
{
    PSActionsPlugInMessage message{};
    message.d.SPCheck = kSPValidSPMessageData;
    message.d.self = m.Ref();
    message.d.globals = m.Globals();
    message.d.basic = m_host.BasicSuite();
    message.actionParameters = params;
    ++m.depth;
    const SPErr err = m.AutomationEntry()(caller, selector, &message);
    --m.depth;
    // Each call builds a new message, so a globals pointer the plug-in stored in this one must be
    // saved for the next call to see it. This happens on an error answer too.
    m.Globals() = message.d.globals;
    return err;
}

// Sends Reload until it succeeds once. A failure leaves the flag clear, so the next play repeats
// it; UnloadAll clears it again.
SPErr PluginHost::EnsureReloaded(PluginModule& m)
{
    if (m.reloaded)
        return psapi::kNoErr;
    const SPErr err = CallAutomation(m, kSPAccessCaller, kSPAccessReloadSelector, nullptr);
    if (err == 0)
        m.reloaded = true;
    return err;
}

SPErr PluginHost::Play(PluginModule& m, const psapi::ActionDescriptor* descriptor, int32_t option,
                       std::unique_ptr<psapi::ActionDescriptor>* result)
{
    // Both refusals come before the dispatch, so they hold for every kind of module and no plug-in
    // code has run yet. Descriptors not marked as coming from text skip them.
    if (descriptor && descriptor->IsFromText()) {
        // Recorded parameters never reach the helpers, nor carry addresses.
        if (m.Info().IsHidden()) {
            m_host.SetLastError("hidden plug-in \"" + m.Info().name +
                                "\" is played by plug-ins only, not from recorded parameters");
            return psapi::kPSParamErr;
        }
        if (CarriesAddress(*descriptor)) {
            m_host.SetLastError(
                "recorded parameters carry an address key ('Pntr', 'Rapp', 'RapD' or 'Prgs')");
            return psapi::kPSParamErr;
        }
    }
    return suites::Guarded([&]() -> SPErr {
        if (m.IsFilter())
            return FilterCall::Run(m_host, m, descriptor, option, result);
        if (m.IsImport())
            return ImportCall::Run(m_host, m, descriptor, option, result);
        if (m.IsFormat()) {
            m_host.SetLastError("format module \"" + m.Info().name +
                                "\" opens and saves files; it plays no event");
            return psapi::kPSParamErr;
        }
        if (const SPErr err = EnsureReloaded(m))
            return err;
        PIActionParameters params{};
        params.playInfo = option;
        params.recordInfo = option;
        // The plug-in gets its own copy, which it may change or replace without touching the
        // caller's const descriptor. The pointer is remembered for the comparison after the call.
        auto* given = descriptor ? new psapi::ActionDescriptor(*descriptor) : nullptr;
        params.descriptor = given;
        const int depth = ChannelPorts::BeginCall();
        const SPErr err = CallAutomation(m, kPSPhotoshopCaller, kPSDoIt, &params);
        ChannelPorts::EndCall(depth);
        // The host owns what it gave and what the plug-in left.
        std::unique_ptr<psapi::ActionDescriptor> left(params.descriptor);
        // If the plug-in kept the descriptor, "left" already owns it and deleting it here would
        // free it twice. If it put in another one or null, nothing else owns the copy.
        if (params.descriptor != given)
            delete given;
        // The descriptor is handed over even when the call answered an error; without a result
        // pointer it is freed on return.
        if (result)
            *result = std::move(left);
        return err;
    });
}

void PluginHost::UnloadAll()
{
    // Runs in reverse load order, with Shutdown before Unload and only for modules that were
    // started. Answers are ignored. Clearing the flags makes a second call do nothing, as when the
    // destructor follows an explicit call.
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        PluginModule& m = **it;
        if (!m.IsAutomation() || !m.reloaded)
            continue;
        if (m.started)
            CallAutomation(m, kSPInterfaceCaller, kSPInterfaceShutdownSelector, nullptr);
        CallAutomation(m, kSPAccessCaller, kSPAccessUnloadSelector, nullptr);
        m.started = m.reloaded = false;
    }
}

// Ref() creates a missing reference during the comparison, so a null argument matches no module.
PluginModule* PluginHost::ByRef(SPPlugin* plugin) const
{
    // The reference is compared, never followed: a plug-in may hand in anything.
    for (const auto& k : m_modules)
        if (k->Ref() == plugin)
            return k.get();
    return nullptr;
}

// When the reference is unknown, the answer is false and path keeps its old value; Name behaves
// the same way.
bool PluginHost::FilePath(SPPlugin* plugin, std::string& path)
{
    const PluginModule* m = ByRef(plugin);
    if (m)
        path = m->Info().path;
    return m != nullptr;
}

bool PluginHost::Name(SPPlugin* plugin, std::string& name)
{
    const PluginModule* m = ByRef(plugin);
    if (m)
        name = m->Info().name;
    return m != nullptr;
}

} // namespace tvrk::host
