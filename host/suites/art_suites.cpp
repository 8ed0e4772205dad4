// The art suites over the document model: "AI Art Suite" 4 (type, bounds and
// user attributes of one art); the others come with the commands that walk and
// create art.
#include "suites/art_handle.h"
#include "suites/suite_call.h"
#include "suites/suite_tables.h"

namespace contorneum::host {
namespace {

extern "C" {

static ErrorCode ArtGetType(ArtHandle art, int16_t* type) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ArtKind kind = host.document().Art().Kind(FromArtHandle(art));
    if (kind == ArtKind::kNone || type == nullptr) return kBadParameterError;
    *type = static_cast<int16_t>(kind);
    return kNoError;
  });
}

static ErrorCode ArtGetBounds(ArtHandle art, RealRect* bounds) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || bounds == nullptr) return kBadParameterError;
    *bounds = tree.Bounds(id).value_or(RealRect{0, 0, 0, 0});
    return kNoError;
  });
}

static ErrorCode ArtGetUserAttributes(ArtHandle art, int32_t mask, int32_t* attributes) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    const ArtTree& tree = host.document().Art();
    const ArtId id = FromArtHandle(art);
    if (!tree.IsValid(id) || attributes == nullptr) return kBadParameterError;
    *attributes = static_cast<int32_t>(tree.Attributes(id, static_cast<uint32_t>(mask)));
    return kNoError;
  });
}

static ErrorCode ArtSetUserAttributes(ArtHandle art, int32_t mask, int32_t attributes) {
  return SuiteCall([&](Host& host) -> ErrorCode {
    return host.document().Art().SetAttributes(FromArtHandle(art), static_cast<uint32_t>(mask),
                                               static_cast<uint32_t>(attributes));
  });
}

}  // extern "C"

constexpr ArtSuite kArtSuite{kArtSuiteVersion, ArtGetType, ArtGetBounds, ArtGetUserAttributes,
                             ArtSetUserAttributes};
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
