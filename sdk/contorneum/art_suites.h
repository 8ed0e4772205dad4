/* The document's art, layers, tags and the document itself. Their operations
 * come with the commands that walk and create art. */
#ifndef CONTORNEUM_ART_SUITES_H
#define CONTORNEUM_ART_SUITES_H

#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ArtSuite {
  int32_t version;
} ArtSuite; /* "AI Art Suite" 4 */
typedef struct ArtSetSuite {
  int32_t version;
} ArtSetSuite; /* "AI Art Set Suite" 5 */
typedef struct MatchingArtSuite {
  int32_t version;
} MatchingArtSuite; /* "AI Matching Art Suite" 2 */
typedef struct LayerSuite {
  int32_t version;
} LayerSuite; /* "AI Layer Suite" 7 */
typedef struct TagSuite {
  int32_t version;
} TagSuite; /* "AI Tag Suite" 2 */
typedef struct DocumentSuite {
  int32_t version;
} DocumentSuite; /* "AI Document Suite" 5 */

#ifdef __cplusplus
}
#endif

#endif
