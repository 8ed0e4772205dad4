/* Paths, their styles, Bezier arithmetic, hit testing and transforms. Their
 * operations come with the commands that read and write paths. */
#ifndef CONTORNEUM_PATH_SUITES_H
#define CONTORNEUM_PATH_SUITES_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PathSuite {
  int32_t version;
} PathSuite; /* "AI Path Suite" 4 */
typedef struct PathStyleSuite {
  int32_t version;
} PathStyleSuite; /* "AI Path Style Suite" 4 */
typedef struct RealBezierSuite {
  int32_t version;
} RealBezierSuite; /* "AI Real Bezier Suite" 1 */
typedef struct HitTestSuite {
  int32_t version;
} HitTestSuite; /* "AI Hit Test Suite" 1 */
typedef struct TransformArtSuite {
  int32_t version;
} TransformArtSuite; /* "AI Transform Art Suite" 1 */

#ifdef __cplusplus
}
#endif

#endif
