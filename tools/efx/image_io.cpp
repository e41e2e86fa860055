/*
 * Reads still pictures, encodes PNG files in memory, and holds two frame sinks: one builds a WebP
 * animation, the other writes a numbered PNG per frame. A sink's constructor cannot return a
 * status, so it leaves the reason in error_, and the later addFrame and finish calls give false.
 * Callers add frames in display order and end with finish: only there does the animation reach its
 * file or standard output, and only there does the frame directory get its list of durations.
 */
#include "image_io.h"

#include "media.h"

#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace efxcli {
namespace {

std::string systemError() {
    return std::strerror(errno);
}

// Writes `size` bytes to a new file; the error names the reason.
bool writeFile(const std::string &path, const void *data, size_t size, std::string &error) {
    std::FILE *raw = std::fopen(path.c_str(), "wb");
    if (!raw) {
        error = "cannot write '" + path + "': " + systemError();
        return false;
    }
    // errno is saved at once because fclose may overwrite it. A close error counts as a failed
    // write too, since buffered bytes may be written out only then; EIO covers a failure that left
    // errno at zero.
    const bool written = std::fwrite(data, 1, size, raw) == size;
    int failure = written ? 0 : errno;
    if (std::fclose(raw) != 0 && failure == 0)
        failure = errno;
    if (!written || failure != 0) {
        error = "cannot write '" + path + "': " + std::strerror(failure ? failure : EIO);
        return false;
    }
    return true;
}

} // namespace

bool readPng(const std::string &path, Image &out, std::string &error) {
    bool hasAlpha = false;
    if (!readPicture(path, out, hasAlpha, error))
        return false;
    // The pixels arrive with alpha in the top byte. Blending them over white also clears that
    // byte.
    flattenOver(out, 0xFFFFFF);
    return true;
}

bool writePng(const std::string &path, int width, int height, const uint32_t *pixels,
              std::string &error) {
    // Both sides are widened to size_t before multiplying, so the product is not computed in int.
    // The bytes are packed as R, G, B: 0x00336699 becomes 33, 66, 99 in hex.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        rgb[i * 3 + 0] = uint8_t(pixels[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGB;
    // The row stride of 0 in both calls below tells libpng that rows are packed, width * 3 bytes
    // apart, as rgb was filled.
    png_alloc_size_t size = 0;
    // First call measures, second one encodes into memory.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        error = std::string("cannot encode a PNG picture: ") + image.message;
        return false;
    }
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) {
        error = std::string("cannot encode a PNG picture: ") + image.message;
        return false;
    }
    return writeFile(path, encoded.data(), size, error);
}

WebPSink::WebPSink(std::string path, int width, int height, int loops)
    : path_(std::move(path)), width_(width), height_(height) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        error_ = "the WebP library does not match its headers";
        return;
    }
    options.anim_params.loop_count = loops; // 0: forever
    options.allow_mixed = 0;                // every frame lossless
    // No key frames beyond the first: a transition's frames differ from the
    // one before in a small area, and encoding each as a key frame candidate
    // too would double the work. Players decode the frames in order anyway.
    options.kmin = 0;
    options.kmax = 0;
    encoder_ = WebPAnimEncoderNew(width, height, &options);
    if (!encoder_)
        error_ = "cannot start a WebP animation (out of memory?)";
}

WebPSink::~WebPSink() {
    if (encoder_)
        WebPAnimEncoderDelete(encoder_);
}

bool WebPSink::addFrame(const uint32_t *pixels, int durationMs) {
    if (!encoder_)
        return false;
    // Tested before the frame is added, so that the running time still fits the int timestamps
    // libwebp takes.
    if (timestampMs_ > INT32_MAX - int64_t(durationMs)) {
        error_ = "the animation would last too long for a WebP file";
        return false;
    }
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        error_ = "the WebP library does not match its headers";
        return false;
    }
    config.lossless = 1;
    // Lossless effort: a quick setting keeps long animations fast; the
    // frames of a transition differ in few pixels and compress well anyway.
    config.method = 1;
    config.quality = 20;
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        error_ = "the WebP library does not match its headers";
        return false;
    }
    picture.use_argb = 1;
    picture.width = width_;
    picture.height = height_;
    // Little-endian 0x00RRGGBB words are the bytes B, G, R, X.
    const bool imported =
        WebPPictureImportBGRX(&picture, reinterpret_cast<const uint8_t *>(pixels), width_ * 4);
    // The timestamp is the frame's start: durations of 40, 40 and 800 give starts of 0, 40 and 80.
    // It advances only after a successful add.
    const bool added =
        imported && WebPAnimEncoderAdd(encoder_, &picture, int(timestampMs_), &config);
    WebPPictureFree(&picture);
    if (!added) {
        const char *why = WebPAnimEncoderGetError(encoder_);
        error_ =
            std::string("cannot encode a WebP frame: ") + (why && *why ? why : "out of memory");
        return false;
    }
    timestampMs_ += durationMs;
    ++frames_;
    return true;
}

// The null frame carries the end time, which gives the last frame its duration: after frames of
// 40, 40 and 800 ms it is sent at 880. Assembly then builds the whole file in `data`, which has to
// be cleared on success and failure alike.
bool WebPSink::finish() {
    if (!encoder_)
        return false;
    if (!WebPAnimEncoderAdd(encoder_, nullptr, int(timestampMs_), nullptr)) {
        error_ =
            std::string("cannot finish the WebP animation: ") + WebPAnimEncoderGetError(encoder_);
        return false;
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder_, &data)) {
        error_ =
            std::string("cannot assemble the WebP animation: ") + WebPAnimEncoderGetError(encoder_);
        WebPDataClear(&data);
        return false;
    }
    bool ok = true;
    if (path_ == "-") {
        // fflush is part of the test because fwrite may only have filled stdio's buffer.
        ok = std::fwrite(data.bytes, 1, data.size, stdout) == data.size && std::fflush(stdout) == 0;
        if (!ok)
            error_ = "cannot write to standard output: " + systemError();
    } else {
        ok = writeFile(path_, data.bytes, data.size, error_);
    }
    WebPDataClear(&data);
    return ok;
}

PngFramesSink::PngFramesSink(std::string directory, int width, int height)
    : directory_(std::move(directory)), width_(width), height_(height) {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    // The directory's presence decides, not ec, so one that already exists is accepted.
    if (!std::filesystem::is_directory(directory_))
        error_ = "cannot make the directory '" + directory_ + "'" +
                 (ec ? ": " + ec.message() : std::string(": a file of that name exists"));
}

bool PngFramesSink::addFrame(const uint32_t *pixels, int durationMs) {
    if (!error_.empty())
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frames_);
    if (!writePng(directory_ + "/" + name, width_, height_, pixels, error_))
        return false;
    // The list and the counter change only after the picture is written, so a failed frame takes
    // no number and gets no line. A line reads like "frame-00000.png 40".
    list_ += std::string(name) + " " + std::to_string(durationMs) + "\n";
    ++frames_;
    return true;
}

bool PngFramesSink::finish() {
    if (!error_.empty())
        return false;
    return writeFile(directory_ + "/frames.txt", list_.data(), list_.size(), error_);
}

} // namespace efxcli
