// Pictures and animations through FFmpeg's libraries: reading a still
// picture of any common format, and writing GIF, APNG, MP4 (H.264) and WebM
// (VP9) animations. Pixels are 0x00RRGGBB words as in image_io.h.
#pragma once

#include "image_io.h"

#include <cstdint>
#include <map>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace efxcli {

// Reads the first picture of a PNG, JPEG, WebP, BMP, TIFF or GIF file. The
// pixels keep their alpha in the top byte (0xAARRGGBB) and `hasAlpha` says
// whether any pixel is not opaque. On failure returns false and sets `error`
// to a line naming the file and the reason.
bool readPicture(const std::string &path, Image &out, bool &hasAlpha, std::string &error);

// Lays every pixel of `image` over `background` (0x00RRGGBB); the top bytes
// become zero.
void flattenOver(Image &image, uint32_t background);

enum class OutputFormat { WebP, Gif, Apng, Mp4, WebM };

// The format named by a file's extension or by --format ("webp", "gif",
// "apng" or "png", "mp4", "webm"); false for any other.
bool formatFromName(const std::string &name, OutputFormat &format);
bool formatFromExtension(const std::string &path, OutputFormat &format);
const char *formatName(OutputFormat format);
// MP4 and WebM: frames at a constant rate, played once.
bool isVideoFormat(OutputFormat format);

// An animation written through libavformat. `path` "-" is standard output.
// `loops`: how many times it plays, 0 forever (GIF and APNG; video formats
// play once). MP4 and WebM need an even width and height (their pictures
// are stored at half the colour resolution).
class MediaSink : public FrameSink {
  public:
    MediaSink(OutputFormat format, std::string path, int width, int height, int loops);
    ~MediaSink() override;
    MediaSink(const MediaSink &) = delete;
    MediaSink &operator=(const MediaSink &) = delete;
    bool addFrame(const uint32_t *pixels, int durationMs) override;
    bool finish() override;

  private:
    bool fail(const std::string &what, int code);
    bool encode(AVFrame *frame);
    bool toPalette(const uint32_t *pixels);

    OutputFormat format_;
    std::string path_;
    int width_, height_;
    AVFormatContext *container_ = nullptr;
    AVCodecContext *encoder_ = nullptr;
    AVStream *stream_ = nullptr;
    AVFrame *frame_ = nullptr;
    AVPacket *packet_ = nullptr;
    SwsContext *scaler_ = nullptr;
    bool headerWritten_ = false;
    int64_t timestampMs_ = 0;
    // The duration of each frame sent, by its timestamp in the encoder's
    // time base, to give each packet its duration.
    std::map<int64_t, int64_t> durations_;
    int64_t lastDurationMs_ = 0;
};

} // namespace efxcli
