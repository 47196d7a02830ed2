// The device profile: chosen once at launch from the window size in pixels by exact comparison with the
// table below (first match wins); it gives SCALE_Y, the vertical factor of buttons and some pictures.
#pragma once
#include <array>

namespace game {

enum class Profile { Tablet, TallPhone, Phone };

struct ProfileRow {
    int width, height;
    Profile profile;
    float scaleY;
};

inline constexpr std::array<ProfileRow, 12> kProfileTable{{
    {768, 1024, Profile::Tablet, 1.0f},
    {1536, 2048, Profile::Tablet, 1.0f},
    {2048, 1536, Profile::Tablet, 1.0f},
    {1620, 2160, Profile::Tablet, 1.0f},
    {1668, 2224, Profile::Tablet, 1.0f},
    {2224, 1668, Profile::Tablet, 1.0f},
    {2388, 1668, Profile::Tablet, 1.0f},
    {1668, 2388, Profile::Tablet, 1.0f},
    {2048, 2732, Profile::Tablet, 1.0f},
    {1125, 2436, Profile::TallPhone, 0.65f},
    {1242, 2688, Profile::TallPhone, 0.65f},
    {828, 1792, Profile::TallPhone, 0.65f},
}};

// Every window not in the table.
inline constexpr ProfileRow kPhoneProfile{0, 0, Profile::Phone, 0.75f};

// The profile of a window of that many pixels.
inline constexpr ProfileRow profileForWindow(float width, float height) {
    for (const ProfileRow& r : kProfileTable)
        if (static_cast<float>(r.width) == width && static_cast<float>(r.height) == height) return r;
    return kPhoneProfile;
}

}  // namespace game
