#pragma once
// What an action reference names in the host: the application, a document, or a
// channel, layer, path, guide, history state or snapshot of a document, with the
// property the reference asks for. References are read from their outermost part
// (the container) inwards; a part without a container names its object in the
// target document.

#include "platform/host/Host.h"
#include "platform/psapi/ActionReference.h"

#include <string>

namespace tvrk::host {

struct ObjectRef
{
    enum class Kind {
        Application,
        Document,
        Channel,
        Layer,
        Path,
        Guide,
        HistoryState,
        Snapshot,
        Selection,
        LayerMask
    };

    Kind kind = Kind::Application;
    HostDocument* doc = nullptr;
    // Channel: index into the channel list; layer: index into the layer list; path, guide:
    // index into their lists. -1 for a class reference (a new object) or a missing object.
    int index = -1;
    // The property the reference asks for ('Prpr' part), 0 for the whole object.
    DescriptorKeyID property = 0;
    // The reference named an object that does not exist.
    bool missing = false;
    // A reference to the class alone ('Clss' form: "a new one of these").
    bool classOnly = false;
    DescriptorEnumID ordinal = 0; // the ordinal of the innermost part, when it had one
    // A channel reference to the composite ('RGB ', 'CMYK', 'Lab '): every component
    // channel at once (index: the first of them).
    bool composite = false;
    std::string name; // a snapshot's name
};

class ObjectRefResolver
{
public:
    // Throws HostError for a reference that cannot name anything (unknown class, a form
    // the class does not take); a missing object is answered with missing set.
    static ObjectRef Resolve(Host& host, const psapi::ActionReference& reference);

    // Layer item indexes: the background is 0, the other layers 1.. from the bottom, group
    // markers included.
    static int LayerItemIndex(const Document& doc, int layerIndex);
    static int LayerIndexOfItem(const Document& doc, int itemIndex); // -1 when none
    // The target layer (the last one targeted), -1 when none.
    static int TargetLayer(const Document& doc);
};

} // namespace tvrk::host
