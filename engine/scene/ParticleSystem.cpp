/*
 * Turns property-list text into a particle definition, then simulates and draws the particles it
 * describes. A definition arrives through init() or createWithDefinition(), and once it is marked
 * loaded, resetSystem() starts emission. Each update() first emits what the elapsed time has
 * earned, then ages and moves the particles and closes the gaps left by dead ones; draw() turns
 * the survivors into one batch of quads. Particles store per-second deltas fixed at birth, so
 * changing the definition's colours, sizes or lifespans later affects new particles only, while
 * gravity is read from the definition on every step.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

constexpr int kMaxParticlesCap = 20000;  // a definition asking for more is held to this
constexpr float kPi = 3.14159265358979f;

// Maps a fraction of 0.25 to -0.5 and 0.5 to 0. Variances are applied as base + variance *
// rnd11(), so a speed of 100 with variance 20 and a fraction of 0.25 gives 90.
float rnd11() {
    return static_cast<float>(random().fraction() * 2.0 - 1.0);
}
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// A Bool also stores 1 or 0 in `number`, so numeric lookups read it like a Number and only Text
// has to be told apart.
struct PlistValue {
    enum Kind { Number, Bool, Text } kind = Number;
    double number = 0;
    std::string text;
};

// The dictionary's key/value pairs; false when the text is not a property list with a dictionary.
bool readDict(const std::string& text, std::map<std::string, PlistValue>& out, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    if (!res) {
        error = std::string("not XML (") + res.description() + " at byte " + std::to_string(res.offset) + ")";
        return false;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    // A bare <dict> as the document's root is accepted too.
    if (!dict) dict = doc.child("dict");
    if (!dict) {
        error = "no <plist><dict> in it";
        return false;
    }
    std::string key;
    bool haveKey = false;
    // Keys and values are siblings, so a key is remembered until the next element that is not a
    // key. Of two keys in a row the later one counts, and a value with no key before it is
    // skipped.
    for (pugi::xml_node n : dict.children()) {
        if (n.type() != pugi::node_element) continue;
        std::string tag = n.name();
        if (tag == "key") {
            key = n.text().get();
            haveKey = true;
            continue;
        }
        if (!haveKey) continue;
        // The key is used up before its value is examined, so a value that gets rejected cannot
        // leave its key behind to be paired with the following element.
        haveKey = false;
        PlistValue v;
        if (tag == "real" || tag == "integer") {
            const char* s = n.text().get();
            char* end = nullptr;
            double d = std::strtod(s, &end);
            // Catches text with no leading number as well as infinities and NaN. Only this entry
            // is dropped: reading goes on and the result can still be true, so `error` matters
            // only when the function returns false.
            if (end == s || !std::isfinite(d)) {
                error = "key \"" + key + "\" has no usable number";
                continue;
            }
            v.number = d;
        } else if (tag == "true" || tag == "false") {
            v.kind = PlistValue::Bool;
            v.number = tag == "true" ? 1 : 0;
        } else if (tag == "string") {
            v.kind = PlistValue::Text;
            v.text = n.text().get();
        } else {
            continue;  // arrays, data and nested dictionaries are not part of a particle definition
        }
        // When a key is repeated, its last usable value wins.
        out[key] = std::move(v);
    }
    return true;
}

}  // namespace

// Every field is looked up with its own fallback, so a sparse dictionary still fills the whole
// definition. If the dictionary cannot be read, `d` is left untouched; if only "maxParticles" is
// missing, `d` is filled but the result is still false.
bool parseParticleDefinition(const std::string& text, ParticleDefinition& d, std::string& error) {
    std::map<std::string, PlistValue> kv;
    if (!readDict(text, kv, error)) return false;
    auto num = [&](const char* k, float fallback) {
        auto it = kv.find(k);
        if (it == kv.end() || it->second.kind == PlistValue::Text) return fallback;
        // Held to a sane range so odd values cannot overflow the simulation.
        return static_cast<float>(std::clamp(it->second.number, -1e7, 1e7));
    };
    // Each channel is its own key, such as "startColorRed", and falls back on its own, so a
    // definition may give just some of them.
    auto color = [&](const std::string& p, Color4F fallback) {
        return Color4F{num((p + "Red").c_str(), fallback.r), num((p + "Green").c_str(), fallback.g),
                       num((p + "Blue").c_str(), fallback.b), num((p + "Alpha").c_str(), fallback.a)};
    };
    d.emitterType = num("emitterType", 0) == 1 ? ParticleDefinition::Emitter::Radius
                                               : ParticleDefinition::Emitter::Gravity;
    d.duration = num("duration", -1);
    float maxP = num("maxParticles", 0);
    // Clamped while still a float, so the conversion to int is always in range: 50000 becomes
    // 20000, -5 becomes 0 and 12.7 becomes 12.
    d.maxParticles = static_cast<int>(std::clamp(maxP, 0.0f, static_cast<float>(kMaxParticlesCap)));
    d.life = std::max(0.0f, num("particleLifespan", 1));
    d.lifeVar = num("particleLifespanVariance", 0);
    d.emissionRate = num("emissionRate", 0);
    // Without a positive rate, one is derived that keeps the system about full: 100 particles
    // living 2 seconds give 50 per second. A zero lifespan leaves the rate at 0 rather than
    // dividing by it, and update() then emits nothing.
    if (d.emissionRate <= 0) d.emissionRate = d.life > 0 ? d.maxParticles / d.life : 0;
    d.angle = num("angle", 90);
    d.angleVar = num("angleVariance", 0);
    d.startSize = num("startParticleSize", 0);
    d.startSizeVar = num("startParticleSizeVariance", 0);
    // The fallback -1 is a marker, not a size: emit() compares against exactly -1 and then keeps
    // the particle at its starting size.
    d.endSize = num("finishParticleSize", -1);
    d.endSizeVar = num("finishParticleSizeVariance", 0);
    d.startSpin = num("rotationStart", 0);
    d.startSpinVar = num("rotationStartVariance", 0);
    d.endSpin = num("rotationEnd", 0);
    d.endSpinVar = num("rotationEndVariance", 0);
    d.startColor = color("startColor", {1, 1, 1, 1});
    d.startColorVar = color("startColorVariance", {0, 0, 0, 0});
    d.endColor = color("finishColor", {1, 1, 1, 0});
    d.endColorVar = color("finishColorVariance", {0, 0, 0, 0});
    d.sourcePositionVar = {num("sourcePositionVariancex", 0), num("sourcePositionVariancey", 0)};
    d.gravity = {num("gravityx", 0), num("gravityy", 0)};
    d.speed = num("speed", 0);
    d.speedVar = num("speedVariance", 0);
    d.radialAccel = num("radialAcceleration", 0);
    d.radialAccelVar = num("radialAccelVariance", 0);
    d.tangentialAccel = num("tangentialAcceleration", 0);
    d.tangentialAccelVar = num("tangentialAccelVariance", 0);
    d.rotationIsDir = num("rotationIsDir", 0) != 0;
    d.maxRadius = num("maxRadius", 0);
    d.maxRadiusVar = num("maxRadiusVariance", 0);
    d.minRadius = num("minRadius", 0);
    d.minRadiusVar = num("minRadiusVariance", 0);
    d.rotatePerSecond = num("rotatePerSecond", 0);
    d.rotatePerSecondVar = num("rotatePerSecondVariance", 0);
    // Negative values are raised to 0 first, because converting a negative float to an unsigned
    // integer is undefined.
    d.blend.src = static_cast<std::uint32_t>(std::max(0.0f, num("blendFuncSource", 1)));
    d.blend.dst = static_cast<std::uint32_t>(std::max(0.0f, num("blendFuncDestination", 0x303)));
    if (auto it = kv.find("textureFileName"); it != kv.end() && it->second.kind == PlistValue::Text)
        d.textureFileName = it->second.text;
    if (auto it = kv.find("textureImageData"); it != kv.end() && it->second.kind == PlistValue::Text)
        d.hasImageData = !it->second.text.empty();
    d.autoRemoveOnFinish = num("autoRemoveOnFinish", 0) != 0;
    if (kv.find("maxParticles") == kv.end()) {
        error = "no \"maxParticles\" key";
        return false;
    }
    return true;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createNode<ParticleSystem>(plistFile);
}

ParticleSystem* ParticleSystem::createWithDefinition(const ParticleDefinition& def) {
    // The empty file name makes init() return early with nothing loaded, leaving the definition to
    // be filled in here.
    ParticleSystem* p = createNode<ParticleSystem>(std::string());
    if (!p) return nullptr;
    p->def_ = def;
    // A definition built in code has not been through the parser, so the particle cap is applied
    // again.
    p->def_.maxParticles = std::clamp(def.maxParticles, 0, kMaxParticlesCap);
    // Has to be set before resetSystem(), which copies loaded_ into active_; the other way round
    // the system would never start emitting.
    p->loaded_ = true;
    p->resetSystem();
    p->loadTexture();
    return p;
}

bool ParticleSystem::init(const std::string& file) {
    setAnchorPoint({0.5f, 0.5f});
    file_ = file;
    if (file.empty()) return true;
    std::string text, error;
    if (!Resources::instance().readFile(file, text)) {
        logOnce("particles:" + file,
                "particle definition \"" + file + "\" not found; an empty system is used");
        // Failure still returns true, so the node is created. With loaded_ left false, update()
        // returns at once and resetSystem() cannot activate it.
        return true;
    }
    // Parsed into a local, so a rejected definition leaves def_ at its defaults.
    ParticleDefinition d;
    if (!parseParticleDefinition(text, d, error)) {
        logOnce("particles:" + file, "particle definition \"" + file + "\" (" +
                                         Resources::instance().fullPathFor(file) + ") is unusable: " + error +
                                         "; an empty system is used");
        return true;
    }
    def_ = d;
    loaded_ = true;
    if (!def_.textureFileName.empty())
        loadTexture();
    else if (def_.hasImageData)
        logOnce("particles-data:" + file, "particle definition \"" + file +
                                              "\" has only embedded picture data, which is not read; its "
                                              "particles are not drawn");
    resetSystem();
    return true;
}

void ParticleSystem::loadTexture() {
    const std::string& name = def_.textureFileName;
    if (name.empty()) return;
    // Pictures are looked up by bare name along the search paths; a definition cannot reach other files.
    if (!isBareFileName(name)) {
        // The key joins definition and picture name, so each such pair is reported separately, and
        // the quoted name is cut to 200 characters to keep the line short.
        logOnce("particles-texture:" + file_ + ":" + name,
                "particle definition \"" + file_ + "\" names its picture by a path (\"" +
                    name.substr(0, 200) + "\"), not a bare file name; its particles are not drawn");
        return;
    }
    texture_ = Resources::instance().texture(name);
}

void ParticleSystem::setTotalParticles(int n) {
    def_.maxParticles = std::clamp(n, 0, kMaxParticlesCap);
    // Particles are kept in order of emission, so lowering the limit discards the newest ones at
    // once.
    if (static_cast<int>(particles_.size()) > def_.maxParticles) particles_.resize(def_.maxParticles);
}

// Ends emission only: particles already alive keep moving in update() until their time runs out.
// resetSystem() starts it again.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = def_.duration;
    emitCounter_ = 0;
}

// Discards the living particles too, and activates the system only if a definition has been
// loaded.
void ParticleSystem::resetSystem() {
    active_ = loaded_;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Builds one particle from the definition. The random draws are taken in a fixed order, which a
// seeded replay depends on: adding, removing or reordering a draw changes every value after it. An
// end size of -1 takes one draw fewer.
void ParticleSystem::emit(const Affine& nodeToWorld) {
    const ParticleDefinition& d = def_;
    Particle p;
    p.timeToLive = std::max(0.0f, d.life + d.lifeVar * rnd11());
    // The emitter sits at the node's anchor point (its content size is usually zero).
    Vec2 origin{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // `start` is in world space for Free and in the node's own space otherwise, and draw() makes
    // the same distinction. `pos` is an offset from `start` in either case.
    p.start = positionType_ == PositionType::Free ? nodeToWorld.apply(origin) : origin;
    p.pos = {d.sourcePositionVar.x * rnd11(), d.sourcePositionVar.y * rnd11()};
    auto color = [](const Color4F& c, const Color4F& v) {
        return Color4F{clamp01(c.r + v.r * rnd11()), clamp01(c.g + v.g * rnd11()),
                       clamp01(c.b + v.b * rnd11()), clamp01(c.a + v.a * rnd11())};
    };
    Color4F start = color(d.startColor, d.startColorVar);
    Color4F end = color(d.endColor, d.endColorVar);
    // Stands in as divisor when the lifetime is 0, so the deltas stay finite. Such a particle is
    // dropped later in the same update() that emitted it.
    float life = p.timeToLive > 0 ? p.timeToLive : 1;
    p.color = start;
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    float startSize = std::max(0.0f, d.startSize + d.startSizeVar * rnd11());
    p.size = startSize;
    if (d.endSize == -1) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, d.endSize + d.endSizeVar * rnd11());
        // Change per second: growing from 10 to 30 over a life of 2 gives 10.
        p.deltaSize = (endSize - startSize) / life;
    }
    float startSpin = d.startSpin + d.startSpinVar * rnd11();
    float endSpin = d.endSpin + d.endSpinVar * rnd11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;
    float a = (d.angle + d.angleVar * rnd11()) * kPi / 180;
    if (d.emitterType == ParticleDefinition::Emitter::Gravity) {
        float s = d.speed + d.speedVar * rnd11();
        p.dir = {std::cos(a) * s, std::sin(a) * s};
        p.radialAccel = d.radialAccel + d.radialAccelVar * rnd11();
        p.tangentialAccel = d.tangentialAccel + d.tangentialAccelVar * rnd11();
        // Rotation counts clockwise, hence the minus: a particle heading straight up, (0, 1), gets
        // -90. It is set only at birth, replacing the start spin; deltaRotation still turns the
        // particle afterwards, and later changes of direction do not.
        if (d.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180 / kPi;
    } else {
        float startR = d.maxRadius + d.maxRadiusVar * rnd11();
        float endR = d.minRadius + d.minRadiusVar * rnd11();
        p.radius = startR;
        p.deltaRadius = (endR - startR) / life;
        p.angle = a;
        // Stored in radians per second, since update() adds it straight to p.angle, which is in
        // radians as well.
        p.degreesPerSecond = (d.rotatePerSecond + d.rotatePerSecondVar * rnd11()) * kPi / 180;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (!loaded_) return;
    if (active_ && def_.emissionRate > 0) {
        Affine world = getNodeToWorldTransform();
        float rate = 1.0f / def_.emissionRate;
        // Time earns particles only while there is room. At 10 per second the interval is 0.1, so
        // a step of 0.25 emits two and carries 0.05 over to the next update.
        if (static_cast<int>(particles_.size()) < def_.maxParticles) emitCounter_ += dt;
        while (static_cast<int>(particles_.size()) < def_.maxParticles && emitCounter_ > rate) {
            emit(world);
            emitCounter_ -= rate;
        }
        // Holds the saved-up time of a full system to one interval, so that slots coming free are
        // not filled in a burst.
        if (static_cast<int>(particles_.size()) >= def_.maxParticles)
            emitCounter_ = std::min(emitCounter_, rate);
        elapsed_ += dt;
        // Checked after emitting, so the step in which the duration runs out still emits its full
        // share.
        if (def_.duration != -1 && def_.duration < elapsed_) stopSystem();
    } else if (active_ && def_.duration != -1) {
        elapsed_ += dt;
        if (def_.duration < elapsed_) stopSystem();
    }
    // Survivors are moved down in place. `live` never exceeds `i`, so no unread particle is
    // overwritten, and their order is kept. Emission is finished by now, so the reference `p` is
    // not held across a push_back. Particles born in this step are aged by the full dt too.
    std::size_t live = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        if (def_.emitterType == ParticleDefinition::Emitter::Gravity) {
            Vec2 radial;
            float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // A particle exactly at its emission point has no outward direction, and normalizing
            // would divide by zero.
            if (len > 0) radial = {p.pos.x / len, p.pos.y / len};
            Vec2 tangential{-radial.y, radial.x};
            Vec2 acc{radial.x * p.radialAccel + tangential.x * p.tangentialAccel + def_.gravity.x,
                     radial.y * p.radialAccel + tangential.y * p.tangentialAccel + def_.gravity.y};
            p.dir = {p.dir.x + acc.x * dt, p.dir.y + acc.y * dt};
            // Uses the velocity just updated above; swapping the two steps would change every
            // trajectory.
            p.pos = {p.pos.x + p.dir.x * dt, p.pos.y + p.dir.y * dt};
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Position is recomputed from angle and radius, so the random source offset set in
            // emit() has no effect for this emitter. Angle 0 with radius 50 gives (-50, 0).
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                   p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        particles_[live++] = p;
    }
    particles_.resize(live);
    // Also reached when stopSystem() was called by hand. Keep this last: removal may end the
    // node's life, so no member should be touched after it.
    if (!active_ && particles_.empty() && def_.autoRemoveOnFinish && parent_) removeFromParent();
}

void ParticleSystem::draw(Renderer& r, const Affine& world) {
    if (particles_.empty() || !texture_ || !texture_->valid || opacity_ == 0) return;
    // Four vertices per particle, sized up front so that `n` can index straight into the buffer.
    std::vector<QuadVertex> quads(particles_.size() * 4);
    std::size_t n = 0;
    for (const Particle& p : particles_) {
        // Free particles: their emission point in the world plus the offset turned like the system.
        Vec2 centre = positionType_ == PositionType::Free
                          ? Vec2{p.start.x + world.a * p.pos.x + world.c * p.pos.y,
                                 p.start.y + world.b * p.pos.x + world.d * p.pos.y}
                          : world.apply({p.start.x + p.pos.x, p.start.y + p.pos.y});
        float half = p.size / 2;
        // Negated because rotation is clockwise in degrees, while the matrix below turns
        // counter-clockwise.
        float rad = -p.rotation * kPi / 180;
        float cs = std::cos(rad), sn = std::sin(rad);
        // The particle's rotation followed by the world's scale and turn, with no translation yet,
        // so that apply() below yields a pure offset from the centre to the quad's corner.
        Affine m{world.a * cs + world.c * sn,
                 world.b * cs + world.d * sn,
                 -world.a * sn + world.c * cs,
                 -world.b * sn + world.d * cs,
                 0,
                 0};
        Vec2 o = m.apply({-half, -half});
        // Puts the quad's corner where its middle lands on `centre`: with an identity world, no
        // rotation, size 10 and centre (100, 50), the corner is at (95, 45).
        m.tx = centre.x + o.x;
        m.ty = centre.y + o.y;
        // Adding 0.5 rounds to nearest instead of cutting off: 0.5 becomes 128. Clamping comes
        // first because the deltas can carry a channel slightly past 0 or 1.
        auto byte = [](float v) { return static_cast<std::uint8_t>(clamp01(v) * 255 + 0.5f); };
        // The node's colour and opacity, on a scale of 255, multiply the particle's own: alpha 0.5
        // at opacity 128 comes to about 0.25, stored as 64.
        Color4B c{byte(p.color.r * color_.r / 255), byte(p.color.g * color_.g / 255),
                  byte(p.color.b * color_.b / 255), byte(p.color.a * opacity_ / 255)};
        appendQuad(&quads[n * 4], m, p.size, p.size, c, false, false);
        ++n;
    }
    // All particles share one picture and one blend mode, so a single call draws them, oldest
    // first in the buffer.
    r.drawQuads(texture_, quads.data(), n, def_.blend);
}

void ParticleSystem::dumpFields(JsonWriter& w) const {
    w.key("file").value(file_);
    w.key("particles").value(getParticleCount());
}

}  // namespace engine
