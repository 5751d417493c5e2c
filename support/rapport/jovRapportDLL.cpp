/*
 * Gives C callers plain functions over the C++ code for repeat records and tile walks. The record
 * functions pass their arguments straight on and keep no state. A walk's state lives in the
 * NRapport object behind the handle: it is created once, started with a rectangle, stepped until
 * no piece is left, and at last ended and deleted. The walk functions turn the object's rectangles
 * into separate integers and its true or false into 1 or 0.
 */
#include "support/rapport/jovRapportDLL.h"

#include "libs/rapport/NRapport.h"
#include "libs/rapport/RepeatRecords.h"

namespace {

// Turns edges into position and size: left 200 and right 250 become x 200 and width 50. All eight
// pointers are written without a check, so they must be valid. It is called only once a piece
// exists, which is why a failed call leaves the caller's values alone.
int WritePiece(const RapportRect& source, const RapportRect& destination, int* srcX, int* srcY, int* srcWidth,
               int* srcHeight, int* dstX, int* dstY, int* dstWidth, int* dstHeight)
{
    *srcX = source.left;
    *srcY = source.top;
    *srcWidth = source.right - source.left;
    *srcHeight = source.bottom - source.top;
    *dstX = destination.left;
    *dstY = destination.top;
    *dstWidth = destination.right - destination.left;
    *dstHeight = destination.bottom - destination.top;
    // Constant, so that callers can return it directly as their own success result.
    return 1;
}

} // namespace

extern "C" {

void jovRapp_ResetVRapport(VRapport* record, int width, int height, int maximum)
{
    rapport::ResetVRapport(record, width, height, maximum);
}

void jovRapp_UpdateVRapport(VRapport* record, int width, int height)
{
    rapport::UpdateVRapport(record, width, height);
}

void jovRapp_Rapport2VRapport(VRapport* destination, const Rapport* source)
{
    rapport::Rapport2VRapport(destination, source);
}

void jovRapp_EndianRapport(Rapport* record)
{
    rapport::EndianRapport(record);
}

// The swap works in place and undoes itself when repeated, so the caller has to know which byte
// order the record is in.
void jovRapp_EndianVRapport(VRapport* record)
{
    rapport::EndianVRapport(record);
}

void jovRapp_ResetRepeat(Repeat* record, double size)
{
    rapport::ResetRepeat(record, size);
}

void jovRapp_UpdateRepeat(Repeat* record, double size)
{
    rapport::UpdateRepeat(record, size);
}

void jovRapp_EndianRepeat(Repeat* record)
{
    rapport::EndianRepeat(record);
}

void jovRapp_ResetAutoRapport(AutoRapport* record)
{
    rapport::ResetAutoRapport(record);
}

void jovRapp_EndianAutoRapport(AutoRapport* record)
{
    rapport::EndianAutoRapport(record);
}

void jovRapp_CopyAutoRapport(AutoRapport* destination, const void* storedSource)
{
    rapport::CopyAutoRapport(destination, storedSource);
}

// Index 0 is a valid answer and -1 means the layer is absent, so the result must not be tested as
// true or false.
int jovRapp_GetAutoRapportLayerIDIndex(const AutoRapport* record, int layerID)
{
    return rapport::GetAutoRapportLayerIDIndex(record, layerID);
}

int jovRapp_AddAutoRapportLayerIDIndex(AutoRapport* record, int layerID)
{
    return rapport::AddAutoRapportLayerIDIndex(record, layerID);
}

void jovRapp_RemoveAutoRapportLayerIDIndex(AutoRapport* record, int layerID)
{
    rapport::RemoveAutoRapportLayerIDIndex(record, layerID);
}

NRapport* jovRapp_InitRapport(int p1, int p2, int tileWidth, int tileHeight, int brick, int offsetNum,
                              int offsetDen, int p8, int p9, int originH, int originV)
{
    // The eleven values go in by position and are all int, so the compiler would not notice two of
    // them swapped. Keep this order in step with SetUpValues.
    return NRapport::Create(NRapport::SetUpValues{p1, p2, tileWidth, tileHeight, brick, offsetNum, offsetDen,
                                                  p8, p9, originH, originV});
}

int jovRapp_InitRepeat(NRapport* rapport, int x, int y, int width, int height, int* srcX, int* srcY,
                       int* srcWidth, int* srcHeight, int* dstX, int* dstY, int* dstWidth, int* dstHeight)
{
    RapportRect source;
    RapportRect destination;
    // The null test must come first, as the member call needs an object. The rectangles are read
    // only after the call has returned true.
    if (rapport == nullptr || !rapport->InitRepeat(x, y, width, height, source, destination))
        return 0;
    return WritePiece(source, destination, srcX, srcY, srcWidth, srcHeight, dstX, dstY, dstWidth, dstHeight);
}

int jovRapp_GetNextRect(NRapport* rapport, int* srcX, int* srcY, int* srcWidth, int* srcHeight, int* dstX,
                        int* dstY, int* dstWidth, int* dstHeight)
{
    RapportRect source;
    RapportRect destination;
    if (rapport == nullptr || !rapport->GetNextRect(source, destination))
        return 0;
    return WritePiece(source, destination, srcX, srcY, srcWidth, srcHeight, dstX, dstY, dstWidth, dstHeight);
}

int jovRapp_CalculateSrc4VRects(NRapport* rapport, const RapportRect* destination, RapportRect sources[4])
{
    // All three pointers are checked here, because the destination is dereferenced for the call.
    // The result is the object's mask of pieces.
    if (rapport == nullptr || destination == nullptr || sources == nullptr)
        return 0;
    return rapport->CalculateSrc4VRects(*destination, sources);
}

void jovRapp_EndRapport(NRapport* rapport)
{
    if (rapport == nullptr)
        return;
    // Ending must come before the delete, while the object still exists. The handle is passed by
    // value, so the caller's copy is not cleared and must not be used again.
    rapport->EndRapport();
    delete rapport;
}

} // extern "C"
