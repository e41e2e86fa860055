/*
 * Runs the command under test as a child process and turns pictures and animations into plain
 * pixel vectors, so that a test can compare what came out with what it expected. Both runners
 * build the argument vector the same way, fork, and collect output and exit status into a
 * CommandResult. The decoders and encoders go through libwebp, libpng or FFmpeg but share one
 * pixel form, 0x00RRGGBB in row order, so a picture written by one helper can be compared with one
 * read by another. Library failures come back in the return value: ok or false, an exit status of
 * -1, or a huge difference.
 */
#include "tool_helpers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <png.h>
#include <webp/demux.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace efxtools {
namespace {

// A file that cannot be opened gives an empty string, just as an empty file does; decodeWebP
// counts both as failure.
std::string readWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The returned pointers aim into the strings of `store`, so the caller must keep `store` alive and
// unchanged until the exec. It is filled completely before the first pointer is taken, because
// growing the vector would move the strings. With args {"list", "--built"} the result is the
// command's path, "list", "--built" and a null.
std::vector<char *> argvOf(const std::vector<std::string> &args, std::vector<std::string> &store) {
    store.clear();
    store.push_back(EFX_CLI_PATH);
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : store)
        argv.push_back(s.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// Reaps the child, waiting again when a signal interrupts the wait. A child that calls exit(2)
// gives 2; one killed by a signal gives -1, as does a failed wait.
int exitStatusOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string. path_ is set only on
    // success and otherwise stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "efx-tools-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code form keeps remove_all from throwing out of a destructor; an empty path_ means
    // that no directory was made.
    std::error_code ec;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ec);
}

CommandResult runEfx(const std::vector<std::string> &args) {
    // Must live until both files have been read, since its destructor deletes them.
    TempDir capture;
    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");
    // Everything that allocates memory is prepared before the fork, which leaves the child only
    // system calls to make before the exec.
    std::vector<std::string> store;
    std::vector<char *> argv = argvOf(args, store);
    CommandResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0)
            _exit(127);
        // Only output and error are redirected; standard input stays the one the test program has.
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        // Reached only when execv failed; 127 is the shell's status for a command that could not
        // be run. _exit, unlike exit, skips the stdio flush and static destructors, so nothing the
        // parent had buffered is written twice, and `capture` is not destroyed in the child.
        _exit(127);
    }
    // exitStatus still holds its initial -1 here.
    if (pid < 0)
        return result;
    // Waiting comes first so that both files are complete when they are read.
    result.exitStatus = exitStatusOf(pid);
    result.out = readWhole(outPath);
    result.err = readWhole(errPath);
    return result;
}

// On a terminal, output and error arrive mixed in one stream. All of it goes into `err`, and `out`
// stays empty.
CommandResult runEfxOnTerminal(const std::vector<std::string> &args) {
    std::vector<std::string> store;
    std::vector<char *> argv = argvOf(args, store);
    CommandResult result;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return result;
    char buffer[4096];
    for (;;) {
        // The terminal is drained before the child is waited for: a child that fills the
        // terminal's buffer blocks in its write, and would never exit if the parent waited first.
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0)
            result.err.append(buffer, size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EOF, or EIO once the child has closed the terminal
    }
    close(master);
    result.exitStatus = exitStatusOf(pid);
    return result;
}

// `ok` turns true once the canvas size is known and false again if a frame fails to decode; the
// frames decoded before the failure stay in the result.
Animation decodeWebP(const std::string &path) {
    Animation animation;
    const std::string bytes = readWhole(path);
    if (bytes.empty())
        return animation;
    // WebPData only points at the bytes, so `bytes` has to outlive the decoder.
    WebPData data{reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return animation;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return animation;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        animation.width = int(info.canvas_width);
        animation.height = int(info.canvas_height);
        animation.ok = true;
        int previous = 0;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            uint8_t *rgba = nullptr;
            int timestamp = 0; // the end of the frame
            if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
                animation.ok = false;
                break;
            }
            Frame frame;
            // Timestamps are cumulative ends, so a duration is the distance to the previous one:
            // ends of 40 and 100 give 40 and 60 ms.
            frame.durationMs = timestamp - previous;
            previous = timestamp;
            const size_t count = size_t(animation.width) * size_t(animation.height);
            frame.pixels.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t *p = rgba + i * 4;
                // The buffer belongs to the decoder and is reused for the next frame, hence the
                // copy. Alpha is dropped: the bytes 12 34 56 FF become 0x123456.
                frame.pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            animation.frames.push_back(std::move(frame));
        }
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

bool readPngFile(const std::string &path, int &width, int &height, std::vector<uint32_t> &pixels) {
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call. The output parameters are written only after the whole picture was read, so a
    // failure leaves them untouched.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format is chosen after the header was read and before the buffer is sized, because
    // PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return false;
    width = int(image.width);
    height = int(image.height);
    // A row stride of 0 above means tightly packed rows, so pixel i starts at byte i * 3.
    pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

bool writePngFile(const std::string &path, int width, int height,
                  const std::vector<uint32_t> &pixels) {
    // `pixels` must hold width * height entries: libpng reads that many triples from this buffer,
    // which is sized from the vector alone. The top byte of each pixel is ignored.
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3] = uint8_t(pixels[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// A pixel tells where it came from: x 3, y 5 and tag 7 give 0x030507. Each part is cut to 8 bits,
// so column 256 looks like column 0 again.
std::vector<uint32_t> codedPicture(int width, int height, int tag) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t(tag & 0xFF);
    }
    return pixels;
}

// A final line end adds no empty line, but empty lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b". An empty text gives no lines.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

Animation decodeMedia(const std::string &path) {
    Animation result;
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        return result;
    const AVCodec *codec = nullptr;
    // A negative index marks every failure up to here. It leaves the decoder null and `ok` false,
    // so the loops are skipped and the one cleanup at the end still runs.
    const int index = avformat_find_stream_info(input, nullptr) < 0
                          ? -1
                          : av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext *decoder = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *scaler = nullptr;
    bool ok = decoder &&
              avcodec_parameters_to_context(decoder, input->streams[index]->codecpar) >= 0 &&
              avcodec_open2(decoder, codec, nullptr) >= 0;
    const AVRational timeBase = ok ? input->streams[index]->time_base : AVRational{1, 1};
    std::vector<int64_t> starts, ends;
    // One packet may yield no frame or several, so this takes frames until the decoder has none
    // ready. `scaler` is kept between calls and made anew only when the size or format changes.
    auto receive = [&]() {
        while (ok && avcodec_receive_frame(decoder, frame) == 0) {
            result.width = frame->width;
            result.height = frame->height;
            scaler = sws_getCachedContext(
                scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                frame->height, AV_PIX_FMT_BGR0, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                nullptr, nullptr, nullptr);
            Frame f;
            f.pixels.resize(size_t(frame->width) * size_t(frame->height));
            // On a little-endian machine the bytes B, G, R, 0 read as a uint32_t are 0x00RRGGBB,
            // so swscale can write straight into the vector. The mask below clears the fourth
            // byte, whatever was put there.
            uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(f.pixels.data()), nullptr, nullptr,
                                  nullptr};
            int strides[4] = {frame->width * 4, 0, 0, 0};
            ok = scaler && sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes,
                                     strides) > 0;
            for (uint32_t &p : f.pixels)
                p &= 0xFFFFFF;
            const int64_t pts = frame->best_effort_timestamp;
            // Ticks become milliseconds: with a time base of 1/100, timestamp 10 gives 100.
            starts.push_back(av_rescale_q(pts, timeBase, AVRational{1, 1000}));
            ends.push_back(av_rescale_q(pts + frame->pkt_duration, timeBase, AVRational{1, 1000}));
            result.frames.push_back(std::move(f));
        }
    };
    while (ok && av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index)
            ok = avcodec_send_packet(decoder, packet) >= 0;
        av_packet_unref(packet);
        receive();
    }
    // A null packet tells the decoder that the input is over, and it then hands out the frames it
    // was holding back.
    if (ok) {
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    // Taking differences of rounded starts keeps rounding errors from adding up: starts 0, 33, 67
    // and 100 give 33, 34 and 33. Only the last frame uses its entry in `ends`.
    for (size_t i = 0; i < result.frames.size(); ++i)
        result.frames[i].durationMs =
            int((i + 1 < starts.size() ? starts[i + 1] : ends[i]) - starts[i]);
    result.ok = ok && !result.frames.empty();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return result;
}

bool writePictureFile(const std::string &path, int width, int height,
                      const std::vector<uint32_t> &pixels) {
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext *out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, nullptr, path.c_str()) < 0 || !out)
        return false;
    // The comparison is case-sensitive. FFmpeg has more than one WebP encoder, so that one is
    // asked for by name.
    const std::string ext = path.substr(path.find_last_of('.') + 1);
    const AVCodecID id = ext == "png"    ? AV_CODEC_ID_PNG
                         : ext == "jpg"  ? AV_CODEC_ID_MJPEG
                         : ext == "bmp"  ? AV_CODEC_ID_BMP
                         : ext == "tiff" ? AV_CODEC_ID_TIFF
                         : ext == "gif"  ? AV_CODEC_ID_GIF
                                         : AV_CODEC_ID_WEBP;
    const AVCodec *codec =
        ext == "webp" ? avcodec_find_encoder_by_name("libwebp") : avcodec_find_encoder(id);
    AVStream *stream = codec ? avformat_new_stream(out, nullptr) : nullptr;
    AVCodecContext *encoder = stream ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    bool ok = encoder && frame && packet;
    if (ok) {
        // Starts from the encoder's first listed format. GIF takes a palette and JPEG
        // full-resolution chroma, while the loop prefers 24-bit RGB or BGR wherever the encoder
        // lists it, which avoids a colour conversion.
        AVPixelFormat format = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_RGB24;
        if (id == AV_CODEC_ID_GIF)
            format = AV_PIX_FMT_PAL8;
        if (id == AV_CODEC_ID_MJPEG)
            format = AV_PIX_FMT_YUVJ444P;
        for (const AVPixelFormat *f = codec->pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f) {
            if (*f == AV_PIX_FMT_RGB24 || *f == AV_PIX_FMT_BGR24)
                format = *f;
        }
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = format;
        encoder->time_base = {1, 25};
        if (id == AV_CODEC_ID_MJPEG) {
            // Fixed-quantiser mode at 2, near the fine end of the scale, to keep JPEG loss small.
            encoder->flags |= AV_CODEC_FLAG_QSCALE;
            encoder->global_quality = FF_QP2LAMBDA * 2;
        }
        // Encoder options have to be set before avcodec_open2.
        if (ext == "webp")
            av_opt_set(encoder->priv_data, "lossless", "1", 0);
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
        frame->format = format;
        frame->width = width;
        frame->height = height;
        // The buffer is laid out from the format and size set just above.
        ok = ok && av_frame_get_buffer(frame, 0) >= 0;
        SwsContext *scaler =
            ok ? sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, format,
                                SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                                nullptr)
               : nullptr;
        const uint8_t *in[4] = {reinterpret_cast<const uint8_t *>(pixels.data()), nullptr, nullptr,
                                nullptr};
        const int inStride[4] = {width * 4, 0, 0, 0};
        if (format == AV_PIX_FMT_PAL8) {
            // A palette of the picture's own colours (at most 256).
            std::vector<uint32_t> colours;
            uint32_t *palette = reinterpret_cast<uint32_t *>(frame->data[1]);
            // Colours are numbered in order of first appearance: red, blue, red become 0, 1, 0.
            // The 257th colour clears `ok`, which ends both loops and fails the write. Rows are
            // addressed through linesize, which may be wider than the picture.
            for (int y = 0; ok && y < height; ++y) {
                for (int x = 0; ok && x < width; ++x) {
                    const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
                    size_t i = 0;
                    while (i < colours.size() && colours[i] != c)
                        ++i;
                    if (i == colours.size())
                        colours.push_back(c);
                    ok = colours.size() <= 256;
                    if (ok) {
                        palette[i] = 0xFF000000u | c;
                        frame->data[0][y * frame->linesize[0] + x] = uint8_t(i);
                    }
                }
            }
        } else {
            ok = scaler &&
                 sws_scale(scaler, in, inStride, 0, height, frame->data, frame->linesize) > 0;
        }
        sws_freeContext(scaler);
        frame->pts = 0;
        AVDictionary *options = nullptr;
        // "update" makes the image muxer write one file under the given name instead of a numbered
        // sequence. Entries a muxer did not take remain in the dictionary and are freed with it.
        av_dict_set(&options, "update", "1", 0);
        ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
        ok = ok && avformat_write_header(out, &options) >= 0;
        av_dict_free(&options);
        // The null frame ends the input at once, so the loop below receives all the encoder has
        // for this one picture.
        ok = ok && avcodec_send_frame(encoder, frame) >= 0 &&
             avcodec_send_frame(encoder, nullptr) >= 0;
        while (ok && avcodec_receive_packet(encoder, packet) == 0) {
            packet->stream_index = stream->index;
            // Writing the header may have changed the stream's time base.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            ok = av_interleaved_write_frame(out, packet) >= 0;
        }
        ok = ok && av_write_trailer(out) >= 0;
    }
    if (out->pb)
        avio_closep(&out->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(out);
    return ok;
}

// Pictures of different sizes, or empty ones, give 1e9, so a test that sets an upper limit fails.
// For 0x0A0000 against 0x000003 the result is (10 + 0 + 3) / 3, about 4.33.
double meanDifference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16})
            sum += std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF));
    }
    return sum / (double(a.size()) * 3);
}

} // namespace efxtools
