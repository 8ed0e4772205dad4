/* The document's art, layers, tags and the document itself. Their operations
 * come with the commands that walk and create art. */
#ifndef CONTORNEUM_ART_SUITES_H
#define CONTORNEUM_ART_SUITES_H

#include "contorneum/art_types.h"
#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "AI Art Suite" 4. Every operation fails with kBadParameterError, writing
 * nothing, for a null or disposed handle or a null result pointer. */
typedef struct ArtSuite {
  int32_t version;
  /* Fills the caller's *type with one of kArtType... */
  ErrorCode (*GetArtType)(ArtHandle art, int16_t* type);
  /* Fills the caller's *bounds, document space; an art with nothing to bound
   * (an empty group) gives an empty rectangle at the origin. */
  ErrorCode (*GetArtBounds)(ArtHandle art, RealRect* bounds);
  /* Fills the caller's *attributes with those of mask (kArt...) that are set. */
  ErrorCode (*GetArtUserAttributes)(ArtHandle art, int32_t mask, int32_t* attributes);
  /* Sets the attributes of mask to those of attributes, as part of the running
   * message's undo transaction; other attributes stay. */
  ErrorCode (*SetArtUserAttributes)(ArtHandle art, int32_t mask, int32_t attributes);
} ArtSuite;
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
