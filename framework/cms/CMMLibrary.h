#pragma once
// The calls of the colour-management library (jovCMM) that the colour-management layer
// makes, gathered in one table. Everything in framework/cms calls through
// CMMLibrary::Calls(), so that a test can put a recording wrapper in front of one call
// (and restore it with the saved table) without touching the library.

#include "platform/cmm/jovCMM.h"

class CMMLibrary
{
public:
    decltype(&jovCMM_LoadProfileFromFile) m_loadProfileFromFile = &jovCMM_LoadProfileFromFile;
    decltype(&jovCMM_LoadProfileFromName) m_loadProfileFromName = &jovCMM_LoadProfileFromName;
    decltype(&jovCMM_LoadProfileFromFileName) m_loadProfileFromFileName = &jovCMM_LoadProfileFromFileName;
    decltype(&jovCMM_LoadProfileFromBuffer) m_loadProfileFromBuffer = &jovCMM_LoadProfileFromBuffer;
    decltype(&jovCMM_LoadStandardProfile) m_loadStandardProfile = &jovCMM_LoadStandardProfile;
    decltype(&jovCMM_LoadMonitorProfile) m_loadMonitorProfile = &jovCMM_LoadMonitorProfile;
    decltype(&jovCMM_GetWorkingProfile) m_getWorkingProfile = &jovCMM_GetWorkingProfile;
    decltype(&jovCMM_RetainProfile) m_retainProfile = &jovCMM_RetainProfile;
    decltype(&jovCMM_CloseProfile) m_closeProfile = &jovCMM_CloseProfile;
    decltype(&jovCMM_GetProfileInformation) m_getProfileInformation = &jovCMM_GetProfileInformation;
    decltype(&jovCMM_ChecksumProfile) m_checksumProfile = &jovCMM_ChecksumProfile;
    decltype(&jovCMM_CompareProfiles) m_compareProfiles = &jovCMM_CompareProfiles;
    decltype(&jovCMM_DefaultColorSettings) m_defaultColorSettings = &jovCMM_DefaultColorSettings;
    decltype(&jovCMM_EnumerateProfiles) m_enumerateProfiles = &jovCMM_EnumerateProfiles;
    decltype(&jovCMM_CreateLRUTransformCache) m_createLRUTransformCache = &jovCMM_CreateLRUTransformCache;
    decltype(&jovCMM_DeleteLRUTransformCache) m_deleteLRUTransformCache = &jovCMM_DeleteLRUTransformCache;
    decltype(&jovCMM_CreateDirectColorTrans) m_createDirectColorTrans = &jovCMM_CreateDirectColorTrans;
    decltype(&jovCMM_CreateProfileColorTrans2) m_createProfileColorTrans2 = &jovCMM_CreateProfileColorTrans2;
    decltype(&jovCMM_ConvertColors) m_convertColors = &jovCMM_ConvertColors;
    decltype(&jovCMM_CloseTransform) m_closeTransform = &jovCMM_CloseTransform;
    decltype(&jovCMM_ConvertPS) m_convertPS = &jovCMM_ConvertPS;

    // The table every call goes through (process-wide, host thread only).
    static CMMLibrary& Calls();
};
