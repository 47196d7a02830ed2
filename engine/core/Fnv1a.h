// The 64-bit FNV-1a hash: a quick fingerprint of bytes (not for anything an attacker chooses to collide).
// Bytes are mixed in as they come; hex() writes the value as 16 lower-case hex digits after a prefix.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

class Fnv1a {
  public:
    Fnv1a& mix(const void* bytes, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * kPrime;
        return *this;
    }
    Fnv1a& mix(std::string_view s) { return mix(s.data(), s.size()); }
    std::uint64_t value() const { return h_; }
    std::string hex(const char* prefix = "") const {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%016llx", prefix, static_cast<unsigned long long>(h_));
        return buf;
    }

  private:
    static constexpr std::uint64_t kOffset = 1469598103934665603ull, kPrime = 1099511628211ull;
    std::uint64_t h_ = kOffset;
};

}  // namespace engine
