// ParticleSystem: loads an XML property-list particle definition by bare file name and simulates it in engine
// code (gravity or radial emitter), drawing from engine::random() so a seed replays it exactly. A missing or
// malformed definition is logged once by name and gives an empty system. With "autoRemoveOnFinish" set, a
// system whose duration has run out removes itself once its last particle has died.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

struct Texture;

struct ParticleDefinition {
    enum class Emitter { Gravity = 0, Radius = 1 };
    Emitter emitterType = Emitter::Gravity;
    float duration = -1;  // -1: endless
    int maxParticles = 0;
    float emissionRate = 0;  // per second; 0: maxParticles / life
    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;  // degrees, counter-clockwise from +x
    float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;  // endSize -1: same as start
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0}, endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    Vec2 sourcePositionVar;
    // gravity emitter
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    bool rotationIsDir = false;
    // radial emitter
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    BlendFunc blend{1, 0x303};
    std::string textureFileName;
    bool hasImageData = false;
    bool autoRemoveOnFinish = false;
};

// Parses the property-list text; false with a reason (and `out` left usable) when it is not a particle list.
bool parseParticleDefinition(const std::string& text, ParticleDefinition& out, std::string& error);

class ParticleSystem : public Node {
  public:
    enum class PositionType { Free, Relative, Grouped };
    // Never null: a missing or broken file gives an empty system.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithDefinition(const ParticleDefinition& def);
    bool init() override { return true; }
    bool init(const std::string& file);
    const char* typeName() const override { return "ParticleSystem"; }

    const std::string& getFile() const { return file_; }
    const ParticleDefinition& definition() const { return def_; }
    bool isLoaded() const { return loaded_; }
    void setAutoRemoveOnFinish(bool on) { def_.autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return def_.autoRemoveOnFinish; }
    // Free: particles stay where they were emitted in the world when the system moves; Grouped: they move
    // with it.
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setDuration(float d) { def_.duration = d; }
    void setEmissionRate(float r) { def_.emissionRate = r; }
    void setTotalParticles(int n);
    void setBlendFunc(BlendFunc b) { def_.blend = b; }
    // Emitting now, or still to emit.
    bool isActive() const { return active_; }
    void stopSystem();
    void resetSystem();
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    // The picture each particle draws; null when the definition names none (or names it by a path).
    const Texture* getTexture() const { return texture_; }

    struct Particle {
        Vec2 pos;    // Free: world position; otherwise the system's node space
        Vec2 start;  // where it was emitted (same space as pos)
        Vec2 dir;    // gravity emitter: velocity
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radial emitter
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& r, const Affine& nodeToWorld) override;
    void dumpFields(JsonWriter& w) const override;

  private:
    void emit(const Affine& nodeToWorld);
    // Looks up the definition's picture; a name that is not a bare file name is refused with a log line.
    void loadTexture();
    std::string file_;
    ParticleDefinition def_;
    bool loaded_ = false, active_ = false;
    PositionType positionType_ = PositionType::Free;
    float elapsed_ = 0, emitCounter_ = 0;
    std::vector<Particle> particles_;
};

}  // namespace engine
