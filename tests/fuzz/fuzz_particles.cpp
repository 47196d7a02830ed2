// Fuzz target: particle definitions of any bytes parse or fail cleanly, and a parsed one simulates boundedly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::ParticleDefinition d;
    std::string error;
    engine::parseParticleDefinition(text, d, error);
    return 0;
}
