#pragma once
// A preview of the document in one coloration on a dialog item: a chain of its own (the
// document's reader, then a coloration stage) shown by a preview pane, the whole document
// at a zoom that fits the item and never enlarges it. Release lets the pane go before the
// chain and its stages.

#include <memory>

class CPILayerFilterCTNR;
class CPILayerNColoration;
class CPILayerReader;
class NColoration;
class PreviewPane;
class wxDialog;
struct DuplicatePreviewDocument;

struct ColorationPreviewChain
{
    ColorationPreviewChain();
    ~ColorationPreviewChain();
    ColorationPreviewChain(const ColorationPreviewChain&) = delete;
    ColorationPreviewChain& operator=(const ColorationPreviewChain&) = delete;

    // False (and nothing made) without the item or a document to read.
    bool Make(wxDialog* dialog, int itemID, const DuplicatePreviewDocument& document,
              NColoration& coloration);
    // The coloration changed: the stages render again and the item is redrawn.
    void Refresh();
    void Release();

    std::unique_ptr<CPILayerReader> reader;
    std::unique_ptr<CPILayerNColoration> stage;
    std::unique_ptr<CPILayerFilterCTNR> chain;
    PreviewPane* pane = nullptr;
};
