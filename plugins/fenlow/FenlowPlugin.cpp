#include "plugins/fenlow/FenlowPlugin.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/RepeatInfo.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/SampleUtilities.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using tvrk::framework::AutoRapport;

namespace {

constexpr DescriptorEventID kAll = FourCC("All ");

// The module-wide state: the switch, the per-document flags, and what the notifier
// keeps between events.
struct Module
{
    bool on = true;
    bool documentFlag = false;
    std::vector<std::pair<int32_t, bool>> documents;
    DescriptorEventID rapportEvent = 0;
    bool refused = false;
    DescriptorEventID lastEvent = 0;
    std::vector<int32_t> targets, savedTargets;
    struct Position
    {
        int32_t id;
        double top, left;
    };
    std::vector<Position> snapshot;
    fenlow::Offsets pending{};
} g;

// The monitor's state lines are set-up details of the host's plug-ins: logged under the
// domain "Cv Fenlow", which the host shows when asked to be verbose, so that a command's
// output stays its answer alone.
void Say(const char* line)
{
    g_log(FenlowPlugin::kLogDomain, G_LOG_LEVEL_MESSAGE, "%s", line);
}

void RecordDocument(int32_t id, bool flag)
{
    for (auto& [doc, value] : g.documents)
        if (doc == id) {
            value = flag;
            return;
        }
    g.documents.emplace_back(id, flag);
}

using tvrk::CheckStatus;

// A descriptor the host handed out, freed on every way out.
class Held
{
public:
    Held() = default;
    ~Held()
    {
        if (m_d && DescriptorSuite())
            DescriptorSuite()->Free(m_d);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    PIActionDescriptor* Out() { return &m_d; }
    PIActionDescriptor Get() const { return m_d; }

private:
    PIActionDescriptor m_d = nullptr;
};

SPErr TargetInteger(DescriptorClassID cls, DescriptorKeyID key, int32_t& value, uint32_t index = 0)
{
    Held d;
    if (const SPErr err = GetTargetProperty(cls, key, d.Out(), index))
        return err;
    if (!d.Get())
        return psapi::kErrParm;
    return RequireDescriptorSuite().GetInteger(d.Get(), key, &value);
}

// 'Top ' and 'Left' of the layer's bounds (the layer n, or the target for 0).
SPErr LayerPosition(DescriptorTypeID boundsKey, uint32_t index, double& top, double& left)
{
    const PSActionDescriptorSuite5& suite = RequireDescriptorSuite();
    Held d;
    if (const SPErr err = GetTargetProperty(FourCC("Lyr "), boundsKey, d.Out(), index))
        return err;
    if (!d.Get())
        return psapi::kErrParm;
    DescriptorClassID cls = 0;
    Held bounds;
    if (const SPErr err = suite.GetObject(d.Get(), boundsKey, &cls, bounds.Out()))
        return err;
    DescriptorUnitID unit = 0;
    if (const SPErr err = suite.GetUnitFloat(bounds.Get(), FourCC("Top "), &unit, &top))
        return err;
    return suite.GetUnitFloat(bounds.Get(), FourCC("Left"), &unit, &left);
}

} // namespace

bool FenlowSwitch()
{
    return g.on;
}

void ResetFenlowModuleForTests()
{
    g = Module{};
}

bool FenlowDocumentFlag(int32_t documentId, bool* known)
{
    for (const auto& [doc, value] : g.documents)
        if (doc == documentId) {
            if (known)
                *known = true;
            return value;
        }
    if (known)
        *known = false;
    return false;
}

FenlowPlugin::~FenlowPlugin() = default;

const char* FenlowPlugin::AboutDescription() const
{
    return "Follows the Move tool in documents that use automatic rapport.";
}

SPErr FenlowPlugin::Reload(PSActionsPlugInMessage* message)
{
    AutomationPlugin::Reload(message);
    if (const PSActionControlSuite6* control = ActionControlSuite())
        control->StringIDToTypeID(kRapportUniqueString, &g.rapportEvent);
    return 0;
}

SPErr FenlowPlugin::Startup(PSActionsPlugInMessage*)
{
    if (const SPErr err = ReadHostVersion(m_hostVersion))
        return err;
    const PSActionControlSuite6& control = RequireActionControlSuite();
    struct Name
    {
        const char* text;
        DescriptorTypeID* id;
    };
    for (const Name& n : {Name{"enter", &m_enter}, Name{"mouse", &m_mouse}, Name{"exit", &m_exit},
                          Name{"toolModalStateChanged", &m_toolModal},
                          Name{"kcanDispatchWhileModal", &m_dispatchWhileModal}, Name{"bounds", &m_bounds}})
        if (const SPErr err = control.StringIDToTypeID(n.text, n.id))
            return err;
    m_listening = false;
    Say("Cv FenlowPlugin Init.");
    {
        CStPrefFileXML preferences(NString(kPreferencesFile), NString("Tavorin Software"));
        bool on = true;
        g.on = PrefGetBool("Listener.Active", &on) ? on : true;
    }
    return g.on ? StartListening() : 0;
}

namespace {

void Notifier(DescriptorEventID event, PIActionDescriptor descriptor, int32_t, void* data)
{
    if (auto* plugin = static_cast<FenlowPlugin*>(data))
        plugin->Notify(event, descriptor);
}

} // namespace

SPErr FenlowPlugin::StartListening()
{
    if (m_listening)
        return 0;
    if (const SPErr err = RequireActionControlSuite().AddNotify(PluginRef(), kAll, Notifier, this))
        return err;
    m_listening = true;
    Say("Cv FenlowPlugin Listener On.");
    return 0;
}

SPErr FenlowPlugin::StopListening()
{
    if (!m_listening)
        return 0;
    if (const SPErr err = RequireActionControlSuite().RemoveNotify(PluginRef(), kAll))
        return err;
    m_listening = false;
    Say("Cv FenlowPlugin Listener Off.");
    return 0;
}

SPErr FenlowPlugin::Shutdown(PSActionsPlugInMessage*)
{
    return StopListening();
}

SPErr FenlowPlugin::ReadScriptParameters(PIActionParameters* parameters)
{
    if (!parameters)
        return 0;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    PIActionDescriptor d = parameters->descriptor;
    if (!d || !suite) {
        m_dialogMode = parameters->playInfo;
        return 0;
    }
    const auto raise = [this](SPErr err) {
        SetStatus(err);
        throw static_cast<AutomationPlugin*>(this);
    };
    uint8_t has = 0;
    if (const SPErr err = suite->HasKey(d, FourCC("Cmd "), &has))
        raise(err);
    if (!has)
        return 0;
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID command = 0;
    if (const SPErr err = suite->GetEnumerated(d, FourCC("Cmd "), &type, &command))
        raise(err);
    if (command == FourCC("Writ")) {
        has = 0;
        if (const SPErr err = suite->HasKey(d, FourCC("XRap"), &has))
            raise(err);
        if (!has)
            return 0;
        uint32_t length = 0;
        if (const SPErr err = suite->GetStringLength(d, FourCC("XRap"), &length))
            raise(err);
        // Read exactly as long as the descriptor says, ended here; an object past the
        // reader's bound is not read at all.
        if (length <= kMaxParameterObjectBytes) {
            std::string text(size_t(length) + 1, '\0');
            if (const SPErr err = suite->GetString(d, FourCC("XRap"), text.data(), length + 1))
                raise(err);
            text.resize(std::min(std::strlen(text.c_str()), size_t(length)));
            if (const std::optional<bool> active = fenlow::AutoRapportActiveOf(text)) {
                PSDocumentInfo info;
                if (PSReadDocumentInfo(info) == 0) {
                    g.documentFlag = *active;
                    RecordDocument(info.documentID, *active);
                }
            }
        }
    }
    m_dialogMode = parameters->playInfo;
    return Status();
}

int32_t FenlowPlugin::RunSettingsDialog(bool& on)
{
    return ShowFenlowSettings(nullptr, on, FenlowStoredLanguage());
}

void FenlowPlugin::ShowMessage(int n)
{
    const std::string text = FenlowMessageText(n, FenlowStoredLanguage());
    if (HasToolkitDisplay()) {
        ShowFenlowMessage(text, FenlowMessageCaption());
        return;
    }
    std::fprintf(stderr, "%s: %s\n", FenlowMessageCaption().c_str(), text.c_str());
}

SPErr FenlowPlugin::RunMain()
{
    if (m_dialogMode != 1) {
        ReadTargetLayers();
        TakeSnapshot();
        return 0;
    }
    bool on = g.on;
    if (RunSettingsDialog(on) != 1)
        return psapi::kPSUserCanceledErr;
    g.on = on;
    {
        CStPrefFileXML preferences(NString(kPreferencesFile), NString("Tavorin Software"));
        PrefSetBool("Listener.Active", g.on);
    }
    return g.on ? StartListening() : StopListening();
}

// ---- the document operations ----------------------------------------------------------

int32_t FenlowPlugin::InHistoryState(int32_t (FenlowPlugin::*operation)())
{
    try {
        const PSActionReferenceSuite3& references = RequireReferenceSuite();
        PIActionReference reference = nullptr;
        CheckStatus(references.Make(&reference));
        struct FreeReference
        {
            const PSActionReferenceSuite3& suite;
            PIActionReference r;
            ~FreeReference() { suite.Free(r); }
        } freeReference{references, reference};
        CheckStatus(references.PutEnumerated(reference, FourCC("Dcmn"), FourCC("Ordn"), FourCC("Trgt")));
        const ASZStringSuite1& strings = RequireZStringSuite();
        ASZString name = nullptr;
        CheckStatus(strings.MakeFromCString(kStepName, std::strlen(kStepName), &name));
        struct ReleaseName
        {
            const ASZStringSuite1& suite;
            ASZString n;
            ~ReleaseName() { suite.Release(n); }
        } releaseName{strings, name};
        struct Call
        {
            FenlowPlugin* self;
            int32_t (FenlowPlugin::*operation)();
            int32_t result = 0;
        } call{this, operation};
        const auto run = [](void* data) -> SPErr {
            auto* c = static_cast<Call*>(data);
            try {
                c->result = (c->self->*c->operation)();
            } catch (int32_t code) {
                c->result = code;
            } catch (...) {
                c->result = tvrk::StatusOfFailure(std::current_exception(), "fenlow step", fenlow::kFailure);
            }
            return 0;
        };
        CheckStatus(SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1));
        struct Watch
        {
            ~Watch() { SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 0); }
        } watch;
        CheckStatus(RequireActionControlSuite().SuspendHistory(reference, run, &call, name));
        return call.result;
    } catch (int32_t code) {
        return code;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, fenlow::kFailure);
    }
}

bool FenlowPlugin::ResourcesHelperAnswers() const
{
    int32_t size = 0;
    const int32_t status = TvrkRdWrRsrcCaller::GetResourceSize(&size, FourCC("RapL"), 1);
    return status == 0 || status == -109;
}

int32_t FenlowPlugin::ReadState()
{
    g.documentFlag = false;
    CheckStatus(PSReadDocumentInfo(m_document));
    CheckStatus(PSGetLayerListEx(m_document.layerCount, m_layers));
    CheckStatus(PSGetChannelList(m_document.channelCount, m_channels));
    // As the monitor always has: the locks are not put back. Unlocking selects a working
    // layer; the user's selection is put back, so that reading the state never changes
    // what the next move applies to.
    std::vector<int32_t> targets(size_t(std::max(m_document.layerCount, 0)) + 2);
    int32_t count = int32_t(targets.size());
    const bool collected = PSCollectTargetLayerIDs(targets.data(), count) == 0 && count > 0;
    CheckStatus(PSUnlockLayers(m_layers));
    if (collected)
        CheckStatus(PSReselectTargetLayers(targets.data(), count));
    if (!ResourcesHelperAnswers()) {
        ShowMessage(2);
        return 0;
    }
    CheckStatus(TvrkRdWrRsrcCaller::ReadRapL(m_record));
    g.documentFlag = fenlow::IsSetUp(m_record);
    RecordDocument(m_document.documentID, g.documentFlag);
    return 0;
}

int32_t FenlowPlugin::ApplyMove()
{
    if (g.refused) {
        ShowMessage(4);
        return 0;
    }
    if (!ResourcesHelperAnswers()) {
        ShowMessage(1);
        return 0;
    }
    CheckStatus(TvrkRdWrRsrcCaller::ReadRapL(m_record));
    {
        Held alpha;
        if (GetTargetProperty(FourCC("Chnl"), FourCC("AChn"), alpha.Out()) == 0 && alpha.Get()) {
            ShowMessage(5);
            return 0;
        }
    }
    const int32_t added = fenlow::AddMove(m_record, g.savedTargets, g.pending);
    CheckStatus(TvrkRdWrRsrcCaller::WriteRapL(m_record));
    return added;
}

int32_t FenlowPlugin::Rescale()
{
    if (g.refused) {
        ShowMessage(4);
        return 0;
    }
    if (!ResourcesHelperAnswers()) {
        ShowMessage(3);
        return 0;
    }
    CheckStatus(TvrkRdWrRsrcCaller::ReadRapL(m_record));
    if (!fenlow::IsSetUp(m_record))
        return fenlow::kStop;
    CheckStatus(PSReadDocumentInfo(m_document));
    const int32_t width = int32_t(std::clamp(m_document.width, 0.0, 2147483647.0));
    const int32_t height = int32_t(std::clamp(m_document.height, 0.0, 2147483647.0));
    // The description as stored: its tile is the size the offsets were taken at.
    CheckStatus(TvrkRdWrRsrcCaller::ReadRepeatInfo(&m_repeat, width, height, INT32_MAX, false, nullptr));
    if (const int32_t stop = fenlow::RescaleOffsets(m_record, m_document.width, m_document.height, m_repeat))
        return stop;
    CheckStatus(TvrkRdWrRsrcCaller::WriteRapL(m_record));
    ScaleRepeatInfo(&m_repeat, width, height);
    return TvrkRdWrRsrcCaller::WriteRepeatInfo(&m_repeat);
}

// ---- what the notifier follows --------------------------------------------------------

void FenlowPlugin::ReadTargetLayers()
{
    g.refused = false;
    bool multiple = false, group = false;
    if (PSHasMultipleTargetLayers(multiple) == 0 && multiple)
        g.refused = true;
    else if (PSIsTargetLayerGroup(group) == 0 && group)
        g.refused = true;
    g.targets.clear();
    int32_t id = 0;
    CheckStatus(TargetInteger(FourCC("Lyr "), FourCC("LyrI"), id));
    g.targets.push_back(id);
    Held d;
    CheckStatus(GetTargetProperty(FourCC("Lyr "), FourCC("LnkL"), d.Out()));
    if (!d.Get())
        return;
    PIActionList list = nullptr;
    if (RequireDescriptorSuite().GetList(d.Get(), FourCC("LnkL"), &list) != 0 || !list)
        return;
    const PSActionListSuite3& lists = RequireListSuite();
    struct FreeList
    {
        const PSActionListSuite3& suite;
        PIActionList l;
        ~FreeList() { suite.Free(l); }
    } freeList{lists, list};
    uint32_t count = 0;
    CheckStatus(lists.GetCount(list, &count));
    for (uint32_t i = 0; i < count && g.targets.size() < fenlow::kMaxTargets; ++i) {
        DescriptorTypeID type = 0;
        CheckStatus(lists.GetType(list, i, &type));
        int32_t linked = 0;
        if (type == psapi::kTypeReference) {
            PIActionReference r = nullptr;
            CheckStatus(lists.GetReference(list, i, &r));
            uint32_t identifier = 0;
            const SPErr err = RequireReferenceSuite().GetIdentifier(r, &identifier);
            RequireReferenceSuite().Free(r);
            CheckStatus(err);
            linked = int32_t(identifier);
        } else {
            CheckStatus(lists.GetInteger(list, i, &linked));
        }
        g.targets.push_back(linked);
    }
}

void FenlowPlugin::TakeSnapshot()
{
    int32_t count = 0;
    if (PSGetDocumentLayerCount(&count) != 0)
        return;
    g.snapshot.clear();
    for (int32_t n = 1; n <= count; ++n) {
        int32_t id = 0;
        double top = 0, left = 0;
        if (TargetInteger(FourCC("Lyr "), FourCC("LyrI"), id, uint32_t(n)) != 0 ||
            LayerPosition(m_bounds, uint32_t(n), top, left) != 0)
            return;
        g.snapshot.push_back({id, top, left});
    }
}

bool FenlowPlugin::TargetPosition(int32_t& id, double& top, double& left) const
{
    return TargetInteger(FourCC("Lyr "), FourCC("LyrI"), id) == 0 &&
           LayerPosition(m_bounds, 0, top, left) == 0;
}

void FenlowPlugin::FollowTool(PIActionDescriptor d)
{
    const PSActionDescriptorSuite5& suite = RequireDescriptorSuite();
    uint8_t dispatch = 0;
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID kind = 0, state = 0;
    if (suite.GetBoolean(d, m_dispatchWhileModal, &dispatch) != 0 || !dispatch)
        return;
    if (suite.GetEnumerated(d, FourCC("Knd "), &type, &kind) != 0 || kind != m_mouse)
        return;
    if (suite.GetEnumerated(d, FourCC("Stte"), &type, &state) != 0)
        return;
    int32_t id = 0;
    double top = 0, left = 0;
    if (!TargetPosition(id, top, left))
        return;
    const auto known =
        std::find_if(g.snapshot.begin(), g.snapshot.end(), [&](const auto& p) { return p.id == id; });
    if (state == m_enter) {
        if (known == g.snapshot.end())
            g.snapshot.push_back({id, top, left});
        ReadTargetLayers();
    } else if (state == m_exit && known != g.snapshot.end()) {
        g.savedTargets = g.targets;
        g.pending = {top - known->top, left - known->left, 0, 0, 0, 0};
        InHistoryState(&FenlowPlugin::ApplyMove);
        TakeSnapshot();
    }
}

void FenlowPlugin::Notify(DescriptorEventID event, PIActionDescriptor descriptor)
{
    try {
        Handle(event, descriptor);
    } catch (...) { // every host event comes here: one without a target document is routine, not a fault
    }
    g.lastEvent = event;
}

void FenlowPlugin::Handle(DescriptorEventID e, PIActionDescriptor d)
{
    int32_t mode = 0;
    if (PSGetDocumentMode(&mode) != 0 || uint32_t(mode) == psapi::kModeBitmap ||
        uint32_t(mode) == psapi::kModeIndexed)
        return;
    const PSActionDescriptorSuite5& suite = RequireDescriptorSuite();
    DescriptorClassID k = FourCC("null");
    bool t = false;
    if (d) {
        PIActionReference target = nullptr;
        if (suite.GetReference(d, FourCC("null"), &target) == 0 && target) {
            t = true;
            RequireReferenceSuite().GetDesiredClass(target, &k);
            RequireReferenceSuite().Free(target);
        }
    }
    const auto targetsAndSnapshot = [&]() {
        ReadTargetLayers();
        if (t)
            TakeSnapshot();
        return t;
    };
    if (e == FourCC("save")) {
        // A 'save' right after a close is the close's own save, but a copy saved aside
        // ('Cpy ' true, as the colorations plug-in saves) closes nothing: the user's
        // unsaved work stays open.
        uint8_t copy = 0;
        if (d && suite.GetBoolean(d, FourCC("Cpy "), &copy) == 0 && copy) {
        } else if (g.lastEvent == FourCC("Cls ")) {
            PSCloseDocument(ActionControlSuite(), DescriptorSuite());
            return;
        }
    } else if (e == FourCC("Opn ") || e == FourCC("Rvrt") || e == FourCC("Cls ")) {
        InHistoryState(&FenlowPlugin::ReadState);
        if (!g.documentFlag)
            return;
        if (!targetsAndSnapshot())
            return;
    }
    if (k == FourCC("Dcmn")) {
        if (e == FourCC("Mk  ") || e == FourCC("Dplc")) {
            InHistoryState(&FenlowPlugin::ReadState);
            if (!g.documentFlag || !targetsAndSnapshot())
                return;
        } else if (e == FourCC("slct")) {
            int32_t id = 0;
            if (PSGetDocumentID(&id) != 0) {
                g.documentFlag = false;
                return;
            }
            bool known = false;
            g.documentFlag = FenlowDocumentFlag(id, &known);
            if (!known)
                InHistoryState(&FenlowPlugin::ReadState);
            if (!g.documentFlag)
                return;
            ReadTargetLayers();
            TakeSnapshot();
        }
    }
    if (k == FourCC("SnpS") && e == FourCC("slct")) {
        InHistoryState(&FenlowPlugin::ReadState);
        if (!g.documentFlag || !targetsAndSnapshot())
            return;
    }
    if (k == FourCC("HstS") && e == FourCC("slct") && !targetsAndSnapshot())
        return;
    if (!g.documentFlag)
        return;
    if (e == FourCC("ImgS") || e == FourCC("CnvS") || e == FourCC("Crop") || e == FourCC("CnvM")) {
        InHistoryState(&FenlowPlugin::Rescale);
        if (!t)
            return;
    }
    if (k == FourCC("Actn")) {
        if (e == FourCC("Ply ") && !targetsAndSnapshot())
            return;
    } else if (k == FourCC("Lyr ") || k == FourCC("null")) {
        static const DescriptorEventID kFollowed[] = {
            FourCC("Mk  "), FourCC("Dplc"), FourCC("Dlt "), FourCC("setd"), FourCC("Lnk "),
            FourCC("Unlk"), FourCC("undo"), FourCC("copy"), FourCC("cut "), FourCC("past"),
            FourCC("FltI"), FourCC("Mrg2"), FourCC("MrgV"), FourCC("Ply ")};
        if (e == FourCC("slct")) {
            ReadTargetLayers();
            if (!t)
                return;
        } else if (e == g.rapportEvent ||
                   std::find(std::begin(kFollowed), std::end(kFollowed), e) != std::end(kFollowed)) {
            if (!targetsAndSnapshot())
                return;
        }
        DescriptorKeyID key = 0;
        if (e == FourCC("move") && m_hostVersion <= 0x140000)
            key = FourCC("T   ");
        else if (e == FourCC("Trnf"))
            key = FourCC("Ofst");
        else if (e == FourCC("copy"))
            key = FourCC("T   ");
        DescriptorClassID cls = 0;
        Held offset;
        if (key && d && suite.GetObject(d, key, &cls, offset.Out()) == 0 && offset.Get()) {
            fenlow::Offsets pending{};
            struct Axis
            {
                DescriptorKeyID key;
                size_t pixels, relative, percent;
            };
            for (const Axis& a : {Axis{FourCC("Hrzn"), 1, 3, 5}, Axis{FourCC("Vrtc"), 0, 2, 4}}) {
                DescriptorUnitID unit = 0;
                double value = 0;
                CheckStatus(suite.GetUnitFloat(offset.Get(), a.key, &unit, &value));
                if (unit == FourCC("#Pxl"))
                    pending[a.pixels] = value;
                else if (unit == FourCC("#Rlt"))
                    pending[a.relative] = value;
                else if (unit == FourCC("#Prc"))
                    pending[a.percent] = value;
            }
            g.savedTargets = g.targets;
            g.pending = pending;
            InHistoryState(&FenlowPlugin::ApplyMove);
        }
    }
    if (m_hostVersion >= 0x110000 && k == FourCC("null") && e == m_toolModal && d)
        FollowTool(d);
}
