#pragma once
// The record a file-format module receives. Reading: the module describes the image
// (mode, size, depth, planes, resolutions) in ReadStart and hands the host its pixels
// block by block through advanceState in ReadContinue; writing: the module asks for
// blocks (it sets theRect, the planes and the layout of data) and advanceState fills
// data. The host opens the file as dataFork and reads and writes it only through the
// module. The image-resource block of the document travels in imageRsrcData.
//
// Sizes and theRect are 16-bit: a format module handles at most 32767 x 32767 pixels.
// With needTranspose set by the module (when canTranspose says the host can) the
// module's rows are the document's columns: the module's imageSize.v and imageSize.h
// are the document's width and height while reading, and theRect's rows index the
// document's columns in both directions.

#include "platform/psapi/PSProcs.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>

// The host's small rectangle: top, left, bottom, right (bottom and right exclusive).
struct PSRect16
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(PSRect16) == 8);

struct FormatRecord
{
    int32_t version;
    int32_t maxData;      // memory the module asks for (prepare selectors)
    int32_t minDataBytes; // the estimated file size (estimate)
    int32_t maxDataBytes;
    int32_t dataFork;  // the open file (a descriptor the module reaches through the fork services)
    int16_t imageMode; // host image mode
    PSPoint16 imageSize;
    int16_t depth; // bits per sample
    int16_t planes;
    int32_t imageHRes; // pixels per inch, 16.16 fixed point
    int32_t imageVRes;
    // One block: rows top..bottom, columns left..right of planes loPlane..hiPlane;
    // sample (r, c, p) at data + r*rowBytes + c*colBytes + p*planeBytes from the corner.
    void* data;
    PSRect16 theRect;
    int16_t loPlane;
    int16_t hiPlane;
    int32_t colBytes;
    int32_t rowBytes;
    int32_t planeBytes;
    uint8_t canTranspose;  // set by the host
    uint8_t needTranspose; // set by the module
    int16_t reserved;
    int32_t imageRsrcSize;
    PSHandle imageRsrcData; // the document's resource block (psapi's image-resource form)
    TestAbortProc abortProc;
    ProgressProc progressProc;
    // Reading: takes the block; writing: fills it. Non-zero ends the transfer.
    PSErr (*advanceState)();
    const HandleProcs* handleProcs;
    const BufferProcs* bufferProcs;
    SPBasicSuite* sSPBasic;
    void* plugInRef; // SPPlugin* of the called module
    // The colour table of an indexed-colour image: the module fills it in ReadStart, the
    // host before a write.
    uint8_t redLUT[256];
    uint8_t greenLUT[256];
    uint8_t blueLUT[256];
};
constexpr int32_t kFormatRecordVersion = 1;

static_assert(offsetof(FormatRecord, maxData) == 4);
static_assert(offsetof(FormatRecord, minDataBytes) == 8);
static_assert(offsetof(FormatRecord, maxDataBytes) == 12);
static_assert(offsetof(FormatRecord, dataFork) == 16);
static_assert(offsetof(FormatRecord, imageMode) == 20);
static_assert(offsetof(FormatRecord, imageSize) == 22);
static_assert(offsetof(FormatRecord, depth) == 26);
static_assert(offsetof(FormatRecord, planes) == 28);
static_assert(offsetof(FormatRecord, imageHRes) == 32);
static_assert(offsetof(FormatRecord, imageVRes) == 36);
static_assert(offsetof(FormatRecord, data) == 40);
static_assert(offsetof(FormatRecord, theRect) == 48);
static_assert(offsetof(FormatRecord, loPlane) == 56);
static_assert(offsetof(FormatRecord, hiPlane) == 58);
static_assert(offsetof(FormatRecord, colBytes) == 60);
static_assert(offsetof(FormatRecord, rowBytes) == 64);
static_assert(offsetof(FormatRecord, planeBytes) == 68);
static_assert(offsetof(FormatRecord, canTranspose) == 72);
static_assert(offsetof(FormatRecord, needTranspose) == 73);
static_assert(offsetof(FormatRecord, imageRsrcSize) == 76);
static_assert(offsetof(FormatRecord, imageRsrcData) == 80);
static_assert(offsetof(FormatRecord, abortProc) == 88);
static_assert(offsetof(FormatRecord, progressProc) == 96);
static_assert(offsetof(FormatRecord, advanceState) == 104);
static_assert(offsetof(FormatRecord, handleProcs) == 112);
static_assert(offsetof(FormatRecord, bufferProcs) == 120);
static_assert(offsetof(FormatRecord, sSPBasic) == 128);
static_assert(offsetof(FormatRecord, plugInRef) == 136);
static_assert(offsetof(FormatRecord, redLUT) == 144);
static_assert(offsetof(FormatRecord, greenLUT) == 400);
static_assert(offsetof(FormatRecord, blueLUT) == 656);
static_assert(sizeof(FormatRecord) == 912);

// Format selectors; 0 is about (an AboutRecord).
constexpr int16_t kFormatSelectorAbout = 0;
constexpr int16_t kFormatSelectorReadPrepare = 1;
constexpr int16_t kFormatSelectorReadStart = 2;
constexpr int16_t kFormatSelectorReadContinue = 3;
constexpr int16_t kFormatSelectorReadFinish = 4;
constexpr int16_t kFormatSelectorOptionsPrepare = 5;
constexpr int16_t kFormatSelectorOptionsStart = 6;
constexpr int16_t kFormatSelectorOptionsContinue = 7;
constexpr int16_t kFormatSelectorOptionsFinish = 8;
constexpr int16_t kFormatSelectorEstimatePrepare = 9;
constexpr int16_t kFormatSelectorEstimateStart = 10;
constexpr int16_t kFormatSelectorEstimateContinue = 11;
constexpr int16_t kFormatSelectorEstimateFinish = 12;
constexpr int16_t kFormatSelectorWritePrepare = 13;
constexpr int16_t kFormatSelectorWriteStart = 14;
constexpr int16_t kFormatSelectorWriteContinue = 15;
constexpr int16_t kFormatSelectorWriteFinish = 16;
constexpr int16_t kFormatSelectorFilterFile = 17;
