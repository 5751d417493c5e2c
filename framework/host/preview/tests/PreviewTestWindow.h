#pragma once
// A preview window for the preview components' tests: one item in a frame, the pane over
// it, and the name of the cursor the item shows.

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/preview/CPIPreviewPane.h"

#include <wx/frame.h>
#include <wx/stattext.h>

#include <string>

namespace tvrk::previewtest {

class FakePane : public CPIPreviewPane
{
public:
    wxControl* GetPreviewItem() const override { return item; }
    wxControl* item = nullptr;
};

class PreviewWindow
{
public:
    PreviewWindow() : m_frame(new wxFrame(nullptr, wxID_ANY, "preview"))
    {
        pane.item = new wxStaticText(m_frame, wxID_ANY, "preview");
    }
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;
    ~PreviewWindow() { m_frame->Destroy(); }
    std::string Cursor() const { return sADMBasic.GetItemCursor(pane.item); }

    FakePane pane;

private:
    wxFrame* m_frame;
};

} // namespace tvrk::previewtest
