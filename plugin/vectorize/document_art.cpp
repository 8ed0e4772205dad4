/*
 * Passes art creation, disposal and selection to the host's art suite; new art is the caller's to
 * keep or dispose of.
 */
#include "vectorize/document_art.h"

namespace contorneum {

ErrorCode NewArtAboveAll(int16_t type, ArtHandle* art) {
  return suites::Art()->NewArt(type, kPlaceAbove, nullptr, art);
}

ErrorCode NewArtIn(int16_t type, ArtHandle container, ArtHandle* art) {
  return suites::Art()->NewArt(type, kPlaceInsideOnTop, container, art);
}

ErrorCode DisposeArt(ArtHandle art) {
  return suites::Art()->DisposeArt(art);
}

ErrorCode HoldsNoArt(ArtHandle container, bool* empty) {
  ArtHandle child = nullptr;
  // On failure *empty stays unwritten, so the error must be checked first.
  if (ErrorCode error = suites::Art()->GetArtFirstChild(container, &child)) return error;
  *empty = child == nullptr;
  return kNoError;
}

ErrorCode SetSelected(ArtHandle art) {
  // The first argument selects which attributes change, the second gives their values.
  return suites::Art()->SetArtUserAttributes(art, kArtSelected, kArtSelected);
}

}  // namespace contorneum
