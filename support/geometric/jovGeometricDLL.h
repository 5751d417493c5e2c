/* jovGeometricDLL: tone-curve maps for programs outside the plug-ins. Plain C, C linkage,
   prefix jovGE_.

   Handles: jovGE_CreateCurveMap, jovGE_LoadCurveMapFromFile and jovGE_LoadCurveMapFromXML
   return a new handle the caller owns and frees with jovGE_DeleteCurveMap. A handle may
   hold no curve data (a file whose extension is neither "acv" nor "lut", XML text without
   a curve). One thread at a time per handle; the library keeps no other state.

   Status codes: 0 success; -1 a null handle (and any failure of the functions that take
   only a path); -109 an exception or a failed step; -2 (no curve data) and -3 (the map's
   kind does not match the file extension, or the curve's points cannot be fetched) are
   passed through from the curve map. No function lets an exception escape or shows a
   message.

   Points: a curve's points travel as two parallel int arrays, the input levels (the high
   16 bits of each stored point) and the output levels (the low 16 bits). On the way in
   only the low 16 bits of each int are kept; on the way out each half is sign-extended.

   Raster tables: 256 ints for depth 8, 65,536 ints for depth 16.

   Paths: NUL-terminated bytes; UTF-8 after EF BB BF, UTF-16LE (up to a 16-bit NUL) after
   FF FE, the system code page (UTF-8 here) otherwise. jovGE_CurvesCount takes plain UTF-8.

   Curve XML text: an element "Curve" whose text is the points as "input,output" pairs
   joined by ";" (0,0;128,140;255,255), or an element with a child "Curves" holding one
   such element per curve. A text longer than JOVGE_MAX_XML_TEXT bytes is refused. */
#ifndef JOVGEOMETRICDLL_H
#define JOVGEOMETRICDLL_H

#define JOVGE_API __attribute__((visibility("default")))

/* The longest curve XML text jovGE_LoadCurveMapFromXML reads (16 MiB). */
#define JOVGE_MAX_XML_TEXT (16u * 1024u * 1024u)

#ifdef __cplusplus
class NCurve;
extern "C" {
#else
typedef struct NCurve NCurve;
#endif

/* A handle with an empty point-curve map; null when memory runs out. */
JOVGE_API NCurve* jovGE_CreateCurveMap(void);
/* The kind by the lower-cased extension ("acv" point curves, "lut" lookup tables; any
   other leaves the handle without curve data). Null when no file exists there. */
JOVGE_API NCurve* jovGE_LoadCurveMapFromFile(const char* path);
/* Text that does not parse as XML gives null; XML without curves gives a handle without
   curve data (the parse error is logged). */
JOVGE_API NCurve* jovGE_LoadCurveMapFromXML(const char* xml);
/* 0 written (a lookup-table map writes nothing); -1 null handle; -2 no curve data; -3 the
   extension "acv" or "lut" names another kind than the map's; 0 without writing for any
   other extension; the map's own failure code; -109. */
JOVGE_API int jovGE_SaveCurveMapToFile(NCurve* handle, const char* path);
/* Frees *handle (when not null) and sets it to null. */
JOVGE_API void jovGE_DeleteCurveMap(NCurve** handle);
/* -1 null handle; 0 without curve data. */
JOVGE_API int jovGE_CountCurves(NCurve* handle);
/* Either array null: *count = the number of points. Both given: -109 when *count is less
   than the number of points, else the points are copied and *count is left as it was.
   -109 for a missing curve or a null count. */
JOVGE_API int jovGE_GetPointsCurve(NCurve* handle, int index, int* inputs, int* outputs, unsigned* count);
/* Replaces the points of a curve with the first count pairs (a lookup-table map accepts
   and changes nothing). -109 for a null array, a negative count or a missing curve. */
JOVGE_API int jovGE_SetPointsCurve(NCurve* handle, int index, const int* inputs, const int* outputs,
                                   int count);
/* Appends a curve (a lookup-table map accepts and changes nothing). */
JOVGE_API int jovGE_PushBackCurve(NCurve* handle, const int* inputs, const int* outputs, int count);
/* The curve as XML text with its NUL. Null buffer: *size = the text's length + 1. Buffer
   given: -109 when *size is smaller than that (nothing written) or size is null. */
JOVGE_API int jovGE_GetXMLCurve(NCurve* handle, int index, char* buffer, unsigned* size);
/* depth 8 or 16. size given: *size = 256 or 65,536 (-109 for another depth). table given:
   the curve's outputs for every input, -109 when it does not rasterise; the table must
   hold the depth's entries. A null table is a size query. */
JOVGE_API int jovGE_RasterCurve(NCurve* handle, int index, int depth, int* table, unsigned* size);
/* IDs[i] = curve i's name as a decimal integer (0 when not one) for i below capacity:
   a lookup-table item's ID number, -1 for every point curve. */
JOVGE_API void jovGE_GetCurvesID(NCurve* handle, int* IDs, int capacity);
/* 0 point-curve map, 1 lookup-table map, -1 otherwise (null handle, no curve data). */
JOVGE_API int jovGE_GetCurveType(NCurve* handle);
/* Curve index of the file rasterised at depth 16 into 65,536 entries: 0, or -1. */
JOVGE_API int jovGE_ReadCurve(const char* path, int index, int* table);
/* The number of curves in the file (0 for an extension of no kind), or -1. */
JOVGE_API int jovGE_CurvesCount(const char* path);

#ifdef __cplusplus
}
#endif

#endif
