/*
 * Draws the stencil as a mask and then the node's children through it. Since the stencil is not
 * among the children, this class itself passes on entering, leaving, cleanup, drawing and dumping
 * to it. It holds one reference to the stencil, taken and given up in setStencil.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/core/Json.h"

namespace engine {

ClippingNode* ClippingNode::create(Node* stencil) {
    return createNode<ClippingNode>(stencil);
}

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    setStencil(nullptr);
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    if (stencil) {
        // Retained before it leaves its old parent, whose reference may be the last one.
        stencil->retain();
        // A stencil that was someone's child leaves that parent.
        if (stencil->parent_) stencil->removeFromParentAndCleanup(false);
    }
    if (stencil_) {
        // The old stencil is exited and cleaned up while still attached, and released last because
        // that may delete it.
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->cleanup();
        stencil_->parent_ = nullptr;
        stencil_->transformChanged();
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_) {
        // The stencil is in this node's coordinates (for its transforms and getScene) without being a child.
        stencil_->parent_ = this;
        stencil_->transformChanged();
        if (running_) stencil_->onEnter();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // The running checks here and in onExit keep a stencil from being entered or left twice.
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& r, const Affine& parentToWorld, bool parentVisible) {
    if (!visible_ || !parentVisible) return;
    if (!stencil_) {
        // No stencil: nothing passes unless inverted (everything does).
        if (inverted_) Node::visit(r, parentToWorld, parentVisible);
        return;
    }
    // The stencil needs this node's own transform applied here; Node::visit below is given the
    // parent's.
    Affine world = parentToWorld * getNodeToParentTransform();
    r.beginStencil(threshold_, inverted_);
    stencil_->visit(r, world, true);
    r.beginStencilContent();
    Node::visit(r, parentToWorld, parentVisible);
    r.endStencil();
}

void ClippingNode::dumpFields(JsonWriter& w) const {
    w.key("alphaThreshold").value(threshold_);
    w.key("inverted").value(inverted_);
    w.key("stencil");
    if (stencil_)
        stencil_->dump(w);
    else
        w.null();
}

}  // namespace engine
