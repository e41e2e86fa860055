// Reading and writing pictures: PNG files (libpng) and animated WebP files
// (libwebp's animation encoder). Pixels are 0x00RRGGBB words, rows top to
// bottom, width words per row; the top byte is ignored on writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WebPAnimEncoder;

namespace efxcli {

// The largest picture the command reads or makes: per side, what a WebP
// file can hold; in total, 32 Mi pixels (128 MiB per copy of a picture, of
// which a render keeps a handful).
constexpr int kMaxSide = 16383;
constexpr int64_t kMaxPixels = int64_t(1) << 25;

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Reads a picture file (PNG, JPEG, WebP, BMP, TIFF or GIF, see media.h); a
// picture with transparency is laid over white. On failure returns false and
// sets `error` to a short reason.
bool readPng(const std::string &path, Image &out, std::string &error);
bool writePng(const std::string &path, int width, int height, const uint32_t *pixels,
              std::string &error);

// Where the frames of a transition go, in order, each with the time it is
// shown.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual bool addFrame(const uint32_t *pixels, int durationMs) = 0;
    // Writes what is still pending; false on failure.
    virtual bool finish() = 0;
    const std::string &error() const { return error_; }
    int frames() const { return frames_; }

  protected:
    std::string error_;
    int frames_ = 0;
};

// An animated WebP, lossless (the last frame is exactly the final picture),
// played `loops` times (0: forever). `path` "-" is standard output.
class WebPSink : public FrameSink {
  public:
    WebPSink(std::string path, int width, int height, int loops = 0);
    ~WebPSink() override;
    bool addFrame(const uint32_t *pixels, int durationMs) override;
    bool finish() override;

  private:
    std::string path_;
    int width_, height_;
    WebPAnimEncoder *encoder_ = nullptr;
    int64_t timestampMs_ = 0;
};

// One PNG per frame in a directory (frame-00000.png, ...), and frames.txt
// listing each file with its duration in milliseconds.
class PngFramesSink : public FrameSink {
  public:
    PngFramesSink(std::string directory, int width, int height);
    bool addFrame(const uint32_t *pixels, int durationMs) override;
    bool finish() override;

  private:
    std::string directory_;
    int width_, height_;
    std::string list_;
};

} // namespace efxcli
