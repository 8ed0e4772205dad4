// The art suites; their operations come with the commands that walk and
// create art, over the document model.
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

constexpr ArtSuite kArtSuite{kArtSuiteVersion};
constexpr ArtSetSuite kArtSetSuite{kArtSetSuiteVersion};
constexpr MatchingArtSuite kMatchingArtSuite{kMatchingArtSuiteVersion};
constexpr LayerSuite kLayerSuite{kLayerSuiteVersion};
constexpr TagSuite kTagSuite{kTagSuiteVersion};
constexpr DocumentSuite kDocumentSuite{kDocumentSuiteVersion};

}  // namespace

const ArtSuite* ArtSuiteTable() {
  return &kArtSuite;
}
const ArtSetSuite* ArtSetSuiteTable() {
  return &kArtSetSuite;
}
const MatchingArtSuite* MatchingArtSuiteTable() {
  return &kMatchingArtSuite;
}
const LayerSuite* LayerSuiteTable() {
  return &kLayerSuite;
}
const TagSuite* TagSuiteTable() {
  return &kTagSuite;
}
const DocumentSuite* DocumentSuiteTable() {
  return &kDocumentSuite;
}

}  // namespace contorneum::host
