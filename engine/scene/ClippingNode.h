// ClippingNode: its children are drawn only where the stencil node has pixels with alpha above the threshold
// (or only outside them, inverted). The stencil is not a child: it lives in the clipping node's coordinates,
// runs its own actions and moves independently of the content.
#pragma once
#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
  public:
    static ClippingNode* create(Node* stencil = nullptr);
    bool init() override { return true; }
    bool init(Node* stencil);
    ~ClippingNode() override;
    const char* typeName() const override { return "ClippingNode"; }
    // Retains the stencil; replaces (and cleans up) the previous one.
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    // 0-1. Below 1, the stencil's pixels with alpha above it make the mask (0: any pixel that is not fully
    // clear); 1 (the default) tests no alpha: every pixel the stencil draws counts.
    void setAlphaThreshold(float t) { threshold_ = t; }
    float getAlphaThreshold() const { return threshold_; }
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& r, const Affine& parentToWorld, bool parentVisible) override;
    void dumpFields(JsonWriter& w) const override;

  private:
    Node* stencil_ = nullptr;
    float threshold_ = 1;
    bool inverted_ = false;
};

}  // namespace engine
