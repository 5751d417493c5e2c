/*
 * Shows a frame with a button and checks its state.
 */
#include <gtest/gtest.h>
#include <wx/wx.h>

namespace {

TEST(HeadlessWx, FrameShowsAndReportsItsClientSize)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "headless", wxDefaultPosition, wxSize(320, 200));
    auto* button = new wxButton(frame, wxID_OK, "OK");
    frame->Show();
    wxYield();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_GT(frame->GetClientSize().GetWidth(), 0);
    EXPECT_EQ(button->GetLabel(), "OK");
    // Destroy() defers deleting a top-level window to the event loop, hence another yield.
    frame->Destroy();
    wxYield();
}

} // namespace
