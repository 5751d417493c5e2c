#pragma once
// Making the pages of a library printout: for every page of the range the cells are
// rendered, a document of the page size is made, the rendered cells are written into it
// and, when asked, it is saved into the chosen folder and closed. The host's side (the
// filter chain, the documents, the history step, the files and the questions) is behind
// LibraryPageHost, so that the run's rules hold without a window.
//
// The result is 0, -128 for a stop of the user's own (an abort, a declined replace, a
// profile the document does not carry, which its own alert has told), or the code of
// what failed, which the caller shows with the error alert. A page whose document failed
// is closed; a page whose save failed stays open, since it is saved before it is closed;
// the pages made before stay as they are.

#include "plugins/colorations/browser/ColorLibraryExportSettings.h"
#include "plugins/colorations/core/SavedDocumentFormat.h"

#include <cstdint>
#include <string>
#include <vector>

struct LibraryPageRect
{
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const LibraryPageRect&) const = default;
};

class LibraryPageHost
{
public:
    virtual ~LibraryPageHost() = default;
    virtual void SetProgressText(const std::string& text) = 0;
    // The user asked to stop.
    virtual bool Aborted() = 0;
    // Renders the page's cells (the layout's "Page" is the page) into the working image.
    virtual int32_t RenderContent(int32_t page, const LibraryPageRect& content) = 0;
    // A new document, white, of the size and mode class, named so; it becomes current.
    virtual int32_t MakeDocument(const std::string& name, int32_t width, int32_t height,
                                 uint32_t modeClass) = 0;
    // 0 when the new document carries the library's profile; else its alert has been shown.
    virtual int32_t CheckProfile() = 0;
    // Writes the working image's rectangle into the current document in one history step.
    virtual int32_t WritePage(const LibraryPageRect& write) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // The replace question; a run without a display answers no.
    virtual bool AskReplace(const std::string& path) = 0;
    virtual int32_t SaveDocument(const std::string& path, bool largeDocument) = 0;
    virtual int32_t CloseDocument() = 0;
};

struct LibraryPageJob
{
    ColorLibraryExportSettings settings; // pages, cells a page, scale, page size, saving
    LibraryCellMeasures cell;            // at scale 1
    std::string libraryName;             // the library's database name
    int16_t colorSpace = 0;              // 0 RGB, 2 CMYK, 3 Lab
    std::string profileName;
    std::string folder; // where saveToDisk puts the pages
    int32_t largestSide = kOrdinaryDocumentLargestSide;
    std::string filteringText = "Filtrando...";
    std::string writingText;
};

struct LibraryPageRunResult
{
    int32_t status = 0;
    std::vector<std::string> made; // names of the page documents made
};

// 'RGBM', 'CMYM' or 'LbCM' for RGB, CMYK and Lab; 0 for a colour type without one.
uint32_t LibraryDocumentModeClass(int16_t colorSpace);
// The library name in NFKC without folder and without the part from its last point on.
std::string LibraryPageBaseName(const std::string& libraryName);
// The content of a page: header, samplesV rows of cells and rules, measured at the scale.
LibraryPageRect LibraryPageContent(const ColorLibraryExportSettings& settings,
                                   const LibraryCellMeasures& cell);
// The file of a page in the folder, made as a card's file is (CardFilePath): no
// separators or leading dots, never a path that leaves the folder; empty when refused.
std::string LibraryPagePath(const std::string& folder, const std::string& name, const char* extension);

LibraryPageRunResult MakeLibraryPages(const LibraryPageJob& job, LibraryPageHost& host);
// Whether a result is shown with the error alert.
bool LibraryRunStatusShown(int32_t status);
