/* jovDrapescope: the 3D texture-preview model for programs outside the plug-ins. Plain
   C, C linkage, prefix jovDS_.

   A model (a model photograph divided into panels) is loaded from an ".xvm" file or
   from XML text, saved as XML text, asked for the panel under a photograph point, and
   maps a photograph point into the pixels of the texture draped over that panel.

   Handles: the four loaders return a model the caller owns and frees with
   jovDS_DeleteModel. Panel addresses belong to their model and stay valid until it is
   deleted. One thread at a time per model; the library keeps no state of its own
   besides the process-wide error handler.

   Points are int x (horizontal) and int y (vertical) in pixels of the model photograph
   at the model's resolution; texture points come back in pixels of the texture at the
   requested resolution. Resolutions are pixels per inch.

   Paths: NUL-terminated bytes; UTF-8 after EF BB BF, UTF-16LE (up to a 16-bit NUL)
   after FF FE, the system code page (UTF-8 here) otherwise.

   Codes: jovDS_SaveModelToStream answers 0, -5 (null model), -108 (buffer too small)
   or -999 (other failure); jovDS_CalculateTexturePt answers 0 or -1. No function lets
   an exception escape. */
#ifndef JOVDRAPESCOPE_H
#define JOVDRAPESCOPE_H

#define JOVDS_API __attribute__((visibility("default")))

#ifdef __cplusplus
class NDrapescopeData;
class NDrapescopePanel;
class NErrorHandler;
extern "C" {
#else
typedef struct NDrapescopeData NDrapescopeData;
typedef struct NDrapescopePanel NDrapescopePanel;
typedef struct NErrorHandler NErrorHandler;
#endif

/* jovDS_LoadModelFromFileWithSize(path, 0, 0, 72.0, 72.0, reserved1, reserved2). */
JOVDS_API NDrapescopeData* jovDS_LoadModelFromFile(const char* path, void* reserved1, void* reserved2);
/* Null unless the extension is "xvm" in any case. Otherwise always a model: a file that
   is missing, no file, above 64 MiB or no XML goes to the error handler, and the model
   then has only its defaults and no panels. sizeY comes before sizeX; they and the
   resolution are defaults for "SizeY", "SizeX" and "Resolution". resolution2 and the
   reserved arguments are not used. */
JOVDS_API NDrapescopeData* jovDS_LoadModelFromFileWithSize(const char* path, int sizeY, int sizeX,
                                                           double resolution, double resolution2,
                                                           void* reserved1, void* reserved2);
/* jovDS_LoadModelFromStreamWithSize(text, length, 0, 0, 72.0, 72.0, ...). */
JOVDS_API NDrapescopeData* jovDS_LoadModelFromStream(const char* text, unsigned length, void* reserved1,
                                                     void* reserved2);
/* The first length bytes (at most 64 MiB) parsed as XML; null when they do not parse
   (the error handler is not called). */
JOVDS_API NDrapescopeData* jovDS_LoadModelFromStreamWithSize(const char* text, unsigned length, int sizeY,
                                                             int sizeX, double resolution, double resolution2,
                                                             void* reserved1, void* reserved2);
/* The model as UTF-8 text with EF BB BF in front and a NUL behind; options bit 0 (1)
   indents, bit 1 (2) writes the XML declaration; lines end in "\n". Null buffer:
   *size = the bytes needed (mark, text, NUL), 0. Otherwise -108 (nothing written, *size
   unchanged) when *size is smaller, else the bytes are copied, 0. A null size with a
   buffer: -999. */
JOVDS_API int jovDS_SaveModelToStream(NDrapescopeData* model, char* buffer, unsigned* size, unsigned options);
/* Frees *model (when not null) with its panels and sets *model to null. */
JOVDS_API void jovDS_DeleteModel(NDrapescopeData** model);
/* The panel at index in document order, or null. */
JOVDS_API NDrapescopePanel* jovDS_GetPanelAddr(NDrapescopeData* model, int index);
/* The last panel in document order whose model-grid outline holds (x, y), its edges
   included; *position = the number of panels tested before it (0 for the last panel).
   Null with *position -1 when none holds it; null with *position 0 for a null model. */
JOVDS_API NDrapescopePanel* jovDS_GetPanelByPosition(NDrapescopeData* model, int x, int y, int* position);
/* On a copy of the panel whose texture grid is brought to resolution: the texture point
   of (x, y), turned by the texture's "Angle" less angle (degrees). 0, or -1 (outputs
   unchanged) for a null panel or output, or a point in no cell of the model grid. */
JOVDS_API int jovDS_CalculateTexturePt(NDrapescopePanel* panel, int x, int y, int* textureX, int* textureY,
                                       double angle, double resolution);
/* When resolution differs from the model's "Resolution" (72 when absent; a NaN always
   differs), every panel's model grid is scaled by new / old and the value is stored.
   Texture grids are not touched. */
JOVDS_API void jovDS_SetModelResolution(NDrapescopeData* model, double resolution);
/* Installs the process-wide error handler and returns the one installed before. A null
   handler is refused: the installed one stays and is returned. */
JOVDS_API NErrorHandler* jovDS_SetErrorHandler(NErrorHandler* handler);

#ifdef __cplusplus
}
#endif

#endif
