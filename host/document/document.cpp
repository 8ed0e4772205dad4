/*
 * Keeps the layer list, artboard, current layer and style in step with one ArtTree that holds the
 * art of every layer. Each layer entry stores the id of its root group, so a layer leads straight
 * to its art, while art leads back by climbing to its root and searching layers_ for that id.
 * Editing calls check their arguments before they change anything. Success raises changeCount_
 * even when the new value equals the old one; art edits are counted by the tree itself.
 */
#include "document/document.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

namespace contorneum::host {

ErrorCode Document::SetArtboardSize(float width, float height) {
  if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0)) return kBadParameterError;
  artboardWidth_ = width;
  artboardHeight_ = height;
  ++changeCount_;
  return kNoError;
}

const Layer* Document::LayerAt(int32_t index) const {
  if (index < 0 || index >= LayerCount()) return nullptr;
  return &layers_[index];
}

const Layer* Document::FindLayer(LayerId layer) const {
  const int32_t index = LayerIndex(layer);
  return index < 0 ? nullptr : &layers_[index];
}

Layer* Document::MutableLayer(LayerId layer) {
  const int32_t index = LayerIndex(layer);
  return index < 0 ? nullptr : &layers_[index];
}

// Linear search that FindLayer, MutableLayer and the editing calls go through, so a deleted
// layer's id and the null id fail alike in all of them.
int32_t Document::LayerIndex(LayerId layer) const {
  if (layer.IsNull()) return -1;
  for (size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i].id == layer) return static_cast<int32_t>(i);
  }
  return -1;
}

ErrorCode Document::NewLayer(std::string_view name, int32_t index, LayerId* created) {
  if (created == nullptr || index < 0 || index > LayerCount()) return kBadParameterError;
  // The counter reaches 0 by wrapping after the last 32-bit serial; from then on layers are
  // refused rather than given a serial a second time.
  if (nextLayerSerial_ == 0) return kOutOfMemoryError;
  Layer layer;
  // The name and the vector's room are obtained before the root group exists, so running out of
  // memory here cannot leave a root group that no layer owns.
  try {
    layer.name = std::string(name);
    layers_.reserve(layers_.size() + 1);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  if (const ErrorCode error = art_.NewLayerRoot(&layer.group)) return error;
  layer.id = LayerId{nextLayerSerial_++};
  // The reserve above keeps this insert from reallocating, but entries from index upwards still
  // shift, so Layer pointers handed out earlier must not be used afterwards.
  layers_.insert(layers_.begin() + index, std::move(layer));
  if (currentLayer_.IsNull()) currentLayer_ = layers_[index].id;
  ++changeCount_;
  *created = layers_[index].id;
  return kNoError;
}

ErrorCode Document::DeleteLayer(LayerId layer) {
  const int32_t index = LayerIndex(layer);
  if (index < 0) return kBadParameterError;
  // The art goes first because the root group's id is read from the entry that the next line
  // erases.
  art_.DisposeLayerRoot(layers_[index].group);
  layers_.erase(layers_.begin() + index);
  if (currentLayer_ == layer) currentLayer_ = layers_.empty() ? LayerId{} : layers_.back().id;
  ++changeCount_;
  return kNoError;
}

ErrorCode Document::MoveLayer(LayerId layer, int32_t index) {
  const int32_t from = LayerIndex(layer);
  if (from < 0 || index < 0 || index >= LayerCount()) return kBadParameterError;
  // Rotating shifts only the layers between the two positions. With A B C D, moving index 0 to 2
  // gives B C A D, and moving index 3 to 1 gives A D B C. Equal positions rotate a single element
  // and leave the order alone.
  if (from < index) {
    std::rotate(layers_.begin() + from, layers_.begin() + from + 1, layers_.begin() + index + 1);
  } else {
    std::rotate(layers_.begin() + index, layers_.begin() + from, layers_.begin() + from + 1);
  }
  ++changeCount_;
  return kNoError;
}

ErrorCode Document::SetLayerName(LayerId layer, std::string_view name) {
  Layer* target = MutableLayer(layer);
  if (target == nullptr) return kBadParameterError;
  try {
    target->name = std::string(name);
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryError;
  }
  ++changeCount_;
  return kNoError;
}

ErrorCode Document::SetLayerVisible(LayerId layer, bool visible) {
  Layer* target = MutableLayer(layer);
  if (target == nullptr) return kBadParameterError;
  target->visible = visible;
  ++changeCount_;
  return kNoError;
}

ErrorCode Document::SetLayerEditable(LayerId layer, bool editable) {
  Layer* target = MutableLayer(layer);
  if (target == nullptr) return kBadParameterError;
  target->editable = editable;
  ++changeCount_;
  return kNoError;
}

ErrorCode Document::SetCurrentLayer(LayerId layer) {
  if (LayerIndex(layer) < 0) return kBadParameterError;
  currentLayer_ = layer;
  ++changeCount_;
  return kNoError;
}

LayerId Document::LayerOfArt(ArtId art) const {
  const ArtId root = art_.RootOf(art);
  if (root.IsNull()) return LayerId{};
  for (const Layer& layer : layers_) {
    if (layer.group == root) return layer.id;
  }
  return LayerId{};
}

bool Document::LayerHoldsSelectedArt(LayerId layer) const {
  const Layer* target = FindLayer(layer);
  if (target == nullptr) return false;
  bool found = false;
  art_.Walk(target->group, [&](ArtId art) {
    // The root group is visited first and must be left out, or a selected root would count as
    // selected art in an otherwise unselected layer.
    if (art != target->group && art_.Attributes(art, kArtSelected)) {
      found = true;
      return WalkStep::kStop;
    }
    return WalkStep::kContinue;
  });
  return found;
}

bool Document::IsArtEditable(ArtId art) const {
  const Layer* layer = FindLayer(LayerOfArt(art));
  if (layer == nullptr || !layer->editable) return false;
  // The climb starts at art itself and ends after the layer's root group, whose parent is null, so
  // a lock on the root blocks everything in the layer.
  for (ArtId a = art; !a.IsNull(); a = art_.Parent(a)) {
    if (art_.Attributes(a, kArtLocked)) return false;
  }
  return true;
}

bool Document::Walk(const ArtVisitor& visit) const {
  for (const Layer& layer : layers_) {
    if (!art_.Walk(layer.group, visit)) return false;
  }
  return true;
}

void Document::SetCurrentPathStyle(const PathStyle& style) {
  currentStyle_ = style;
  ++changeCount_;
}

void Document::SetSource(std::shared_ptr<const DocumentMarkup> source) {
  source_ = std::move(source);
  ++changeCount_;
}

bool Document::SameContent(const Document& other, bool ignoreSelection) const {
  // Pointers are compared first, which settles shared or doubly absent markup cheaply; separately
  // loaded markup is then compared by value.
  const bool sameSource =
      source_ == other.source_ || (source_ && other.source_ && *source_ == *other.source_);
  return sameSource && artboardWidth_ == other.artboardWidth_ && artboardHeight_ == other.artboardHeight_ &&
         layers_ == other.layers_ && currentLayer_ == other.currentLayer_ &&
         currentStyle_ == other.currentStyle_ && art_.SameContent(other.art_, ignoreSelection);
}

void Document::SwapContent(Document& other) noexcept {
  std::swap(artboardWidth_, other.artboardWidth_);
  std::swap(artboardHeight_, other.artboardHeight_);
  layers_.swap(other.layers_);
  std::swap(currentLayer_, other.currentLayer_);
  std::swap(currentStyle_, other.currentStyle_);
  source_.swap(other.source_);
  art_.SwapContent(other.art_);
  // Both sides continue from the larger serial: with 5 and 8, both go on at 8, so neither can
  // reissue an id the other has used. An exhausted counter (0) must win explicitly, since max
  // would pick the other side's number.
  const uint32_t serial = (nextLayerSerial_ == 0 || other.nextLayerSerial_ == 0)
                              ? 0
                              : std::max(nextLayerSerial_, other.nextLayerSerial_);
  nextLayerSerial_ = other.nextLayerSerial_ = serial;
  // One more than the larger count makes both documents read as changed: 3 and 7 both become 8.
  changeCount_ = other.changeCount_ = std::max(changeCount_, other.changeCount_) + 1;
}

}  // namespace contorneum::host
