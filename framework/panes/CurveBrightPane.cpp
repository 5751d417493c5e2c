/*
 * Edits the curve free hand: the mouse position is broadcast as percentages, then the record under
 * the pencil goes to the inherited PencilEdit together with its new value.
 */
#include "framework/panes/CurveBrightPane.h"

#include "libs/geometric/CCurveBezier.h"

CurveBrightPane::CurveBrightPane(wxControl* item, void* userData) : CurveLevelPane(item, userData, 100.0, 382)
{
}

bool CurveBrightPane::Track(jovADMTracker* tracker)
{
    return TrackByMode(tracker);
}

void CurveBrightPane::TrackPencil(jovADMTracker* tracker)
{
    const Mouse mouse = ReadMouse(tracker);
    const int32_t y = PencilY(mouse.y);
    BroadcastPosition(Units(mouse.x, m_sx), Units(y, m_sy));
    const int32_t under = RecordAtPencil(mouse.x);
    ShowPencilCursor();
    PencilEdit(mouse, under, PencilValue(y, mouse.modifiers));
}

void CurveBrightPane::BroadcastPosition(int32_t h, int32_t v)
{
    // h counts from 0 to 255, so 128 reads out as 50.
    int32_t input = ReadOut(h, 100);
    int32_t output = OutputPercent(v);
    BroadcastQuietly(m_inputMessage, &input);
    BroadcastQuietly(m_outputMessage, &output);
}
