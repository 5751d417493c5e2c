/*
 * Builds and plays the host events that create, change, delete, move, select, show and hide
 * channels. Most functions fill an event builder with a target reference under 'null', add an
 * options object or a destination under 'T   ' where the event needs one, and play it; the host's
 * code is the result. Small local helpers hold the shapes that several commands share. Two
 * functions work on many channels at once, by batches of names or by a list of channel records,
 * and the last one turns a channel record into the colour components that the option commands
 * accept.
 */
#include "framework/host/docport/PSChannelCommands.h"

#include "framework/host/docport/PSEventBuilder.h"
#include "platform/psapi/PSCodes.h"

namespace {

// The keys of a channel's options object, in their order.
void PutOptions(PSEventBuilder& options, const char* name, const int32_t* opacity,
                DescriptorClassID colorClass, int32_t count, const PSColorComponent* components,
                const DescriptorEnumID* indication, bool needClass)
{
    // Each null pointer leaves its key out of the object, so a caller passes only the options it
    // wants to send.
    if (name)
        options.UnicodeText(FourCC("Nm  "), name);
    // With needClass set, a colour whose class is 0 is left out. Without it the components alone
    // decide, and the object is sent with whatever class was given.
    if (components && count > 0 && (!needClass || colorClass != 0)) {
        PSEventBuilder color = options.Nested();
        for (int32_t k = 0; k < count; ++k) {
            const PSColorComponent& c = components[k];
            // A unit of 0 marks a plain number; any other unit is sent along with the value.
            if (c.unit)
                color.UnitFloat(c.key, c.unit, c.value);
            else
                color.Float(c.key, c.value);
        }
        // The colour is attached only after the loop has filled it with all its components, in the
        // order of the array.
        options.Object(FourCC("Clr "), colorClass, color);
    }
    if (opacity)
        options.Integer(FourCC("Opct"), *opacity);
    if (indication)
        options.Enumerated(FourCC("ClrI"), FourCC("MskI"), *indication);
}

// Shared by the option and rename commands: 'null' says which channel is changed, the current
// target, and 'T   ' carries the new values as an object of class cls. The callback fills that
// object before it is attached.
SPErr SetTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                       DescriptorClassID cls, const std::function<void(PSEventBuilder&)>& fill)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefTarget(FourCC("Chnl")));
    PSEventBuilder options = e.Nested();
    fill(options);
    e.Object(FourCC("T   "), cls, options);
    return e.Play(FourCC("setd"), psapi::kDialogSilent);
}

SPErr Rename(PSControl control, PSDescriptors descriptors, PSReferences references, const char* name,
             DescriptorClassID cls)
{
    // A missing name is refused before anything is built, so no event without a name is played.
    if (!name)
        return psapi::kErrPARM;
    return SetTargetChannel(control, descriptors, references, cls,
                            [&](PSEventBuilder& o) { o.UnicodeText(FourCC("Nm  "), name); });
}

// For events that need nothing but the target channel, such as delete and duplicate. It plays with
// the don't-display dialog mode, while the set, show, move and select events use the silent one.
SPErr OnTarget(PSControl control, PSDescriptors descriptors, PSReferences references, DescriptorEventID event)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefTarget(FourCC("Chnl")));
    return e.Play(event, psapi::kDialogDontDisplay);
}

SPErr Show(PSControl control, PSDescriptors descriptors, PSReferences references, PSLists lists,
           const std::vector<PSNameObject>& names, bool show)
{
    PSEventBuilder e(control, descriptors, references, lists);
    // The channels go in as one list, so a single event shows or hides all of them.
    e.ReferenceList(FourCC("null"), names);
    return e.Play(show ? FourCC("Shw ") : FourCC("Hd  "), psapi::kDialogSilent);
}

} // namespace

SPErr PSMakeChannel(PSControl control, PSDescriptors descriptors, const char* name, const int32_t* opacity,
                    DescriptorClassID colorClass, int32_t count, const PSColorComponent* components,
                    const DescriptorEnumID* indication)
{
    // Built without a reference suite, because the event names no existing channel: the new one is
    // described entirely by the object under 'Nw  '.
    PSEventBuilder e(control, descriptors);
    PSEventBuilder channel = e.Nested();
    PutOptions(channel, name, opacity, colorClass, count, components, indication, false);
    e.Object(FourCC("Nw  "), FourCC("Chnl"), channel);
    return e.Play(FourCC("Mk  "), psapi::kDialogDontDisplay);
}

SPErr PSSetChannelOptions(PSControl control, PSDescriptors descriptors, PSReferences references,
                          const char* name, const int32_t* opacity, DescriptorClassID colorClass,
                          int32_t count, const PSColorComponent* components,
                          const DescriptorEnumID* indication)
{
    // The class of the options object follows the indication: 'Spot' gives 'SCch', while another
    // value or a null pointer gives 'Chnl'. A caller changing a spot channel therefore has to pass
    // the indication even if it stays the same.
    const DescriptorClassID cls =
        indication && *indication == FourCC("Spot") ? FourCC("SCch") : FourCC("Chnl");
    return SetTargetChannel(control, descriptors, references, cls, [&](PSEventBuilder& o) {
        PutOptions(o, name, opacity, colorClass, count, components, indication, true);
    });
}

SPErr PSRenameTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                            const char* name)
{
    return Rename(control, descriptors, references, name, FourCC("Chnl"));
}

SPErr PSRenameTargetSpotChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                                const char* name)
{
    // Differs from the plain rename only in the class of the options object.
    return Rename(control, descriptors, references, name, FourCC("SCch"));
}

SPErr PSDeleteTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    return OnTarget(control, descriptors, references, FourCC("Dlt "));
}

SPErr PSDeleteChannel(PSControl control, PSDescriptors descriptors, PSReferences references, uint32_t index)
{
    PSEventBuilder e(control, descriptors, references);
    // Names the channel by index, so the current target plays no part in which one is deleted.
    e.Reference(FourCC("null"), PSRefIndex(FourCC("Chnl"), index));
    return e.Play(FourCC("Dlt "), psapi::kDialogDontDisplay);
}

SPErr PSDuplicateTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references)
{
    return OnTarget(control, descriptors, references, FourCC("Dplc"));
}

SPErr PSMoveTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                          uint32_t index)
{
    PSEventBuilder e(control, descriptors, references);
    // 'null' names the channel that moves and 'T   ' the place it moves to, given as a channel
    // index.
    e.Reference(FourCC("null"), PSRefTarget(FourCC("Chnl")))
        .Reference(FourCC("T   "), PSRefIndex(FourCC("Chnl"), index));
    return e.Play(FourCC("move"), psapi::kDialogSilent);
}

SPErr PSSelectChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                      DescriptorEnumID value)
{
    PSEventBuilder e(control, descriptors, references);
    e.Reference(FourCC("null"), PSRefEnum(FourCC("Chnl"), FourCC("Chnl"), value));
    return e.Play(FourCC("slct"), psapi::kDialogSilent);
}

SPErr PSShowChannelByIndex(PSControl control, PSDescriptors descriptors, PSReferences references,
                           PSLists lists, uint32_t index, bool show)
{
    return Show(control, descriptors, references, lists, {PSRefIndex(FourCC("Chnl"), index)}, show);
}

SPErr PSShowChannelByEnum(PSControl control, PSDescriptors descriptors, PSReferences references,
                          PSLists lists, DescriptorEnumID value, bool show)
{
    return Show(control, descriptors, references, lists, {PSRefEnum(FourCC("Chnl"), FourCC("Chnl"), value)},
                show);
}

SPErr PSShowChannelByName(PSControl control, PSDescriptors descriptors, PSReferences references,
                          PSLists lists, const char* name, bool show)
{
    return Show(control, descriptors, references, lists, {PSRefName(FourCC("Chnl"), name)}, show);
}

SPErr PSShowTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                          PSLists lists, bool show)
{
    return Show(control, descriptors, references, lists, {PSRefTarget(FourCC("Chnl"))}, show);
}

// Plays the marked names in groups of at most kPSMaxChannelReferences. A name counts only where
// both vectors have an entry, so the shorter one sets the end. The first failure stops the work,
// and groups already played are not undone.
SPErr PSShowChannelsByName(PSControl control, PSDescriptors descriptors, PSReferences references,
                           PSLists lists, std::vector<std::string>& names, std::vector<bool>& bits, bool show)
{
    std::vector<PSNameObject> batch;
    SPErr err = psapi::kNoErr;
    bool played = false;
    for (size_t k = 0; k < bits.size() && k < names.size() && !err; ++k) {
        if (!bits[k])
            continue;
        batch.push_back(PSRefName(FourCC("Chnl"), names[k].c_str()));
        if (batch.size() == kPSMaxChannelReferences) {
            err = Show(control, descriptors, references, lists, batch, show);
            batch.clear();
            played = true;
        }
    }
    // Plays the remainder. When the marked names fill the groups exactly, the batch is empty and
    // played is true, so no extra event follows. When no name is marked, played is still false and
    // one event with an empty list is played.
    if (!err && (!batch.empty() || !played))
        err = Show(control, descriptors, references, lists, batch, show);
    // Both vectors are emptied after a failure too, so a caller that wants to retry must keep its
    // own copies.
    names.clear();
    bits.clear();
    return err;
}

// Sets each channel's visibility, then selects the visible ones in list order. The first failing
// event ends the walk without a report, and channels handled before it keep their new state.
void PSApplyChannelVisibility(PSControl control, PSDescriptors descriptors, PSReferences references,
                              PSLists lists, bool alphaFlag, const std::vector<PSChannelInfo>& channels)
{
    bool selected = false;
    for (const PSChannelInfo& c : channels) {
        const auto index = static_cast<uint32_t>(c.itemIndex);
        if (PSShowChannelByIndex(control, descriptors, references, lists, index, c.visible != 0))
            return;
        // With alphaFlag, an alpha channel is selected only if nothing was selected before it.
        // Visible channels red, green, alpha select red and green; two visible alphas alone select
        // just the first. The order of the list therefore matters.
        if (!c.visible || (alphaFlag && c.isAlpha && selected))
            continue;
        // The last argument is false for the first selected channel and true for those after it.
        if (PSSelectByIndex(control, descriptors, references, FourCC("Chnl"), index, selected))
            return;
        selected = true;
    }
}

DescriptorClassID PSChannelColorComponents(const PSChannelInfo& channel,
                                           std::vector<PSColorComponent>& components)
{
    struct Kind
    {
        DescriptorClassID cls;
        DescriptorKeyID keys[4];
        int count;
    };
    // The row number is the record's colorKind, so the order of the rows must not change. Keys
    // beyond a row's count are zero and are not read.
    static constexpr Kind kKinds[] = {
        {FourCC("RGBC"), {FourCC("Rd  "), FourCC("Grn "), FourCC("Bl  ")}, 3},
        {FourCC("HSBC"), {FourCC("H   "), FourCC("Strt"), FourCC("Brgh")}, 3},
        {FourCC("CMYC"), {FourCC("Cyn "), FourCC("Mgnt"), FourCC("Ylw "), FourCC("Blck")}, 4},
        {FourCC("LbCl"), {FourCC("Lmnc"), FourCC("A   "), FourCC("B   ")}, 3},
        {FourCC("Grsc"), {FourCC("Gry ")}, 1},
    };
    // Cleared first, so an unknown kind gives class 0 with an empty list, which PutOptions treats
    // as no colour.
    components.clear();
    if (channel.colorKind < 0 || channel.colorKind > 4)
        return 0;
    const Kind& kind = kKinds[channel.colorKind];
    // Values are taken in the order of the row's keys: kind 2 yields four components from color[0]
    // to color[3], kind 4 only color[0]. The unit is 0, so PutOptions sends them as plain numbers.
    for (int k = 0; k < kind.count; ++k)
        components.push_back({kind.keys[k], 0, double(channel.color[k])});
    return kind.cls;
}
