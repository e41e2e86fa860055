// Helpers for the efx command's tests: running the built command, temporary
// directories, decoding its animations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace efxtools {

struct CommandResult {
    int exitStatus = -1; // -1: did not exit normally
    std::string out, err;
};

// Runs the built efx command with `args`, standard output and error captured
// in files (so neither is a terminal).
CommandResult runEfx(const std::vector<std::string> &args);

// Runs it with all three standard streams on a pseudo-terminal; returns
// everything it wrote there.
CommandResult runEfxOnTerminal(const std::vector<std::string> &args);

// A fresh directory, removed with its contents at the end of the scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::string file(const std::string &name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Pixels as 0x00RRGGBB, rows top to bottom.
struct Frame {
    std::vector<uint32_t> pixels;
    int durationMs = 0;
};
struct Animation {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<Frame> frames;
};

// Decodes an animated (or still) WebP file with libwebp's demuxer.
Animation decodeWebP(const std::string &path);
// Reads a PNG file through libpng.
bool readPngFile(const std::string &path, int &width, int &height, std::vector<uint32_t> &pixels);

// Writes a PNG file through libpng.
bool writePngFile(const std::string &path, int width, int height,
                  const std::vector<uint32_t> &pixels);

// A coordinate-coded picture: red = x, green = y, blue = tag (sizes below 256).
std::vector<uint32_t> codedPicture(int width, int height, int tag);

// Decodes any animation FFmpeg's libraries read (GIF, APNG, MP4, WebM):
// frames converted to 0x00RRGGBB, each with its duration from the
// timestamps (the last from its packet's duration).
Animation decodeMedia(const std::string &path);

// Writes one still picture in the format of the path's extension (.png,
// .jpg, .bmp, .tiff, .gif, .webp) through FFmpeg's libraries.
bool writePictureFile(const std::string &path, int width, int height,
                      const std::vector<uint32_t> &pixels);

// The mean absolute difference per channel between two pictures.
double meanDifference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string &text);

} // namespace efxtools
