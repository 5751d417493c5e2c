/*
 * Maps an error number to a host result code by walking a constant table down to its zero-code end
 * row. The walk does not stop at a match, so a row added lower down can change the answer for a
 * number already listed.
 */
#include "framework/host/module/HostErrors.h"

#include "platform/psapi/PSCodes.h"

namespace {

struct HostErrorRow
{
    SPErr code;
    int16_t number;
};

// The parameter takes exactly four characters and the closing null, so a literal of another length
// does not compile.
constexpr SPErr Code(const char (&c)[5])
{
    return static_cast<SPErr>(FourCC(c));
}

// The host's table in its own order, ending with a zero code. Most rows share -1, so
// the order decides: the last matching row wins.
constexpr HostErrorRow kHostErrors[] = {
    {Code("!Acq"), -1},     {Code("!Rel"), -1},
    {Code("AlRl"), -1},     {Code("AdEx"), -1},
    {Code("BdAL"), -1},     {Code("!Now"), -1},
    {Code("!Nbl"), -1},     {-148, -1},
    {Code("BkRg"), -1},     {Code("TAdd"), -1},
    {Code("BFIt"), -1},     {Code("TIni"), -1},
    {Code("H!St"), -1},     {Code("NSPP"), -1},
    {Code("AISC"), -1},     {Code("?Adp"), -1},
    {Code("PiLI"), -1},     {Code("PiH0"), -30900},
    {Code("AdHo"), -1},     {Code("P!Fd"), -30900},
    {Code("CPPL"), -1},     {Code("BPrI"), -1},
    {Code("S!Fd"), -30900}, {Code("SExi"), -1},
    {Code("SRel"), -1},     {Code("SLIt"), -1},
    {Code("SIVs"), -1},     {Code("!Hlp"), -1},
    {Code("!MEM"), -108},   {Code("PARM"), -50},
    {Code("!IMP"), -30900}, {Code("CANT"), -30901},
    {Code("STOP"), -128},   {0, 0},
};

} // namespace

SPErr HostCodeFromErrorNumber(int16_t number)
{
    // Example: -1 gives '!Hlp', the lowest of its many rows, and -30900 gives '!IMP', not 'PiH0'.
    // Number 0 gives 'PARM', because the loop ends at the zero-code row before comparing its
    // number.
    SPErr code = psapi::kErrPARM;
    for (const HostErrorRow* row = kHostErrors; row->code != 0; ++row)
        if (row->number == number)
            code = row->code;
    return code;
}
