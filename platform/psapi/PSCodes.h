// Codes of the host plug-in interface: results, descriptor value types,
// reference forms, units, dialog options, host image modes, channel types and
// the document mode codes. Keys, classes and events are written where they are
// used, as FourCC("DocI"): the texts are the names.
#pragma once

#include "platform/psapi/PSTypes.h"

namespace psapi {

// ---- 32-bit results of entry points and suites ---------------------------
constexpr SPErr kNoErr = 0;
constexpr SPErr kErrPARM = static_cast<SPErr>(FourCC("PARM")); // entry point, text conversions
constexpr SPErr kErrParm = static_cast<SPErr>(FourCC("Parm")); // suite functions: null output, no basic suite
constexpr SPErr kErrStop = static_cast<SPErr>(FourCC("stop")); // an interactive command was cancelled
constexpr SPErr kErrSTOP = static_cast<SPErr>(FourCC("STOP"));
constexpr SPErr kErrNotImplemented = static_cast<SPErr>(FourCC("!IMP"));
constexpr SPErr kErrBadMessage = static_cast<SPErr>(FourCC("!MSG")); // unknown caller or selector
constexpr SPErr kErrNoMemory = static_cast<SPErr>(FourCC("!MEM"));
constexpr SPErr kErrCant = static_cast<SPErr>(FourCC("CANT"));
constexpr SPErr kErrSuiteNotFound =
    static_cast<SPErr>(FourCC("S!Fd")); // AcquireSuite of an unknown name/version

// ---- 16-bit host results -------------------------------------------------
constexpr PSErr kPSNoErr = 0;
constexpr PSErr kPSBusyErr = -36; // a helper call of the same kind is running
constexpr PSErr kPSParamErr = -50;
constexpr PSErr kPSMemFullErr = -108;
constexpr PSErr kPSNilHandleErr = -109;
constexpr PSErr kPSNilHandleResizeErr = -111;
constexpr PSErr kPSUserCanceledErr = -128;
constexpr PSErr kPSArrayFullErr = -148;
constexpr PSErr kPSNotImplementedErr = -30900;
constexpr PSErr kPSCantErr = -30901;
// Results of the descriptor, reference, list and string suites.
constexpr PSErr kPSKeyNotFoundErr = -30910; // no such key in a descriptor
constexpr PSErr kPSWrongTypeErr = -30911;   // the key or item holds another type (or form)
constexpr PSErr kPSIndexRangeErr = -30912;  // no such list item or reference part
constexpr PSErr kPSBadDataErr = -30913;     // a flattened descriptor or text form that does not read
// A record stored in a document or file whose version this build does not know (a later
// build wrote it): refused, never read as an empty record that a save would write over.
constexpr PSErr kPSRecordVersionErr = -30914;

// ---- descriptor value types ----------------------------------------------
constexpr DescriptorTypeID kTypeInteger = FourCC("long");
constexpr DescriptorTypeID kTypeFloat = FourCC("doub");
constexpr DescriptorTypeID kTypeUnitFloat = FourCC("UntF");
constexpr DescriptorTypeID kTypeBoolean = FourCC("bool");
constexpr DescriptorTypeID kTypeEnumerated = FourCC("enum");
constexpr DescriptorTypeID kTypeObject = FourCC("Objc");
constexpr DescriptorTypeID kTypeGlobalObject = FourCC("GlbO");
constexpr DescriptorTypeID kTypeGlobalClass = FourCC("GlbC");
constexpr DescriptorTypeID kTypeClass = FourCC("type");
constexpr DescriptorTypeID kTypeReference = FourCC("obj ");
constexpr DescriptorTypeID kTypeList = FourCC("VlLs");
constexpr DescriptorTypeID kTypeAlias = FourCC("alis");
constexpr DescriptorTypeID kTypePath = FourCC("Pth ");
constexpr DescriptorTypeID kTypeLargeInteger = FourCC("comp");
constexpr DescriptorTypeID kTypeText = FourCC("TEXT");
constexpr DescriptorTypeID kTypeRawData = FourCC("tdta");

// ---- action reference forms -----------------------------------------------
constexpr DescriptorFormID kFormClass = FourCC("Clss");
constexpr DescriptorFormID kFormIndex = FourCC("indx");
constexpr DescriptorFormID kFormIdentifier = FourCC("Idnt");
constexpr DescriptorFormID kFormName = FourCC("name");
constexpr DescriptorFormID kFormEnumerated = FourCC("Enmr");
constexpr DescriptorFormID kFormProperty = FourCC("prop");
constexpr DescriptorFormID kFormOffset = FourCC("rele");

// ---- units of 'UntF' values ------------------------------------------------
constexpr DescriptorUnitID kUnitPixels = FourCC("#Pxl");
constexpr DescriptorUnitID kUnitPercent = FourCC("#Prc");
constexpr DescriptorUnitID kUnitDensity = FourCC("#Rsl");  // pixels per inch
constexpr DescriptorUnitID kUnitAngle = FourCC("#Ang");    // degrees
constexpr DescriptorUnitID kUnitDistance = FourCC("#Rlt"); // points, 72 to the inch
constexpr DescriptorUnitID kUnitNone = FourCC("#Nne");

// ---- dialog options of Play and of the play/record fields of messages -----
constexpr int32_t kDialogDontDisplay = 0;
constexpr int32_t kDialogDisplay = 1;
constexpr int32_t kDialogSilent = 2;

// ---- host image modes (ChannelSelection, filter record, pixel maps) --------
constexpr int16_t kImageModeBitmap = 0;
constexpr int16_t kImageModeGrayscale = 1;
constexpr int16_t kImageModeIndexed = 2;
constexpr int16_t kImageModeRGB = 3;
constexpr int16_t kImageModeCMYK = 4;
constexpr int16_t kImageModeHSL = 5;
constexpr int16_t kImageModeHSB = 6;
constexpr int16_t kImageModeMultichannel = 7;
constexpr int16_t kImageModeDuotone = 8;
constexpr int16_t kImageModeLab = 9;
constexpr int16_t kImageModeGray16 = 10;
constexpr int16_t kImageModeRGB16 = 11;
constexpr int16_t kImageModeLab16 = 12;
constexpr int16_t kImageModeCMYK16 = 13;
constexpr int16_t kImageModeNone = -1;

// ---- host channel types -------------------------------------------------------
constexpr int16_t kChannelRed = 1;
constexpr int16_t kChannelGreen = 2;
constexpr int16_t kChannelBlue = 3;
constexpr int16_t kChannelCyan = 4;
constexpr int16_t kChannelMagenta = 5;
constexpr int16_t kChannelYellow = 6;
constexpr int16_t kChannelBlack = 7; // also the grey channel
constexpr int16_t kChannelL = 8;
constexpr int16_t kChannelA = 9;
constexpr int16_t kChannelB = 10;
constexpr int16_t kChannelDuotone = 11;
constexpr int16_t kChannelIndex = 12;
constexpr int16_t kChannelBitmap = 13;
constexpr int16_t kChannelSelectionAlpha = 14; // type of a new alpha channel
constexpr int16_t kChannelProtectedAlpha = 15;
constexpr int16_t kChannelTransparency = 16;
constexpr int16_t kChannelLayerMask = 17;
constexpr int16_t kChannelUserMask = 18;
constexpr int16_t kChannelSelection = 19;
constexpr int16_t kChannelSpot = 20;

// ---- document mode codes --------------------------------------------------------
// Enumeration values of a document's 'Md  ' property (type kEnumTypeMode).
constexpr DescriptorEnumTypeID kEnumTypeMode = FourCC("Md  ");
constexpr DescriptorEnumID kModeBitmap = FourCC("Btmp");
constexpr DescriptorEnumID kModeGrayscale = FourCC("Grys");
constexpr DescriptorEnumID kModeGrayscaleAlt = FourCC("Gryc"); // read as grayscale
constexpr DescriptorEnumID kModeIndexed = FourCC("Indl");
constexpr DescriptorEnumID kModeRGB = FourCC("RGBC");
constexpr DescriptorEnumID kModeCMYK = FourCC("ECMY");
constexpr DescriptorEnumID kModeHSL = FourCC("HSLC");
constexpr DescriptorEnumID kModeHSB = FourCC("HSBl");
constexpr DescriptorEnumID kModeMultichannel = FourCC("Mlth");
constexpr DescriptorEnumID kModeDuotone = FourCC("Dtn ");
constexpr DescriptorEnumID kModeLab = FourCC("LbCl");
constexpr DescriptorEnumID kModeGray16 = FourCC("GryX");
constexpr DescriptorEnumID kModeRGB16 = FourCC("RGBF");
constexpr DescriptorEnumID kModeLab16 = FourCC("LbCF");
constexpr DescriptorEnumID kModeCMYK16 = FourCC("CMSF");

// Mode classes: the class put under 'Md  ' of a new document ('Mk  ') and under
// 'T   ' of a mode conversion ('CnvM').
constexpr DescriptorClassID kModeClassGrayscale = FourCC("Grys");
constexpr DescriptorClassID kModeClassRGB = FourCC("RGBM");
constexpr DescriptorClassID kModeClassCMYK = FourCC("CMYM");
constexpr DescriptorClassID kModeClassLab = FourCC("LbCM");
constexpr DescriptorClassID kModeClassMultichannel = FourCC("MltM");

// Host image mode of a mode enumeration value or mode class; kImageModeNone
// for a code that names no mode. Depth 16 turns grey, RGB, Lab and CMYK into
// their 16-bit modes.
int16_t ImageModeOfModeCode(FourCharCode code, int32_t depth = 8);
// Mode enumeration value ('Md  ') of a host image mode; 0 for an unknown mode.
DescriptorEnumID ModeCodeOfImageMode(int16_t imageMode);

// ---- samples ----------------------------------------------------------------------
// 16-bit host samples run from 0 to 32768 (not 65535): 255 maps to 32768.
constexpr int32_t kMax16BitSample = 32768;

// ---- answers of the hidden helper plug-ins (enumerated type 'TRsl') ------------------
constexpr DescriptorEnumTypeID kEnumTypeHelperResult = FourCC("TRsl");
constexpr DescriptorEnumID kHelperResultOK = FourCC("OK  ");
constexpr DescriptorEnumTypeID kEnumTypeHelperCommand = FourCC("TCmd");

} // namespace psapi
