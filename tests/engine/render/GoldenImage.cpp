/*
 * Helpers shared by the image tests: host path mapping, PNG reading and writing into frame
 * buffers, and comparison by per-channel tolerance. matchesGolden ties them together. It either
 * writes the current frame as the golden, or reads the golden, checks its size, counts the
 * channels that differ and writes the frame beside the golden when too many do.
 */
#include "GoldenImage.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/media/ImageCodec.h"
#ifndef _WIN32
#include "engine/media/libpng/PngWriter.h"
#endif
#include "engine/render/Pixel.h"

namespace engine::render::testing {

std::string hostPath(const std::string& path) {
#ifdef _WIN32
  // On Windows an absolute POSIX-style path is given the drive prefix "Z:"; other paths and other
  // platforms are left as they are.
  if (!path.empty() && path[0] == '/') return "Z:" + path;
#endif
  return path;
}

bool readPng(const std::string& path, FrameBuffer& out, std::string& error) {
  std::ifstream in(hostPath(path), std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // libpng natively; the Windows build reads through the imaging component.
  Bitmap bmp;
  if (!media::ImageCodec::createPng()->decode(bytes, bmp, error)) return false;
  // The buffer takes the decoded size, then the bitmap's pixels are copied in row order.
  out.resize(bmp.width, bmp.height);
  std::copy(bmp.pixels.begin(), bmp.pixels.end(), out.data());
  return true;
}

bool writePng(const std::string& path, const FrameBuffer& frame) {
#ifdef _WIN32
  // Goldens are made on the native build; the Windows build only reads them.
  (void)path;
  (void)frame;
  // Always fails here, so updating goldens on Windows reports that it cannot write.
  return false;
#else
  std::vector<uint8_t> bytes = media::PngWriter::encode(frame.width(), frame.height(), frame.data());
  if (bytes.empty()) return false;
  std::ofstream out(hostPath(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
#endif
}

// Pixels are compared after unpremultiplying, so colour under low alpha counts at full weight.
// Only a's size is walked, so callers first check that both sizes match.
int countOutliers(const FrameBuffer& a, const FrameBuffer& b, int tolerance) {
  int outliers = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      Rgba p = pixel::unpremultiply(a.pixel(x, y)), q = pixel::unpremultiply(b.pixel(x, y));
      outliers += std::abs(p.r - q.r) > tolerance;
      outliers += std::abs(p.g - q.g) > tolerance;
      outliers += std::abs(p.b - q.b) > tolerance;
      outliers += std::abs(p.a - q.a) > tolerance;
    }
  }
  return outliers;
}

::testing::AssertionResult matchesGolden(const FrameBuffer& frame, const std::string& name, int tolerance,
                                         int maxOutliers) {
  const std::string dir = std::string(LUMORA_ENGINE_TESTS_DIR) + "/render/golden/";
  const std::string path = dir + name + ".png";
  const char* update = std::getenv("LUMORA_UPDATE_GOLDEN");
  // In update mode the frame is written as the golden and nothing is compared.
  if (update && std::string(update) == "1") {
    if (!writePng(path, frame)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  FrameBuffer golden;
  std::string error;
  if (!readPng(path, golden, error)) {
    return ::testing::AssertionFailure() << error << " (run with LUMORA_UPDATE_GOLDEN=1 to create it)";
  }
  if (golden.width() != frame.width() || golden.height() != frame.height()) {
    return ::testing::AssertionFailure() << name << ": size " << frame.width() << "x" << frame.height()
                                         << " differs from the golden's " << golden.width() << "x" << golden.height();
  }
  int outliers = countOutliers(frame, golden, tolerance);
  if (outliers > maxOutliers) {
    // The ".png" is cut off, so "name.png" gets "name.actual.png" next to it.
    writePng(path.substr(0, path.size() - 4) + ".actual.png", frame);
    return ::testing::AssertionFailure() << name << ": " << outliers << " channels differ by more than " << tolerance
                                         << " (actual image written beside the golden as .actual.png)";
  }
  return ::testing::AssertionSuccess();
}

} // namespace engine::render::testing
