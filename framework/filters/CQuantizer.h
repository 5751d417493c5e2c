#pragma once
// Finds a palette of at most a requested number of colours for the pixels of
// an image. Every colour is sorted into an octree of up to 8 levels by the bits
// of its first three components, most significant first; whenever the tree
// holds more leaves than allowed (max(requested, 16)) the most recently made
// branch of the deepest level is folded into one leaf. Each leaf is one palette
// entry: the average of the colours that reached it.
//
// Palette entries are 4 bytes: the averages of components 2, 1, 0 and 3, so an
// RGB source gives blue, green, red, 0. One thread at a time (GatherRuns aside);
// there is no reset (make a new quantiser for a new palette).
//
// Only a colour that makes a node can change the tree's shape, and a colour whose
// path ends on a leaf ends on one ever after (a leaf is never split, and a fold makes
// an ancestor on the same path the leaf): so FeedImage and AddRuns share the work of
// long lists among the strip runners' workers: they find the colours that reach a leaf
// of the tree as it stands and sum them into those leaves (a later fold carries the
// sums up with it), and the calling thread adds the others in their order. The sums
// are whole numbers, so the palette, its order, its counts and its folds are those of
// adding every colour in turn, for any number of workers.

#include "libs/geometric/TImageRect.h"
#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CQuantizer
{
public:
    CQuantizer(uint32_t requestedColors, uint32_t depth);
    CQuantizer(const CQuantizer&) = delete;
    CQuantizer& operator=(const CQuantizer&) = delete;
    virtual ~CQuantizer();

    // Adds one colour; does not fold. False when a node cannot be made (the
    // tree is left as it was).
    bool AddColor(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3);
    // Folds the most recent branch of the deepest level with branches into a leaf.
    void ReduceTree();
    // Adds the colours of the area's pixels (planes 0, 1, 2 of an 8-bit record;
    // only pixels whose mask byte is not 0 when the record has a mask), a run of
    // equal colours once, folding as needed. False for a record it cannot read
    // (not 8-bit, fewer than three planes, a mask without bytes) and when a node
    // cannot be made; the colours met before the one that failed stay, each with
    // all its runs in the area (in the bands of rows read before, when the area was
    // read in bands). FeedImage is AddRuns(GatherRuns(...)): an area of many rows is
    // gathered in bands on the workers, a run that goes on from one band into the
    // next counted once.
    bool FeedImage(const TImageRect& image, const VRect& area);

    // The colours of an area as FeedImage takes them: each distinct colour (0xC0C1C2)
    // once, in the order of its first run, with its number of runs. The tree a colour
    // reaches cannot change between its runs except by a fold, which keeps its sums in
    // the folded leaf, and only a colour's first run can make nodes and so start a fold:
    // adding each colour once with all its runs gives the tree of adding run by run.
    struct Runs
    {
        std::vector<uint32_t> colours;
        std::vector<int64_t> counts;
        bool readable = false;
        // The colour of the area's last pixel counted (when colours is not empty).
        uint32_t last = 0;
    };
    // Reads only the image, so it may run on any thread, for several areas at once.
    static void GatherRuns(const TImageRect& image, const VRect& area, Runs& runs);
    // Adds gathered runs in their order, folding as needed; false as FeedImage.
    bool AddRuns(const Runs& runs);
    uint32_t GetColorCount() const { return m_leafCount; }
    // Writes every leaf's entry depth-first, children in index order, at
    // index (which moves on by one per leaf), and its pixel count into counts
    // when given.
    void GetPalette(uint8_t* entries, uint32_t& index, int64_t* counts) const;
    // The final palette into room for the requested number of entries: the
    // leaves themselves from 16 requested colours on; below that, consecutive
    // leaves merged by pixel count into the requested number.
    void BuildPalette(uint8_t* entries) const;
    // One pixel of packed rows of 8, 4 or 1 bits (leftmost pixel in the high
    // bits); 0 for any other bit count.
    static uint8_t ReadPackedPixel(uint32_t x, uint32_t y, uint32_t bitsPerPixel, uint32_t rowBytes,
                                   const uint8_t* data);

    // Tests only: at most this many nodes may exist at once.
    void SetNodeLimitForTesting(size_t limit) { m_nodeLimit = limit; }

private:
    struct OctreeNode
    {
        int32_t leaf = 0;
        int64_t pixelCount = 0;
        int64_t sums[4] = {};
        OctreeNode* children[8] = {};
        OctreeNode* nextReducible = nullptr;
        uint32_t slot = 0; // a leaf's place while AddRuns sums into it
    };

    // AddColor's work, count times the colour; the leaf the colour reached, null when a
    // node cannot be made.
    OctreeNode* AddToLeaf(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, int64_t count = 1);
    // The leaf a colour's path reaches in the tree as it stands, null when it reaches none.
    const OctreeNode* FindLeaf(uint32_t key) const;
    bool AddRunsInTurn(const Runs& runs, size_t from, size_t to);
    OctreeNode* MakeNode(uint32_t level);
    void FreeNode(OctreeNode* node);
    void Walk(const OctreeNode* node, uint8_t* entries, uint32_t& index, int64_t* counts) const;

    OctreeNode* m_root = nullptr;
    uint32_t m_leafCount = 0;
    OctreeNode* m_reducible[9] = {};
    uint32_t m_leafLimit;
    uint32_t m_requestedColors;
    uint32_t m_depth;
    size_t m_nodeCount = 0;
    size_t m_nodesMade = 0; // ever
    // Whether most colours of the last list added made nodes.
    bool m_makingMost = false;
    size_t m_nodeLimit = SIZE_MAX;
};
