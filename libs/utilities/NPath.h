#pragma once
// A file-system path: the text and encoding of an NString, with path operations.
//
// Text given to a constructor or a string setter is stored unchanged; only the
// path operations parse the text (as UTF-8, the style guessed from the text) and
// print it back in the native style, converted to the result encoding.
//
// Linux stand-ins for the desktop's special folders: the application-data and
// preferences folders are $XDG_CONFIG_HOME (~/.config); documents, desktop and
// the shared documents folder come from the XDG user dirs (documents, desktop,
// public share) with ~/Documents, ~/Desktop and ~/Public as fallbacks; fonts are
// ~/.local/share/fonts; common program files are /usr/local/share. Shell
// shortcuts are symbolic links.
#include <string>

#include "libs/utilities/NString.h"

class NPath : public NString
{
public:
    // Path styles of the interface (the same numbers as Poco::Path::Style).
    enum Style : int32_t {
        kStyleUnix = 0,
        kStyleWindows = 1,
        kStyleVMS = 2,
        kStyleNative = 3,
        kStyleGuess = 4
    };

    NPath();
    explicit NPath(int32_t encoding);
    NPath(const NString& text);
    NPath(const NPath& other);
    NPath(const std::string& bytes);
    NPath(const std::string& bytes, int32_t encoding);
    NPath(const char* text);
    NPath(const char* text, int32_t encoding);
    explicit NPath(const unsigned char* pascal);
    NPath(const unsigned char* pascal, int32_t encoding);
    // The folder made a directory path, then the name appended; the result is normalised.
    NPath(const NString& folder, const NString& name);
    NPath(const NString& folder, const std::string& name);
    NPath(const NString& folder, const std::string& name, int32_t encoding);
    NPath(const NString& folder, const char* name);
    NPath(const NString& folder, const char* name, int32_t encoding);
    ~NPath() override;

    NPath& operator=(const NPath& other);
    using NString::operator=;

    static NPath GetAppDataFolder();
    static NPath GetPreferencesFolder();
    static NPath GetDocumentsFolder();
    static NPath GetSharedDocumentsFolder();
    static NPath GetCommonProgramFilesFolder();
    static NPath GetFontsFolder();
    static NPath GetDesktopFolder();
    static NPath GetCurrentFolder();
    static NPath GetHomeFolder();
    static NPath GetTempFolder();
    static NPath GetNullDevice();
    static char GetSeparator();
    static char GetPathListSeparator();

    NString GetFileName() const;
    NString GetBaseName() const;
    NString GetExtension() const;
    NString GetDevice() const;
    int32_t GetDepth() const;
    // n equal to the depth gives the file name; beyond it the path library throws.
    NString GetDirectory(int32_t n) const;
    NString operator[](int32_t n) const { return GetDirectory(n); }
    bool IsAbsolute() const;
    bool IsRelative() const;
    bool IsDirectory() const;
    bool IsFile() const;
    NPath GetParent() const;
    NPath GetAbsolute() const;
    NPath GetAbsolute(const NString& base) const;
    // This path relative to base, joined with the native separator.
    NPath MakeRelativeTo(const NString& base) const;
    NPath StripMatchingTail(const NString& other) const;
    std::string ToString(int32_t style) const;
    std::string ToStdString() const { return GetStdString(); }

    NPath& Append(const NString& other);
    NPath& Assign(const NString& text);
    NPath& ParseDirectory(const NString& text);
    NPath& MakeDirectory();
    NPath& MakeFile();
    NPath& MakeParent();
    NPath& MakeAbsolute();
    NPath& MakeAbsolute(const NString& base);
    NPath& PushDirectory(const NString& name);
    NPath& PopDirectory();
    NPath& Resolve(const NString& other);
    NPath& SetFileName(const NString& name);
    NPath& SetBaseName(const NString& name);
    NPath& SetExtension(const NString& extension);
    NPath& SetDevice(const NString& device);
    NPath& ConvertStyle(int32_t style);
    // A symbolic link with a target: the path becomes the target (UTF-8).
    NPath& ResolveShortcut();
    // Replaces the reserved characters !"*/:<>?\| of the file name by '_';
    // true when there were none (the path is then unchanged).
    bool HasValidFileName();

    static void Swap(NPath& a, NPath& b);
};

// Reads a shortcut (a symbolic link): 0 with its target, or an errno value.
// The description and working folder of a desktop shortcut have no Linux
// counterpart and are left empty.
int ReadShellLink(const std::u16string& path, std::string* target, std::string* description,
                  std::string* workingFolder);
