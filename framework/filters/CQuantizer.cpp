#include "framework/filters/CQuantizer.h"

#include "framework/filters/ImageRecords.h"
#include "framework/filters/StripRunners.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

// The child a colour takes below a node of the level: one bit of each of its first
// three components, most significant first.
uint32_t ChildIndex(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t level)
{
    const uint32_t shift = 7 - level;
    return (((c0 >> shift) & 1u) << 2) | (((c1 >> shift) & 1u) << 1) | ((c2 >> shift) & 1u);
}

// Below these the workers' hand-over (a wake-up of each, tens of microseconds on a busy
// machine) costs more than the work it shares: colours of a list per worker, rows of an
// area per band.
constexpr size_t kColoursPerWorker = 16384;
constexpr int32_t kRowsPerBand = 64;
// Past this many leaves the workers' sums per leaf would outweigh the colours.
constexpr uint32_t kMostLeavesSummedOnWorkers = 4096;

int32_t Workers()
{
    return std::clamp(StripWorkerCount(), 1, kMaxStripWorkers);
}

} // namespace

CQuantizer::CQuantizer(uint32_t requestedColors, uint32_t depth)
    : m_leafLimit(std::max<uint32_t>(requestedColors, 16)), m_requestedColors(requestedColors),
      m_depth(std::min<uint32_t>(depth, 8))
{
}

CQuantizer::~CQuantizer()
{
    FreeNode(m_root);
    m_root = nullptr;
}

CQuantizer::OctreeNode* CQuantizer::MakeNode(uint32_t level)
{
    if (m_nodeCount >= m_nodeLimit)
        return nullptr;
    auto* node = new (std::nothrow) OctreeNode;
    if (!node)
        return nullptr;
    ++m_nodeCount;
    ++m_nodesMade;
    if (level == m_depth) {
        node->leaf = 1;
        ++m_leafCount;
    } else {
        node->nextReducible = m_reducible[level];
        m_reducible[level] = node;
    }
    return node;
}

void CQuantizer::FreeNode(OctreeNode* node)
{
    if (!node)
        return;
    for (OctreeNode*& child : node->children) {
        FreeNode(child);
        child = nullptr;
    }
    delete node;
    --m_nodeCount;
}

bool CQuantizer::AddColor(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3)
{
    return AddToLeaf(c0, c1, c2, c3) != nullptr;
}

CQuantizer::OctreeNode* CQuantizer::AddToLeaf(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, int64_t count)
{
    OctreeNode** slot = &m_root;
    // The first node this call makes, so that a failure further down can take
    // back the branches made before it.
    OctreeNode** firstNew = nullptr;
    uint32_t firstLevel = 0;
    for (uint32_t level = 0;; ++level) {
        if (!*slot) {
            OctreeNode* node = MakeNode(level);
            if (!node) {
                if (firstNew) {
                    // The branches made by this call head their levels' lists.
                    for (uint32_t l = firstLevel; l < level; ++l)
                        m_reducible[l] = m_reducible[l]->nextReducible;
                    FreeNode(*firstNew);
                    *firstNew = nullptr;
                }
                return nullptr;
            }
            *slot = node;
            if (!firstNew) {
                firstNew = slot;
                firstLevel = level;
            }
        }
        OctreeNode* node = *slot;
        if (node->leaf) {
            node->pixelCount += count;
            node->sums[0] += count * c0;
            node->sums[1] += count * c1;
            node->sums[2] += count * c2;
            node->sums[3] += count * c3;
            return node;
        }
        slot = &node->children[ChildIndex(c0, c1, c2, level)];
    }
}

const CQuantizer::OctreeNode* CQuantizer::FindLeaf(uint32_t key) const
{
    const uint32_t c0 = key >> 16 & 0xFF, c1 = key >> 8 & 0xFF, c2 = key & 0xFF;
    const OctreeNode* node = m_root;
    for (uint32_t level = 0; node && !node->leaf; ++level)
        node = node->children[ChildIndex(c0, c1, c2, level)];
    return node;
}

void CQuantizer::ReduceTree()
{
    if (m_depth == 0)
        return;
    uint32_t level = m_depth - 1;
    while (level > 0 && !m_reducible[level])
        --level;
    OctreeNode* node = m_reducible[level];
    if (!node)
        return;
    m_reducible[level] = node->nextReducible;
    node->nextReducible = nullptr;
    int64_t sums[4] = {};
    uint32_t children = 0;
    for (OctreeNode*& child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        for (int i = 0; i < 4; ++i)
            sums[i] += child->sums[i];
        FreeNode(child);
        child = nullptr;
        ++children;
    }
    for (int i = 0; i < 4; ++i)
        node->sums[i] = sums[i];
    node->leaf = 1;
    m_leafCount = m_leafCount + 1 - children;
}

bool CQuantizer::FeedImage(const TImageRect& image, const VRect& area)
{
    const int32_t rows = AreaRows(area);
    const int32_t bands = std::min(Workers(), rows / kRowsPerBand);
    if (bands <= 1) {
        Runs runs;
        GatherRuns(image, area, runs);
        return AddRuns(runs);
    }
    std::vector<VRect> strips(static_cast<size_t>(bands));
    SplitRectIntoStrips(area, strips.data(), static_cast<uint32_t>(bands));
    std::vector<Runs> runs(strips.size());
    RunEachOnWorkers(bands, [&](int32_t i) -> int16_t {
        GatherRuns(image, strips[size_t(i)], runs[size_t(i)]);
        return 0;
    });
    // A band that starts with the colour the bands before it ended on goes on with
    // their last run.
    bool counted = false;
    uint32_t last = 0;
    for (Runs& band : runs) {
        if (band.colours.empty())
            continue;
        if (counted && band.colours.front() == last)
            --band.counts.front();
        counted = true;
        last = band.last;
    }
    for (const Runs& band : runs)
        if (!AddRuns(band))
            return false;
    return true;
}

void CQuantizer::GatherRuns(const TImageRect& image, const VRect& area, Runs& runs)
{
    runs.colours.clear();
    runs.counts.clear();
    runs.last = 0;
    runs.readable =
        ImageSampleBits(image) == 8 && ImagePlaneCount(image) >= 3 && (!image.Mask || image.Mask->data);
    if (!runs.readable)
        return;
    const int32_t rows = AreaRows(area);
    const int32_t columns = AreaColumns(area);
    const ptrdiff_t step = image.ColumnStep;
    const ptrdiff_t plane = image.PlaneStep;
    const TImageMask* mask = image.Mask;
    // Where each colour stands in the lists, by colour: open addressing, kept at most
    // half full, a colour and its place side by side. The table starts at a size the
    // area's pixels suggest and grows four times at once, never past what the area
    // could hold (each pixel a colour of its own): a design repeats its few hundred
    // colours all over, a photograph or noise meets thousands in one tile.
    constexpr uint32_t kEmpty = ~0u;
    const uint64_t pixels = uint64_t(std::max(rows, 0)) * uint64_t(std::max(columns, 0));
    uint32_t most = 10; // room for every pixel's colour at half full
    while (most < 31 && (uint64_t{1} << most) < 2 * pixels)
        ++most;
    uint32_t bits = 10;
    while (bits < most && (uint64_t{1} << bits) < pixels / 16)
        ++bits;
    std::vector<std::pair<uint32_t, uint32_t>> table(size_t{1} << bits, {kEmpty, 0});
    const auto find = [&](uint32_t key) -> uint32_t& {
        const uint32_t wrap = (1u << bits) - 1;
        for (uint32_t i = (key * 2654435761u) >> (32 - bits);; i = (i + 1) & wrap) {
            auto& [k, slot] = table[i];
            if (k == key || k == kEmpty) {
                k = key;
                return slot;
            }
        }
    };
    const auto grow = [&] {
        std::vector<std::pair<uint32_t, uint32_t>> old(size_t{1} << std::min(bits + 2, most), {kEmpty, 0});
        old.swap(table);
        bits = std::min(bits + 2, most);
        for (const auto& [k, slot] : old)
            if (k != kEmpty)
                find(k) = slot;
    };
    bool first = true;
    uint32_t last = 0;
    for (int32_t y = area.top; y < area.top + rows; ++y) {
        const uint8_t* p = image.Data + ptrdiff_t(y) * image.RowStep + ptrdiff_t(area.left) * step;
        const uint8_t* m =
            mask ? mask->data + ptrdiff_t(y) * mask->rowBytes + ptrdiff_t(area.left) * mask->colBytes
                 : nullptr;
        for (int32_t x = 0; x < columns; ++x, p += step) {
            if (m) {
                const uint8_t coverage = *m;
                m += mask->colBytes;
                if (coverage == 0)
                    continue;
            }
            const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[plane]) << 8 | p[2 * plane];
            if (!first && key == last)
                continue;
            first = false;
            last = key;
            // Slots hold the colour's place plus one; 0 is a colour not met yet.
            uint32_t& slot = find(key);
            if (slot != 0) {
                ++runs.counts[slot - 1];
                continue;
            }
            runs.colours.push_back(key);
            runs.counts.push_back(1);
            slot = static_cast<uint32_t>(runs.colours.size());
            if (runs.colours.size() * 2 > table.size() && bits < most)
                grow();
        }
    }
    runs.last = last;
}

bool CQuantizer::AddRunsInTurn(const Runs& runs, size_t from, size_t to)
{
    size_t making = 0;
    for (size_t i = from; i < to; ++i) {
        const uint32_t key = runs.colours[i];
        const size_t made = m_nodesMade;
        if (!AddToLeaf(static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                       static_cast<uint8_t>(key), 0, runs.counts[i]))
            return false;
        making += m_nodesMade != made;
        while (m_leafCount > m_leafLimit)
            ReduceTree();
    }
    m_makingMost = to - from > 1 && 2 * making > to - from;
    return true;
}

bool CQuantizer::AddRuns(const Runs& runs)
{
    if (!runs.readable)
        return false;
    const size_t n = runs.colours.size();
    const auto workers = static_cast<int32_t>(std::min<size_t>(size_t(Workers()), n / kColoursPerWorker));
    // While most colours of a list make nodes (a tree still growing into the colours
    // of a photograph, say) the workers would only find the few others: those lists go
    // in turn, on one thread.
    if (workers <= 1 || !m_root || m_makingMost || m_leafCount > kMostLeavesSummedOnWorkers)
        return AddRunsInTurn(runs, 0, n);
    // The leaves as they stand take the sums of the colours that reach them: those
    // change nothing else wherever they come in the list (a fold carries the sums up
    // with it), so each worker sums its band per leaf and only the others are added in
    // turn.
    std::vector<OctreeNode*> leaves;
    leaves.reserve(m_leafCount);
    const auto number = [&leaves](auto& self, OctreeNode* node) -> void {
        if (node->leaf) {
            node->slot = static_cast<uint32_t>(leaves.size());
            leaves.push_back(node);
            return;
        }
        for (OctreeNode* child : node->children)
            if (child)
                self(self, child);
    };
    number(number, m_root);
    constexpr size_t kSums = 4; // the pixel count and the sums of the three components
    std::vector<std::vector<int64_t>> sums(size_t(workers), std::vector<int64_t>(leaves.size() * kSums));
    std::vector<uint8_t> reaches(n);
    RunEachOnWorkers(workers, [&](int32_t w) -> int16_t {
        const size_t from = n * size_t(w) / size_t(workers), to = n * size_t(w + 1) / size_t(workers);
        int64_t* own = sums[size_t(w)].data();
        for (size_t i = from; i < to; ++i) {
            const uint32_t key = runs.colours[i];
            const OctreeNode* leaf = FindLeaf(key);
            reaches[i] = leaf != nullptr;
            if (!leaf)
                continue;
            const int64_t count = runs.counts[i];
            int64_t* s = own + size_t(leaf->slot) * kSums;
            s[0] += count;
            s[1] += count * int64_t(key >> 16 & 0xFF);
            s[2] += count * int64_t(key >> 8 & 0xFF);
            s[3] += count * int64_t(key & 0xFF);
        }
        return 0;
    });
    for (const std::vector<int64_t>& own : sums)
        for (size_t l = 0; l < leaves.size(); ++l) {
            OctreeNode& leaf = *leaves[l];
            leaf.pixelCount += own[l * kSums];
            for (size_t k = 0; k < 3; ++k)
                leaf.sums[k] += own[l * kSums + 1 + k];
        }
    const auto reaching = static_cast<size_t>(std::count(reaches.begin(), reaches.end(), uint8_t{1}));
    for (size_t i = 0; i < n; ++i) {
        if (reaches[i] || AddRunsInTurn(runs, i, i + 1))
            continue;
        // The colours after the one that fails were never met: their sums come out of
        // the leaves that now hold them.
        for (size_t j = i + 1; j < n; ++j)
            if (reaches[j]) {
                const uint32_t key = runs.colours[j];
                AddToLeaf(static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                          static_cast<uint8_t>(key), 0, -runs.counts[j]);
            }
        return false;
    }
    m_makingMost = 2 * reaching < n;
    return true;
}

void CQuantizer::Walk(const OctreeNode* node, uint8_t* entries, uint32_t& index, int64_t* counts) const
{
    if (node->leaf) {
        uint8_t* e = entries + size_t(index) * 4;
        const int64_t n = node->pixelCount;
        e[0] = static_cast<uint8_t>(node->sums[2] / n);
        e[1] = static_cast<uint8_t>(node->sums[1] / n);
        e[2] = static_cast<uint8_t>(node->sums[0] / n);
        e[3] = static_cast<uint8_t>(node->sums[3] / n);
        if (counts)
            counts[index] = n;
        ++index;
        return;
    }
    for (const OctreeNode* child : node->children)
        if (child)
            Walk(child, entries, index, counts);
}

void CQuantizer::GetPalette(uint8_t* entries, uint32_t& index, int64_t* counts) const
{
    if (m_root)
        Walk(m_root, entries, index, counts);
}

void CQuantizer::BuildPalette(uint8_t* entries) const
{
    if (m_requestedColors >= 16) {
        uint32_t index = 0;
        GetPalette(entries, index, nullptr);
        return;
    }
    // FeedImage keeps at most 16 leaves here; colours added one by one
    // without folding may have made more.
    std::vector<uint8_t> leaves(size_t(m_leafCount) * 4);
    std::vector<int64_t> counts(m_leafCount);
    uint32_t n = 0;
    GetPalette(leaves.data(), n, counts.data());
    const uint32_t m = m_requestedColors;
    if (n <= m) {
        std::copy(leaves.begin(), leaves.begin() + ptrdiff_t(n) * 4, entries);
        return;
    }
    for (uint32_t i = 0; i < m; ++i) {
        const uint32_t from = i * n / m;
        const uint32_t to = (i + 1) * n / m;
        int64_t total = 0;
        int64_t sums[4] = {};
        for (uint32_t j = from; j < to; ++j) {
            total += counts[j];
            for (int k = 0; k < 4; ++k)
                sums[k] += counts[j] * leaves[j * 4 + uint32_t(k)];
        }
        for (int k = 0; k < 4; ++k)
            entries[i * 4 + uint32_t(k)] = static_cast<uint8_t>(sums[k] / total);
    }
}

uint8_t CQuantizer::ReadPackedPixel(uint32_t x, uint32_t y, uint32_t bitsPerPixel, uint32_t rowBytes,
                                    const uint8_t* data)
{
    const size_t row = size_t(y) * rowBytes;
    switch (bitsPerPixel) {
    case 8:
        return data[row + x];
    case 4: {
        const uint8_t byte = data[row + size_t(x) * 4 / 8];
        return x % 2 == 0 ? static_cast<uint8_t>(byte >> 4) : static_cast<uint8_t>(byte & 0x0F);
    }
    case 1:
        return static_cast<uint8_t>((data[row + x / 8] >> (7 - x % 8)) & 1);
    default:
        return 0;
    }
}
