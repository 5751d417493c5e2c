#pragma once
// Reading and building descriptors inside the host. The readers throw HostError with
// the descriptor codes (-30910 missing key, -30911 wrong type) so that an event's keys
// are checked before the document is touched; the Opt readers answer std::nullopt for
// a missing key and still refuse a wrong type.

#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionList.h"
#include "platform/psapi/ActionReference.h"

#include <optional>
#include <string>
#include <utility>

namespace tvrk::host::desc {

// ---- building ----------------------------------------------------------------------------
void PutInt(psapi::ActionDescriptor& d, DescriptorKeyID key, int32_t value);
void PutBool(psapi::ActionDescriptor& d, DescriptorKeyID key, bool value);
void PutFloat(psapi::ActionDescriptor& d, DescriptorKeyID key, double value);
void PutUnit(psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorUnitID unit, double value);
void PutText(psapi::ActionDescriptor& d, DescriptorKeyID key, const std::string& utf8);
void PutEnum(psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorEnumTypeID type,
             DescriptorEnumID value);
void PutObject(psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorClassID cls,
               const psapi::ActionDescriptor& object);
void PutList(psapi::ActionDescriptor& d, DescriptorKeyID key, const psapi::ActionList& list);
void PutReference(psapi::ActionDescriptor& d, DescriptorKeyID key, const psapi::ActionReference& reference);
void PutAliasPath(psapi::ActionDescriptor& d, DescriptorKeyID key, const std::string& utf8Path);
void PutData(psapi::ActionDescriptor& d, DescriptorKeyID key, const std::vector<uint8_t>& bytes);
// One part of a reference.
psapi::ReferencePart Part(DescriptorFormID form, DescriptorClassID cls, uint32_t value);
psapi::ActionValue ReferenceValue(const psapi::ActionReference& reference);
psapi::ActionValue ObjectValue(DescriptorClassID cls, const psapi::ActionDescriptor& object);

// ---- reading ------------------------------------------------------------------------------
double AsDouble(const psapi::ActionValue& v);
// The class of the object under key, or 0 when the key holds no object.
DescriptorClassID ObjectClass(const psapi::ActionDescriptor& d, DescriptorKeyID key);
std::optional<int32_t> OptInt(const psapi::ActionDescriptor& d, DescriptorKeyID key);
std::optional<bool> OptBool(const psapi::ActionDescriptor& d, DescriptorKeyID key);
// 'doub' or 'UntF' (the unit in *unit when given).
std::optional<double> OptNumber(const psapi::ActionDescriptor& d, DescriptorKeyID key,
                                DescriptorUnitID* unit = nullptr);
std::optional<std::string> OptText(const psapi::ActionDescriptor& d, DescriptorKeyID key);
std::optional<DescriptorEnumID> OptEnum(const psapi::ActionDescriptor& d, DescriptorKeyID key,
                                        DescriptorEnumTypeID* type = nullptr);
// 'Objc' or 'GlbO': the object (the class in *cls when given), or null when absent.
const psapi::ActionDescriptor* OptObject(const psapi::ActionDescriptor& d, DescriptorKeyID key,
                                         DescriptorClassID* cls = nullptr);
const psapi::ActionList* OptList(const psapi::ActionDescriptor& d, DescriptorKeyID key);
const psapi::ActionReference* OptReference(const psapi::ActionDescriptor& d, DescriptorKeyID key);
std::optional<DescriptorClassID> OptClass(const psapi::ActionDescriptor& d, DescriptorKeyID key);
// 'alis' or 'Pth ': the path as UTF-8.
std::optional<std::string> OptAliasPath(const psapi::ActionDescriptor& d, DescriptorKeyID key);
std::optional<std::vector<uint8_t>> OptData(const psapi::ActionDescriptor& d, DescriptorKeyID key);

int32_t GetInt(const psapi::ActionDescriptor& d, DescriptorKeyID key);
double GetNumber(const psapi::ActionDescriptor& d, DescriptorKeyID key, DescriptorUnitID* unit = nullptr);
std::string GetText(const psapi::ActionDescriptor& d, DescriptorKeyID key);
DescriptorEnumID GetEnum(const psapi::ActionDescriptor& d, DescriptorKeyID key);
const psapi::ActionDescriptor& GetObject(const psapi::ActionDescriptor& d, DescriptorKeyID key,
                                         DescriptorClassID* cls = nullptr);
const psapi::ActionReference& GetReference(const psapi::ActionDescriptor& d, DescriptorKeyID key);

} // namespace tvrk::host::desc
