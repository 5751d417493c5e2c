// The text convention of the dialog-manager interface. Texts handed in are
// zero-terminated bytes whose first bytes may name their encoding (FF FE or
// FE FF: UTF-16 little-endian, EF BB BF or "+/v8-": UTF-8, none: Latin-1);
// texts written into a caller's buffer are EF BB BF, UTF-8 and a zero byte.
// A UTF-16 text ends at its first zero unit (two zero bytes at a unit
// boundary), which its bytes must hold: a single zero byte does not end it
// (Utf::ZeroEndedUtf16LE).
#pragma once

#include "libs/adm/ADMExport.h"

#include <wx/string.h>

// Decodes a text passed in by a plug-in; a null text gives an empty string.
JOVADM_API wxString DecodeADMText(const char* text);

// Writes the signature, the UTF-8 bytes and a zero byte when the buffer holds
// more than the UTF-8 byte count plus 3; else a single zero byte (an empty
// text) when length is positive; nothing for a length of 0 or less.
JOVADM_API void EncodeADMText(const wxString& text, char* buffer, int length);
