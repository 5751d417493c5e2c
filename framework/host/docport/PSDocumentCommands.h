#pragma once
// Commands on the whole document, one host event each: canvas and image size,
// resolution, mode and depth, crop, flatten, curves from a file, close, duplicate, make,
// open. Sizes are pixels, put as '#Pxl' doubles; resolutions are pixels per inch.
// Anchors, interpolations, fills and modes are the host's enumeration values and
// classes, passed through. Results: 0, the first failing code, 'PARM' for a name that
// cannot be made a host string, 'stop' when the user cancels a host dialog.

#include "platform/psapi/PSSuites.h"

#include <cstdint>

using PSControl = const PSActionControlSuite6*;
using PSDescriptors = const PSActionDescriptorSuite5*;
using PSReferences = const PSActionReferenceSuite3*;
using PSLists = const PSActionListSuite3*;

SPErr PSCanvasSize(PSControl control, PSDescriptors descriptors, PSReferences references, int32_t width,
                   int32_t height, DescriptorEnumID horizontalAnchor, DescriptorEnumID verticalAnchor);
// 'CnsP' only with constrain set, 'Intr' only for a non-zero interpolation.
SPErr PSSetResolution(PSControl control, PSDescriptors descriptors, float resolution, bool constrain,
                      DescriptorEnumID interpolation);
SPErr PSImageSize(PSControl control, PSDescriptors descriptors, int32_t width, int32_t height,
                  float resolution, DescriptorEnumID interpolation);
SPErr PSConvertDepth(PSControl control, PSDescriptors descriptors, int32_t depth);
SPErr PSConvertMode(PSControl control, PSDescriptors descriptors, DescriptorClassID mode);
SPErr PSCrop(PSControl control, PSDescriptors descriptors);
SPErr PSFlattenImage(PSControl control, PSDescriptors descriptors);
// The caller keeps the alias.
SPErr PSApplyCurvesFile(PSControl control, PSDescriptors descriptors, PSHandle alias);
// Closes the target document without saving.
SPErr PSCloseDocument(PSControl control, PSDescriptors descriptors);
// The host's duplicate dialog.
SPErr PSDuplicateDocumentDialog(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSDuplicateDocument(PSControl control, PSDescriptors descriptors, PSReferences references,
                          const char* name);
// A new document: 'Nw  ' holds 'Md  ', 'Wdth', 'Hght' (pixels at the resolution given as
// 72-per-inch units), 'Rslt' ('#Nne'), "pixelScaleFactor", 'Fl  ', 'Dpth', "profile"
// (when given and not empty) and 'Nm  ' (when given).
SPErr PSMakeDocument(PSControl control, PSDescriptors descriptors, int32_t width, int32_t height,
                     float resolution, DescriptorClassID mode, DescriptorEnumID fill, int32_t depth,
                     const char* name, const char* profile);
// The same document in the older key order, without the scale factor and profile.
SPErr PSNewDocument(PSControl control, PSDescriptors descriptors, int32_t width, int32_t height,
                    float resolution, DescriptorClassID mode, DescriptorEnumID fill, int32_t depth,
                    const char* name);
// The host's open dialog: 'stop' when the user cancels or nothing was opened.
SPErr PSOpenDialog(PSControl control, PSDescriptors descriptors, const PSHandleSuite2* handles);
// Opens the file at the path (UTF-8; a UTF-8 mark is allowed).
SPErr PSOpenDocument(PSControl control, PSDescriptors descriptors, const PSHandleSuite2* handles,
                     const char* path);
