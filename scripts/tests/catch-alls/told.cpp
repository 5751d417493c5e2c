// Catch-alls the check accepts: told, rethrown, explained on their line.
#include "libs/utilities/Boundary.h"
#include "libs/utilities/StatusCheck.h"

int Told(const char* text)
{
    try {
        return text[0];
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int Coded(const char* text)
{
    try {
        return text[1];
    } catch (...) {
        return tvrk::StatusOfCurrentFailure(__func__, -1, -128);
    }
}

void Rethrown()
{
    try {
        throw 1;
    } catch (...) {
        throw;
    }
}

void Explained()
{
    try {
        throw 1;
    } catch (...) { // a destructor's clean-up: nothing left to tell it to
    }
}
