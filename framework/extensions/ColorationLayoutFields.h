#pragma once
// The coloration records' side of the layout fillers: the handlers of the header scope
// (0), the coloration scope (2, "CLR_": coloration keys and "ITM_" n "_" item keys) and
// the user-coloration scope (5, "USR_CLR_"), filling an element from a coloration or
// storing an edited element back. The key is the element's name after its scope prefix
// (ParseNameScopePrefix). The coloration and the document properties may be null;
// what is missing leaves the element or the coloration unchanged. Every handler answers
// 0.

#include <cstdint>
#include <string>

class CLayoutElement;
class CPSProperties;
class NColoration;

int16_t FillHeaderField(CLayoutElement& element, const std::string& key, CPSProperties* properties,
                        NColoration* coloration);
int16_t StoreHeaderField(CLayoutElement& element, const std::string& key, NColoration* coloration);
int16_t FillColorationField(CLayoutElement& element, const std::string& key, NColoration* coloration);
int16_t StoreColorationField(CLayoutElement& element, const std::string& key, NColoration* coloration);
int16_t FillUserColorationField(CLayoutElement& element, const std::string& key, NColoration* coloration);
int16_t StoreUserColorationField(CLayoutElement& element, const std::string& key, NColoration* coloration);
