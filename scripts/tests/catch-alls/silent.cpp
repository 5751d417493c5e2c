// A catch-all that swallows what it caught: the check must name this file.
int Parse(const char* text)
{
    try {
        return text[0];
    } catch (...) {
        return -1;
    }
}
