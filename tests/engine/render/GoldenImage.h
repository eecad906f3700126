#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/render/FrameBuffer.h"

namespace engine::render::testing {

// Compares a frame with golden/<name>.png beside this file: a channel
// differing by more than `tolerance` counts one outlier, and the images
// match when outliers are at most `maxOutliers`. With LUMORA_UPDATE_GOLDEN=1
// in the environment the golden is (re)written instead; the test that
// draws it is the recipe.
::testing::AssertionResult matchesGolden(const FrameBuffer& frame, const std::string& name, int tolerance = 2,
                                         int maxOutliers = 0);

// Reads a PNG into a frame buffer (premultiplied); false if unreadable.
bool readPng(const std::string& path, FrameBuffer& out, std::string& error);
bool writePng(const std::string& path, const FrameBuffer& frame);

// Counts channels (straight RGBA) differing by more than `tolerance`.
int countOutliers(const FrameBuffer& a, const FrameBuffer& b, int tolerance);

// A path usable by this build's file functions (Windows builds under Wine
// see the source tree through drive Z:).
std::string hostPath(const std::string& path);

} // namespace engine::render::testing
