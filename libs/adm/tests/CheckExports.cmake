# Checks the dynamic symbol table of libjovADM.so: the nine suites and the
# exported data are there; the core libraries it is built with are not.
# cmake -DLIB=<path> -DNM=<nm> -P CheckExports.cmake
execute_process(COMMAND ${NM} -DC --defined-only ${LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the symbols of ${LIB}")
endif()
foreach(name IN ITEMS
    "jovADMBasicSuite4::jovADMBasicSuite4()" "jovADMBasicSuite4::operator=(jovADMBasicSuite4&&)"
    "jovADMDialogSuite5::SetItemSuite(jovADMItemSuite*)" "jovADMDialogSuite5::~jovADMDialogSuite5()"
    "jovADMItemSuite::jovADMItemSuite(jovADMDialogSuite5*)" "jovADMItemSuite::operator=(jovADMItemSuite const&)"
    "jovADMListSuite::operator=" "jovADMEntrySuite::operator=" "jovADMDrawerSuite5::operator="
    "jovADMImageSuite2::operator=" "jovADMNotifierSuite2::operator=" "jovADMTrackerSuite::operator="
    "jovADMItemSuite::m_fontSizeSmall" "jovADMItemSuite::m_fontSizeNormal" "jovADMItemSuite::m_fontSizeLarge"
    "jovADMBasicSuite4::m_pluginFileSpec" "jovADMBasicSuite4::m_pluginString"
    "jovCustomCtrlXmlHandler::jovCustomCtrlXmlHandler()" "jovPopupCtrlXmlHandler::jovPopupCtrlXmlHandler()"
    "jovTabCtrlXmlHandler::jovTabCtrlXmlHandler()" "jovTransparentTextXmlHandler::jovTransparentTextXmlHandler()"
    "jovCustomCtrlXmlHandler::ms_classInfo" "jovPopupCtrlXmlHandler::ms_classInfo"
    "jovTabCtrlXmlHandler::ms_classInfo" "jovTransparentTextXmlHandler::ms_classInfo"
    "jovTransparentTextXmlHandler::wxCreateObject()" "vtable for jovPopupCtrlXmlHandler"
    "jovADMListSuite::InsertEntry" "jovADMEntrySuite::MakeSeparator" "jovADMBasicSuite4::QuestionAlert"
    "jovADMItemSuite::ApplyIncrement(wxControl*, bool, bool)" "jovADMItemSuite::GetFontInfo("
    "jovADMItemSuite::SetAllowMath" "jovADMDrawerSuite5::GetTextWidthW" "jovADMDrawerSuite5::SetADMColor"
    "jovADMImageSuite2::GetPixel" "jovADMImageSuite2::EndAGMImageAccess")
  string(FIND "${symbols}" "${name}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "not exported: ${name}")
  endif()
endforeach()
foreach(name IN ITEMS "NString::" "NPath::" "NDrawer::" "NOffscreen::" "_GDIPlatformID" "NErrorHandler"
    "ADMFontTable" "drawer_pixels" "ItemNumbers::" "NumberValidator" "jovADMItemTimer")
  string(FIND "${symbols}" "${name}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "exported but private to the library: ${name}")
  endif()
endforeach()
