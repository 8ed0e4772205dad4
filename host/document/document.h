// A document: the artboard, the layers and their art, the current layer and
// the current path style. No I/O: readers and writers live in host/formats.
//
// Document space has v growing upwards; the artboard's bottom-left corner is
// the origin, so the artboard is the rectangle left 0, bottom 0, right width,
// top height (points). A y-down format converts with v = height - y.
//
// Layers are ordered bottom to top. Each layer owns one root group in Art();
// the root groups are created and disposed of only through the layer calls.
//
// Copying a document is a deep copy as far as anyone can tell: bodies are
// shared until one side edits them (see ArtTree). Not for concurrent use.
#ifndef CONTORNEUM_HOST_DOCUMENT_DOCUMENT_H
#define CONTORNEUM_HOST_DOCUMENT_DOCUMENT_H

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "contorneum/error_codes.h"
#include "contorneum/types.h"
#include "document/art_style.h"
#include "document/art_tree.h"
#include "document/layer.h"
#include "document/source_markup.h"

namespace contorneum::host {

class Document {
 public:
  static constexpr float kDefaultArtboardWidth = 612;  // US Letter, points
  static constexpr float kDefaultArtboardHeight = 792;

  Document() = default;  // default artboard, no layers

  float ArtboardWidth() const { return artboardWidth_; }
  float ArtboardHeight() const { return artboardHeight_; }
  RealRect ArtboardBounds() const { return RealRect{0, artboardHeight_, artboardWidth_, 0}; }
  // kBadParameterError unless both are finite and greater than 0.
  [[nodiscard]] ErrorCode SetArtboardSize(float width, float height);

  int32_t LayerCount() const { return static_cast<int32_t>(layers_.size()); }
  // Index 0 is the bottom layer. Null outside 0..LayerCount()-1.
  const Layer* LayerAt(int32_t index) const;
  const Layer* FindLayer(LayerId layer) const;
  // -1 when the layer does not exist.
  int32_t LayerIndex(LayerId layer) const;
  // Adds a layer with an empty root group at index (0 bottom, LayerCount()
  // top) and stores its id in created. The first layer becomes current.
  [[nodiscard]] ErrorCode NewLayer(std::string_view name, int32_t index, LayerId* created);
  // Removes the layer and all its art. When it was current, the top layer
  // left becomes current (or none).
  [[nodiscard]] ErrorCode DeleteLayer(LayerId layer);
  // Moves the layer to index (in the order after it is taken out).
  [[nodiscard]] ErrorCode MoveLayer(LayerId layer, int32_t index);
  [[nodiscard]] ErrorCode SetLayerName(LayerId layer, std::string_view name);
  [[nodiscard]] ErrorCode SetLayerVisible(LayerId layer, bool visible);
  [[nodiscard]] ErrorCode SetLayerEditable(LayerId layer, bool editable);

  // The layer new art goes to; null when the document has no layer.
  LayerId CurrentLayer() const { return currentLayer_; }
  [[nodiscard]] ErrorCode SetCurrentLayer(LayerId layer);

  // The layer whose root group holds art; null for an invalid art.
  LayerId LayerOfArt(ArtId art) const;
  // Whether any art of the layer (its root group aside) is selected.
  bool LayerHoldsSelectedArt(LayerId layer) const;
  // Whether a user may change art: its layer is editable and neither art nor
  // any group around it is locked.
  bool IsArtEditable(ArtId art) const;

  ArtTree& Art() { return art_; }
  const ArtTree& Art() const { return art_; }

  // Visits every layer's root group and its art (ArtTree::Walk), layers
  // bottom to top. Returns false when the visitor stopped the walk.
  bool Walk(const ArtVisitor& visit) const;

  // The style the host gives to paths that are drawn next.
  const PathStyle& CurrentPathStyle() const { return currentStyle_; }
  void SetCurrentPathStyle(const PathStyle& style);

  // The markup of the file the document was read from (its root element and
  // prolog), or null for a document made in the host.
  const DocumentMarkup* Source() const { return source_.get(); }
  void SetSource(std::shared_ptr<const DocumentMarkup> source);

  // Grows with every change to the document, art included.
  uint64_t ChangeCount() const { return changeCount_ + art_.ChangeCount(); }
  // Whether both documents hold the same content with the same identities;
  // with ignoreSelection, whatever is selected in each.
  bool SameContent(const Document& other, bool ignoreSelection = false) const;
  // Exchanges the content of both documents (undo and redo). Identities that
  // live on one side keep naming the same art there; no id is ever reused.
  void SwapContent(Document& other) noexcept;

 private:
  Layer* MutableLayer(LayerId layer);

  float artboardWidth_ = kDefaultArtboardWidth;
  float artboardHeight_ = kDefaultArtboardHeight;
  std::vector<Layer> layers_;
  LayerId currentLayer_;
  PathStyle currentStyle_;
  std::shared_ptr<const DocumentMarkup> source_;
  ArtTree art_;
  uint32_t nextLayerSerial_ = 1;
  uint64_t changeCount_ = 0;
};

}  // namespace contorneum::host

#endif
