/* The document's art, layers, tags and the document itself. Their operations
 * come with the commands that walk and create art. */
#ifndef CONTORNEUM_ART_SUITES_H
#define CONTORNEUM_ART_SUITES_H

#include "contorneum/art_types.h"
#include "contorneum/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A layer of the current document; valid until the layer is deleted. A
 * deleted layer's reference is refused, never followed. */
typedef struct LayerOpaque* LayerRef;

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

  /* The tree, front to back: the first child is the one painted on top and
   * each sibling is the one painted just below. Each fills the caller's *art
   * with the art asked for, or with null when there is none (no error). */
  /* The group a layer owns; its children are the layer's art. */
  ErrorCode (*GetFirstArtOfLayer)(LayerRef layer, ArtHandle* art);
  ErrorCode (*GetArtFirstChild)(ArtHandle art, ArtHandle* child);
  ErrorCode (*GetArtSibling)(ArtHandle art, ArtHandle* sibling);
  /* Null for the group a layer owns. */
  ErrorCode (*GetArtParent)(ArtHandle art, ArtHandle* parent);

  /* Creates empty art of type (kArtTypeGroup, kArtTypePath or
   * kArtTypeCompoundPath) at paintOrder (kPlace...) relative to prep and fills
   * the caller's *newArt with it, as part of the running message's undo
   * transaction. A null prep with kPlaceAbove puts the art above all art of the
   * current layer. A new path has no anchors, is open and has the document's
   * current path style. Refused with kBadParameterError for another type or
   * order, a stale prep, a container that is not a group or compound path, or
   * anything but a path inside a compound path; with kLayerLockedError when
   * the art would go into a locked layer or group. */
  ErrorCode (*NewArt)(int16_t type, int16_t paintOrder, ArtHandle prep, ArtHandle* newArt);
  /* Disposes of art and everything inside it; every handle to them stops
   * resolving. The group a layer owns is refused. */
  ErrorCode (*DisposeArt)(ArtHandle art);
} ArtSuite;

/* Where NewArt puts art relative to its prep. */
enum {
  kPlaceAbove = 1,         /* just above prep, in prep's container */
  kPlaceBelow = 2,         /* just below prep */
  kPlaceInsideOnTop = 3,   /* prep's top child */
  kPlaceInsideOnBottom = 4 /* prep's bottom child */
};
/* An ordered set of art objects, owned by the plug-in from NewArtSet to
 * DisposeArtSet. The host counts the sets it holds, so a forgotten set shows;
 * a disposed set's reference is refused, never followed. A set holds handles:
 * art disposed of after it was added stays in the set as a handle that no
 * longer resolves. */
typedef struct ArtSetOpaque* ArtSetRef;

/* "AI Art Set Suite" 5. Every operation fails with kBadParameterError for a
 * null or disposed set or a null result pointer. */
typedef struct ArtSetSuite {
  int32_t version;
  ErrorCode (*NewArtSet)(ArtSetRef* set);
  ErrorCode (*DisposeArtSet)(ArtSetRef* set); /* sets *set to null */
  ErrorCode (*CountArtSet)(ArtSetRef set, int32_t* count);
  /* The art at index (0 to count - 1); kBadParameterError outside. */
  ErrorCode (*IndexArtSet)(ArtSetRef set, int32_t index, ArtHandle* art);
  /* Appends art unless the set holds it already; kBadParameterError for art
   * that does not resolve. */
  ErrorCode (*AddArtToArtSet)(ArtSetRef set, ArtHandle art);
} ArtSetSuite;

/* "AI Matching Art Suite" 2. */
typedef struct MatchingArtSuite {
  int32_t version;
  /* Fills set (emptied first) with the selected art of usable (visible and
   * editable) layers, front to back: the outermost selected objects, not the
   * members inside a selected group or compound path. Hidden or locked art
   * is left out with everything inside it. */
  ErrorCode (*GetSelectedArt)(ArtSetRef set);
} MatchingArtSuite;
/* "AI Layer Suite" 7: the document's layers, front to back (the first is the
 * top layer). Every operation fails with kBadParameterError, writing nothing,
 * for a null or deleted layer or a null result pointer. */
typedef struct LayerSuite {
  int32_t version;
  /* Fills the caller's *layer with the top layer, or null for a document
   * without layers (no error). */
  ErrorCode (*GetFirstLayer)(LayerRef* layer);
  /* The layer below, or null after the bottom one. */
  ErrorCode (*GetNextLayer)(LayerRef layer, LayerRef* next);
  ErrorCode (*GetLayerVisible)(LayerRef layer, bool* visible);
  /* False when the layer is locked. */
  ErrorCode (*GetLayerEditable)(LayerRef layer, bool* editable);
  /* Whether any art of the layer is selected. */
  ErrorCode (*GetLayerHasSelectedArt)(LayerRef layer, bool* hasSelected);
} LayerSuite;
/* "AI Tag Suite" 2: named strings on art objects, saved with the document.
 * Names and values are C strings; a name is never empty. */
typedef struct TagSuite {
  int32_t version;
  /* Copies the value of tag name into the caller's value[0..capacity-1],
   * ending it with 0; kNotFoundError when art has no such tag,
   * kBadParameterError when the value and its end do not fit in capacity.
   * Nothing is written on failure. */
  ErrorCode (*GetArtTag)(ArtHandle art, const char* name, char* value, int32_t capacity);
  /* Creates or replaces tag name, as part of the running message's undo
   * transaction; writing the value the tag has already is no change. */
  ErrorCode (*SetArtTag)(ArtHandle art, const char* name, const char* value);
  /* Removes tag name, as part of the running message's undo transaction;
   * kNotFoundError when art has no such tag. */
  ErrorCode (*RemoveArtTag)(ArtHandle art, const char* name);
} TagSuite;
/* "AI Document Suite" 5. */
typedef struct DocumentSuite {
  int32_t version;
  /* Asks the host to draw the document again once the message ends. */
  ErrorCode (*RedrawDocument)(void);
} DocumentSuite;

#ifdef __cplusplus
}
#endif

#endif
