#pragma once
// The language numbers the preferences files keep ("General.Languaje"): the older
// toolkit's numbers (44 Catalan, 58-73 English, 80-85 French, 89-94 German, 110-111
// Italian, 152-153 Portuguese, 178-198 Spanish), which other programs of the family read
// too. The toolkit's own numbers differ and are never stored. One table for the shell and
// the listener plug-ins.

#include <cstdint>

// The toolkit's language of a stored number; wxLANGUAGE_UNKNOWN for a number the table
// does not know.
int32_t StoredLanguageToWx(int32_t stored);
// The stored number of a toolkit language (its regional forms by their two-letter code);
// 0 for a language the table does not know.
int32_t WxLanguageToStored(int32_t language);
