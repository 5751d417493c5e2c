#pragma once
// Commands on the document's layers, one host event each. Results as
// PSDocumentCommands.h.

#include "framework/host/docport/PSDocumentCommands.h"

// The name the layer made from the background gets, and the one PSLinkToBaseLayer
// links to.
constexpr const char* kPSBaseLayerName = "Capa 0";

SPErr PSMakeLayer(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSBackgroundToLayer(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSAddLayerMask(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSDeleteLayerMask(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSSetLayerMaskEnabled(PSControl control, PSDescriptors descriptors, PSReferences references,
                            bool enabled);
SPErr PSDeleteTargetLayer(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSDuplicateTargetLayer(PSControl control, PSDescriptors descriptors, PSReferences references,
                             const char* name);
SPErr PSNewDocumentFromLayer(PSControl control, PSDescriptors descriptors, PSReferences references,
                             const char* documentName, const char* layerName);
SPErr PSLinkToBaseLayer(PSControl control, PSDescriptors descriptors, PSReferences references, PSLists lists);
SPErr PSMergeLayers(PSControl control, PSDescriptors descriptors);
SPErr PSMergeVisible(PSControl control, PSDescriptors descriptors);
SPErr PSRasterizeTargetLayer(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSSelectBackgroundLayer(PSControl control, PSDescriptors descriptors, PSReferences references);
// Selects the layer alone, or adds it to the selection.
SPErr PSSelectLayerByID(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t id,
                        bool add);
SPErr PSSelectLayerByName(PSControl control, PSDescriptors descriptors, PSReferences references,
                          const char* name, bool add);
// Removes the layer from the selection.
SPErr PSDeselectLayerByID(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t id);
SPErr PSDeselectLayerByName(PSControl control, PSDescriptors descriptors, PSReferences references,
                            const char* name);
SPErr PSShowLayerByID(PSControl control, PSDescriptors descriptors, PSReferences references, PSLists lists,
                      int32_t id, bool show);
SPErr PSShowLayerByName(PSControl control, PSDescriptors descriptors, PSReferences references, PSLists lists,
                        const char* name, bool show);
// Sets one lock of the layer ("protectTransparency", "protectPosition",
// "protectComposite", "protectAll").
SPErr PSSetLayerLock(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t id,
                     bool value, const char* lockName);
// Clears every lock of the layer.
SPErr PSUnlockLayer(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t id);

// What PSTransformTargetLayer does; each group is sent only when its flag is set.
struct PSLayerTransform
{
    bool move = false;
    bool referencePoint = false;
    bool size = false;
    bool skew = false;
    bool rotation = false;
    double offsetH = 0, offsetV = 0;
    DescriptorUnitID offsetUnit = 0;
    bool relative = false;
    double width = 0, height = 0;
    DescriptorUnitID sizeUnit = 0;
    bool constrain = false;
    double pointH = 0, pointV = 0;
    DescriptorUnitID pointUnit = 0;
    bool pointAsOffset = false;
    DescriptorEnumID pointValue = 0; // 'Qcsi' gives the point by coordinates
    double skewH = 0, skewV = 0;     // degrees
    double angle = 0;                // degrees
};
SPErr PSTransformTargetLayer(PSControl control, PSDescriptors descriptors, PSReferences references,
                             const PSLayerTransform& transform);
