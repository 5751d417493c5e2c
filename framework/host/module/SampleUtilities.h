#pragma once
// Helpers of the plug-in side that every automation plug-in shares: the generic about
// box, a check for a toolkit with a display, and the reading of one property of the
// target (or of an indexed element) through the command suites.

#include "platform/psapi/PSTypes.h"

#include <optional>
#include <string>

// True when the toolkit runs with a display, so windows can open.
bool HasToolkitDisplay();
// Whether either Control key is held at this moment: the keyboard's state on a display,
// not held without one, unless a test has said otherwise.
bool IsControlKeyHeld();
// A test's answer for IsControlKeyHeld (nullopt: ask the keyboard again).
void SetControlKeyHeldForTests(std::optional<bool> held);

// The about text of a plug-in: its menu name (without a trailing "...") and version,
// from the property list of the module loaded from the plug-in's file, then the
// plug-in's description on a line of its own when it has one; empty when the host or
// the module cannot tell.
std::string GenericAboutText(SPPlugin* plugin, const std::string& description = {});
// Shows that text in a message box; without a display it goes to the standard output,
// so an about call never waits for a user who is not there.
void ShowGenericAbout(SPPlugin* plugin, const std::string& description = {});

// Gets the property key of the target element of desiredClass (index 0) or of the
// element at the 1-based index into *result (the caller frees it). 0, or the host's
// code ('Parm' without the suites or for a null result).
SPErr GetTargetProperty(DescriptorClassID desiredClass, DescriptorKeyID key, PIActionDescriptor* result,
                        uint32_t index = 0);
