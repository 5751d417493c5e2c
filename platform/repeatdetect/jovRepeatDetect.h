/* jovRepeatDetect: a stand-in for the outside repeat library's detection. It proposes
   the repeat of a design from the four one-pixel edges of a document: the right column
   against the left column shifted by k/n of the height (a drop), the bottom row against
   the top row shifted by k/n of the width (a brick), for n from 2 to 5. Plain C.

   Each edge comes as a 176-byte strip record (jovRappEdgeStrip), planar, 8 bits a
   sample. Every record is checked before a pixel is read: version 3, bounds inside the
   document with the edge's shape, planes 0 to at most 55, column bytes 1, row and plane
   bytes that match the bounds, depth 8 and a pixel block; the left and right columns,
   and the top and bottom rows, hold as many planes. The pixel block must hold every
   plane the record names. */
#ifndef JOVREPEATDETECT_H
#define JOVREPEATDETECT_H

#include <stdint.h>

#define JOVRAPP_DETECT_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct jovRappEdgeStrip
{
    int32_t version; /* 3 */
    int32_t top;     /* bounds in document pixels */
    int32_t left;
    int32_t bottom;
    int32_t right;
    int16_t firstPlane;  /* 0 */
    int16_t lastPlane;   /* planes - 1 */
    int32_t columnBytes; /* 1 */
    int32_t rowBytes;    /* right - left */
    int32_t planeBytes;  /* (bottom - top) * (right - left) */
    int16_t planeMap[56];
    uint8_t* pixels;
    void* reserved;
    int16_t depth; /* 8 */
    uint8_t unused[6];
} jovRappEdgeStrip;

/* Status codes. */
#define JOVRAPP_DETECT_FOUND 0
#define JOVRAPP_DETECT_BAD_ARGUMENT (-1)
#define JOVRAPP_DETECT_BAD_STRIP (-2)
#define JOVRAPP_DETECT_NONE (-3)

/* repeat: a 520-byte repeat description; on success byte 0 becomes the orientation (1
   brick by rows, 0 drop by columns), the 32-bit values at 4 and 8 the offset and its
   denominator (1 and 1 for a plain repeat); nothing else is written. confidence: the
   match score of the proposal, above 0 and at most 1, or 0 when there is none. */
JOVRAPP_DETECT_API int jovRapp_RapportDetection(const jovRappEdgeStrip* left, const jovRappEdgeStrip* top,
                                                const jovRappEdgeStrip* right, const jovRappEdgeStrip* bottom,
                                                void* repeat, int width, int height, int maximum,
                                                double* confidence);

#ifdef __cplusplus
}
#endif

#endif /* JOVREPEATDETECT_H */
