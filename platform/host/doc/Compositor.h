#pragma once
// Merges the visible layers of a document into its composite: normal and multiply
// blending over white paper, with layer opacity, transparency, user masks and the
// visibility and opacity of enclosing groups. Other blend modes are composited as
// normal and named in the report.

#include "platform/host/doc/Document.h"

#include <vector>

namespace tvrk::host {

class Compositor
{
public:
    // out: one document-sized plane per component channel, in the document's depth.
    // Bands of rows run on threads (0: one per core); the result is the same for
    // any count.
    static CompositeReport Compose(const Document& doc, const std::vector<TiledPlane*>& out, int threads = 0);
};

} // namespace tvrk::host
