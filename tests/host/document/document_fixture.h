// A document with one layer, and a way to read a subtree's shape in one line.
#ifndef CONTORNEUM_TESTS_HOST_DOCUMENT_DOCUMENT_FIXTURE_H
#define CONTORNEUM_TESTS_HOST_DOCUMENT_DOCUMENT_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "document/document.h"

namespace contorneum::host {

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(document_.NewLayer("Layer 1", 0, &layer_), kNoError);
    root_ = document_.FindLayer(layer_)->group;
  }

  ArtTree& Art() { return document_.Art(); }

  // New art of kind at order relative to target, named for Shape().
  ArtId Make(ArtKind kind, PaintOrder order, ArtId target, const std::string& name) {
    ArtId art;
    EXPECT_EQ(Art().NewArt(kind, order, target, &art), kNoError) << name;
    names_[art.ToBits()] = name;
    return art;
  }

  // The subtree in walk order: "name(child child(grandchild))".
  std::string Shape(ArtId root) const {
    std::string text;
    ShapeInto(root, &text);
    return text;
  }

  Document document_;
  LayerId layer_;
  ArtId root_;

 private:
  void ShapeInto(ArtId art, std::string* text) const {
    const auto found = names_.find(art.ToBits());
    *text += found == names_.end() ? std::string("root") : found->second;
    const ArtTree& tree = document_.Art();
    if (tree.FirstChild(art).IsNull()) return;
    *text += "(";
    for (ArtId child = tree.FirstChild(art); !child.IsNull(); child = tree.NextSibling(child)) {
      if (child != tree.FirstChild(art)) *text += " ";
      ShapeInto(child, text);
    }
    *text += ")";
  }

  std::map<uint64_t, std::string> names_;
};

}  // namespace contorneum::host

#endif
