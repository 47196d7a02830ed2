#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/core/Json.h"
#include "engine/input/Events.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
unsigned long long gArrival = 0;
std::uint64_t gTreeVersion = 0;
}  // namespace

std::uint64_t Node::treeVersion() {
    return gTreeVersion;
}

bool Node::drawsBefore(const Node* a, const Node* b) {
    return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
}

struct Node::Cold : Pooled {
    std::string name;
    PhysicsBody* physicsBody = nullptr;
};

Node::Node() = default;

Node::~Node() {
    if (getPhysicsBody()) setPhysicsBody(nullptr);
    unhook();
    for (Node* c : children_) {
        if (!c) continue;
        c->parent_ = nullptr;
        c->release();
    }
    delete cold_;
}

void Node::setName(const std::string& n) {
    if (n.empty() && !cold_) return;
    if (!cold_) cold_ = new Cold;
    cold_->name = n;
}

const std::string& Node::getName() const {
    static const std::string kNone;
    return cold_ ? cold_->name : kNone;
}

PhysicsBody* Node::getPhysicsBody() const { return cold_ ? cold_->physicsBody : nullptr; }

PhysicsBody*& Node::physicsBodySlot() {
    if (!cold_) cold_ = new Cold;
    return cold_->physicsBody;
}

Node* Node::create() { return createNode<Node>(); }

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::setLocalZOrder(int z) {
    // A reordered node goes after its equals, as if added again.
    z_ = z;
    arrival_ = ++gArrival;
    if (parent_ && parent_->isChild(this)) {
        parent_->leaveDrawOrder(this);
        parent_->enterDrawOrder(this);
        ++parent_->childrenVersion_;
    }
    ++gTreeVersion;
}

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : -1); }
void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this) return;
    if (child->parent_) child->removeFromParentAndCleanup(false);
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    child->tag_ = tag;
    child->arrival_ = ++gArrival;
    if (childHoles_ * 2 > children_.size()) compactChildren();
    child->childSlot_ = static_cast<std::uint32_t>(children_.size());
    children_.push_back(child);
    enterDrawOrder(child);
    child->transformChanged();
    ++childrenVersion_;
    ++gTreeVersion;
    if (running_) child->onEnter();
}

void Node::detachChild(Node* child, bool doCleanup) {
    if (!isChild(child)) return;
    // Its places in the two lists are needed at the end: fetch them while the callbacks run.
    __builtin_prefetch(&children_[child->childSlot_], 1);
    if (child->drawSlot_ < drawOrder_.size()) __builtin_prefetch(&drawOrder_[child->drawSlot_], 1);
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    // The callbacks above may have moved it already.
    if (!isChild(child)) return;
    children_[child->childSlot_] = nullptr;
    ++childHoles_;
    leaveDrawOrder(child);
    child->parent_ = nullptr;
    child->transformChanged();
    ++childrenVersion_;
    ++gTreeVersion;
    // Let go at the end of the frame, so a node removed inside its own callback outlives the call.
    child->autorelease();
}

const std::vector<Node*>& Node::getChildren() const {
    if (childHoles_) compactChildren();
    return children_;
}

void Node::compactChildren() const {
    std::erase(children_, nullptr);
    childHoles_ = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->childSlot_ = static_cast<std::uint32_t>(i);
}

void Node::enterDrawOrder(Node* child) {
    // A list that is mostly gaps (children removed and none drawn since) is closed up first.
    if (drawHoles_ > 16 && drawHoles_ * 2 > drawOrder_.size()) resortChildren();
    child->drawSlot_ = static_cast<std::uint32_t>(drawOrder_.size());
    drawOrder_.push_back(child);
    // Appended after every child it draws after: already in place.
    if (sortedCount_ + 1 == drawOrder_.size()) {
        const Node* last = sortedCount_ ? drawOrder_[sortedCount_ - 1] : nullptr;
        if (sortedCount_ == 0 || (last && drawsBefore(last, child))) ++sortedCount_;
    }
}

void Node::leaveDrawOrder(Node* child) {
    if (child->drawSlot_ >= drawOrder_.size() || drawOrder_[child->drawSlot_] != child) return;
    drawOrder_[child->drawSlot_] = nullptr;
    ++drawHoles_;
}

void Node::resortChildren() {
    // Close the gaps, keeping the sorted part and the newcomers apart.
    std::size_t kept = 0, sorted = 0;
    for (std::size_t i = 0; i < drawOrder_.size(); ++i) {
        if (i == sortedCount_) sorted = kept;
        if (drawOrder_[i]) drawOrder_[kept++] = drawOrder_[i];
    }
    if (sortedCount_ >= drawOrder_.size()) sorted = kept;
    drawOrder_.resize(kept);
    auto before = [](const Node* a, const Node* b) { return drawsBefore(a, b); };
    auto mid = drawOrder_.begin() + static_cast<std::ptrdiff_t>(sorted);
    std::sort(mid, drawOrder_.end(), before);
    if (sorted > 0 && mid != drawOrder_.end() && before(*mid, *(mid - 1)))
        std::inplace_merge(drawOrder_.begin(), mid, drawOrder_.end(), before);
    for (std::size_t i = 0; i < drawOrder_.size(); ++i) drawOrder_[i]->drawSlot_ = static_cast<std::uint32_t>(i);
    sortedCount_ = static_cast<std::uint32_t>(drawOrder_.size());
    drawHoles_ = 0;
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    // A node removed at random is far from the cache: fetch its lines together rather than one by one as
    // the removal reaches them (the parent, then its place in the parent, then its flags and type).
    __builtin_prefetch(this);
    __builtin_prefetch(&children_);
    if (parent_) parent_->detachChild(this, doCleanup);
}

void Node::removeChild(Node* child, bool doCleanup) { detachChild(child, doCleanup); }

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) detachChild(c, doCleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    auto copy = getChildren();
    for (Node* c : copy) detachChild(c, doCleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c && c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c && c->getName() == name) return c;
    return nullptr;
}

std::vector<Node*> Node::sortedChildren() const {
    const_cast<Node*>(this)->sortChildren();
    return drawOrder_;
}

Affine Node::getNodeToParentTransform() const {
    if (!localDirty_) return local_;
    localDirty_ = false;
    // translate(position) * rotate * scale * translate(-anchor in points)
    float rad = -rotation_ * 3.14159265358979f / 180.0f;  // clockwise positive
    float cs = std::cos(rad), sn = std::sin(rad);
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    Affine m;
    m.a = cs * scaleX_;
    m.b = sn * scaleX_;
    m.c = -sn * scaleY_;
    m.d = cs * scaleY_;
    m.tx = position_.x - (m.a * ax + m.c * ay);
    m.ty = position_.y - (m.b * ax + m.d * ay);
    local_ = m;
    return m;
}

Affine Node::getNodeToWorldTransform() const {
    Affine m = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
    return m;
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::instance().getActionManager().add(this, action);
    return action;
}
void Node::stopAllActions() { Director::instance().getActionManager().removeAll(this); }
void Node::stopAction(Action* a) { Director::instance().getActionManager().remove(a, this); }
void Node::stopActionByTag(int tag) { Director::instance().getActionManager().removeByTag(this, tag); }
Action* Node::getActionByTag(int tag) const { return Director::instance().getActionManager().getByTag(this, tag); }
int Node::getNumberOfRunningActions() const { return Director::instance().getActionManager().count(this); }

void Node::schedule(TimerCallback cb, float interval, int repeat, float delay, const std::string& key) {
    Director::instance().getScheduler().schedule(this, std::move(cb), interval, repeat, delay, key);
}
void Node::unschedule(const std::string& key) { Director::instance().getScheduler().unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const {
    return Director::instance().getScheduler().isScheduled(this, key);
}
void Node::unscheduleAllCallbacks() {
    Director::instance().getScheduler().unscheduleAll(this);
    updateScheduled_ = false;
}
void Node::scheduleUpdate() {
    updateScheduled_ = true;
    Director::instance().getScheduler().scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    Director::instance().getScheduler().unscheduleUpdate(this);
}

void Node::onEnter() {
    running_ = true;
    ++gTreeVersion;
    auto copy = getChildren();
    for (Node* c : copy) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    ++gTreeVersion;
    auto copy = getChildren();
    for (Node* c : copy) c->onExit();
}

void Node::unhook() {
    if (!hooked_) return;
    hooked_ = false;
    auto& d = Director::instance();
    // What the three services keep for this node lies anywhere in memory: fetch all of it at once, the
    // records first and then what they list, before working through it.
    d.getActionManager().prefetch(this);
    d.getScheduler().prefetch(this);
    d.getEventDispatcher().prefetch(this);
    d.getActionManager().prefetchItems(this);
    d.getScheduler().prefetchItems(this);
    d.getEventDispatcher().prefetchItems(this);
    d.getActionManager().removeAll(this);
    d.getScheduler().unscheduleAll(this);
    d.getEventDispatcher().removeEventListenersForTarget(this);
}

void Node::cleanup() {
    unhook();
    updateScheduled_ = false;
    auto copy = getChildren();
    for (Node* c : copy) c->cleanup();
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return const_cast<Scene*>(dynamic_cast<const Scene*>(n));
}

void Node::visit(Renderer& r, const Affine& parentToWorld, bool parentVisible) {
    if (!visible_ || !parentVisible) return;
    Affine world = parentToWorld * getNodeToParentTransform();
    sortChildren();
    // By index, skipping gaps: drawing must not change the tree, but if it does the walk stays sound.
    // Large child lists are mostly far from the cache (and in drawing order, not memory order): fetch
    // a dozen children ahead (drawing one takes some 10 ns, memory some 150).
    // A child with children of its own (a layer) also has its drawing order fetched half as far ahead,
    // and a quarter as far ahead its first dozen children, so a walk entering it does not wait for them.
    constexpr std::size_t kAhead = 12;
    const std::size_t count = drawOrder_.size();
    auto ahead = [this, count](std::size_t i) {
        if (i + kAhead < count && drawOrder_[i + kAhead]) drawOrder_[i + kAhead]->prefetch(true);
        if (i + kAhead / 2 < count)
            if (const Node* c = drawOrder_[i + kAhead / 2]; c && !c->drawOrder_.empty()) {
                __builtin_prefetch(c->drawOrder_.data());
                __builtin_prefetch(c->drawOrder_.data() + 8);
            }
        if (i + kAhead / 4 < count)
            if (const Node* c = drawOrder_[i + kAhead / 4]; c && !c->drawOrder_.empty())
                for (std::size_t j = 0; j < kAhead && j < c->drawOrder_.size(); ++j)
                    if (c->drawOrder_[j]) c->drawOrder_[j]->prefetch(true);
    };
    std::size_t i = 0;
    for (; i < drawOrder_.size(); ++i) {
        Node* c = drawOrder_[i];
        if (!c) continue;
        if (c->z_ >= 0) break;
        ahead(i);
        c->visit(r, world, true);
    }
    draw(r, world);
    for (; i < drawOrder_.size(); ++i)
        if (Node* c = drawOrder_[i]) {
            ahead(i);
            c->visit(r, world, true);
        }
}

void Node::collectDrawOrder(std::vector<Node*>& out) {
    forEachInDrawOrder([&out](Node* n) { out.push_back(n); });
}

void Node::dump(JsonWriter& w) const {
    w.beginObject();
    w.key("type").value(typeName());
    std::string pic = dumpPicture();
    w.key("picture");
    if (pic.empty())
        w.null();
    else
        w.value(pic);
    w.key("text");
    if (const std::string* t = dumpText())
        w.value(*t);
    else
        w.null();
    w.key("pos").beginArray().value(position_.x).value(position_.y).endArray();
    w.key("anchor").beginArray().value(anchor_.x).value(anchor_.y).endArray();
    w.key("size").beginArray().value(contentSize_.width).value(contentSize_.height).endArray();
    w.key("scale").beginArray().value(scaleX_).value(scaleY_).endArray();
    w.key("rot").value(rotation_);
    w.key("z").value(z_);
    w.key("tag").value(tag_);
    w.key("visible").value(visible_);
    w.key("opacity").value(static_cast<int>(opacity_));
    w.key("color").beginArray().value(static_cast<int>(color_.r)).value(static_cast<int>(color_.g))
        .value(static_cast<int>(color_.b)).endArray();
    w.key("flip").beginArray().value(flipX_).value(flipY_).endArray();
    Rect box = getWorldBoundingBox();
    w.key("box").beginArray().value(box.origin.x).value(box.origin.y).value(box.size.width)
        .value(box.size.height).endArray();
    int touchable = dumpTouchable();
    w.key("touchable");
    if (touchable < 0)
        w.null();
    else
        w.value(touchable != 0);
    w.key("actions").value(getNumberOfRunningActions());
    dumpFields(w);
    w.key("children").beginArray();
    const_cast<Node*>(this)->sortChildren();
    for (Node* c : drawOrder_) c->dump(w);
    w.endArray();
    w.endObject();
}

void Node::dumpFields(JsonWriter&) const {}

}  // namespace engine
