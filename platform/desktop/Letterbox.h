// How the device framebuffer sits in the real window: scaled to fit with bars, never stretched or cropped,
// and how window points map back to device pixels.
#pragma once
#include "engine/core/Math.h"

namespace platform {

struct Letterbox {
    // The device screen's rectangle in window points (origin top-left, y down).
    float x = 0, y = 0, width = 0, height = 0;
    // A window point to device pixels (origin top-left, y down); points in the bars map outside the device.
    engine::Vec2 toDevice(engine::Vec2 windowPoint, engine::Size device) const {
        if (width <= 0 || height <= 0) return {-1, -1};
        return {(windowPoint.x - x) * device.width / width, (windowPoint.y - y) * device.height / height};
    }
};

// The largest rectangle of the device's shape that fits the window, centred.
inline Letterbox fitDevice(engine::Size device, engine::Size window) {
    Letterbox b;
    if (device.width <= 0 || device.height <= 0 || window.width <= 0 || window.height <= 0) return b;
    float scale = std::min(window.width / device.width, window.height / device.height);
    b.width = device.width * scale;
    b.height = device.height * scale;
    b.x = (window.width - b.width) / 2;
    b.y = (window.height - b.height) / 2;
    return b;
}

inline bool insideDevice(engine::Vec2 devicePx, engine::Size device) {
    return devicePx.x >= 0 && devicePx.y >= 0 && devicePx.x <= device.width && devicePx.y <= device.height;
}

}  // namespace platform
