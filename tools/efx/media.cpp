/*
 * Decodes the first picture of a file into 32-bit words, and encodes frames into an animation
 * through FFmpeg's libraries. A MediaSink is prepared entirely in its constructor, which ends by
 * writing the container header. Each addFrame then converts the pixels into the one shared frame_,
 * stamps it with a start time and passes it to encode, which moves finished packets to the muxer.
 * finish drains the encoder, writes the trailer and closes the file, in that order. Errors stick:
 * once error_ is set, addFrame and finish return false, and the destructor uses it to decide
 * whether the output file is removed.
 */
#include "media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unordered_map>

namespace efxcli {
namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast.
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// These deleters let unique_ptr own FFmpeg objects. The first four free functions want the address
// of a pointer, which they set to null, so each operator hands over its own parameter;
// sws_freeContext takes the pointer itself.
struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct ScalerFreer {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};

// The still-picture codecs read; anything else a demuxer recognises (a
// video, a sound, a text) is refused by name.
const char *pictureCodecName(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_PNG:
    case AV_CODEC_ID_APNG:
        return "PNG";
    case AV_CODEC_ID_MJPEG:
        return "JPEG";
    case AV_CODEC_ID_WEBP:
        return "WebP";
    case AV_CODEC_ID_BMP:
        return "BMP";
    case AV_CODEC_ID_TIFF:
        return "TIFF";
    case AV_CODEC_ID_GIF:
        return "GIF";
    default:
        return nullptr;
    }
}

const char kReadable[] = "PNG, JPEG, WebP, BMP, TIFF or GIF";

} // namespace

// Narrows the file down in steps: file type and size from stat, then container, codec, declared
// dimensions, decoding, real dimensions and conversion. `out` and `hasAlpha` are written only
// after the last check, so a failed call leaves them untouched. The unique_ptrs release whatever
// exists at an early return.
bool readPicture(const std::string &path, Image &out, bool &hasAlpha, std::string &error) {
    const std::string prefix = "cannot read '" + path + "': ";
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = prefix + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = prefix + "it is a directory";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = prefix + "not a regular file";
        return false;
    }
    if (st.st_size == 0) {
        error = prefix + "the file is empty";
        return false;
    }
    // This level is global to the process. FFmpeg prints nothing, and its reasons reach the caller
    // through avError instead.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext *raw = nullptr;
    // The file name is handed over as a file, never as a protocol address
    // ("http:", "pipe:", ...): the "file:" prefix pins the protocol.
    int rc = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = prefix + "not a " + kReadable + " picture (" + avError(rc) + ")";
        return false;
    }
    // Ownership starts only after a successful open, because avformat_open_input frees the context
    // itself when it fails.
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);
    rc = avformat_find_stream_info(input.get(), nullptr);
    const AVCodec *codec = nullptr;
    // A failed probe is carried on as a negative index, so the one test below covers it together
    // with a missing video stream and a missing decoder.
    const int index =
        rc < 0 ? rc : av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    const AVCodecID id = index >= 0 ? input->streams[index]->codecpar->codec_id : AV_CODEC_ID_NONE;
    const char *kind = pictureCodecName(id);
    if (index < 0 || !kind || !codec) {
        error = prefix + "not a " + kReadable + " picture";
        if (index >= 0 && !kind)
            error += std::string(" (it holds ") + avcodec_get_name(id) + ")";
        return false;
    }
    const AVCodecParameters *par = input->streams[index]->codecpar;
    // The 64-bit parameters keep w * h from overflowing. Side and total both count: 16383x2048 is
    // 33552384 pixels and passes, while 8000x5000 is refused for its 40000000, above the limit of
    // 33554432, though each side fits.
    auto tooLarge = [&](int64_t w, int64_t h) {
        return w > kMaxSide || h > kMaxSide || w * h > kMaxPixels;
    };
    if (tooLarge(par->width, par->height)) {
        error = prefix + "a picture of " + std::to_string(par->width) + "x" +
                std::to_string(par->height) + " is too large";
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!decoder || !frame || !packet) {
        error = prefix + "out of memory";
        return false;
    }
    if ((rc = avcodec_parameters_to_context(decoder.get(), par)) < 0 ||
        (rc = avcodec_open2(decoder.get(), codec, nullptr)) < 0) {
        error = prefix + "cannot decode its " + kind + " data (" + avError(rc) + ")";
        return false;
    }
    // The first picture: packets until the decoder gives a frame, then the
    // decoder drained at the end of the file.
    bool got = false, flushed = false;
    rc = 0;
    while (!got) {
        // EAGAIN means the decoder wants more input. When the file has no more, a null packet
        // switches the decoder to draining and `flushed` records it; from then on anything but a
        // frame ends the loop, so it cannot spin.
        rc = avcodec_receive_frame(decoder.get(), frame.get());
        if (rc == 0) {
            got = true;
            break;
        }
        if (rc != AVERROR(EAGAIN) || flushed)
            break;
        const int read = av_read_frame(input.get(), packet.get());
        if (read < 0) {
            rc = avcodec_send_packet(decoder.get(), nullptr);
            flushed = true;
            continue;
        }
        // Packets of other streams are dropped. rc then still holds EAGAIN from the receive call,
        // which the test below lets through.
        if (packet->stream_index == index)
            rc = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (rc < 0 && rc != AVERROR(EAGAIN))
            break;
    }
    // Running out of input leaves EOF or EAGAIN in rc, whose texts would mislead here, so both are
    // reported as invalid data.
    if (!got) {
        error = prefix + "not a valid " + kind + " picture (" +
                avError(rc == AVERROR_EOF || rc == AVERROR(EAGAIN) ? AVERROR_INVALIDDATA : rc) +
                ")";
        return false;
    }
    // The decoded size can differ from the one the container declared, and the pixel buffer is
    // sized from the frame, so the limits are tested again.
    const int width = frame->width, height = frame->height;
    if (width <= 0 || height <= 0 || tooLarge(width, height)) {
        error = prefix + "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                (width <= 0 || height <= 0 ? " is empty" : " is too large");
        return false;
    }
    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_BGRA,
                       SWS_POINT, nullptr, nullptr, nullptr));
    if (!scaler) {
        error = prefix + "its pixel format " +
                (av_get_pix_fmt_name(AVPixelFormat(frame->format))
                     ? av_get_pix_fmt_name(AVPixelFormat(frame->format))
                     : "?") +
                " cannot be converted";
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height), 0);
    uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(out.pixels.data()), nullptr, nullptr,
                          nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides);
    // BGRA bytes are little-endian 0xAARRGGBB words.
    hasAlpha = false;
    // Sources without an alpha channel are converted with 0xFF in the top byte and so count as
    // opaque.
    for (uint32_t p : out.pixels)
        hasAlpha = hasAlpha || (p >> 24) != 0xFF;
    return true;
}

void flattenOver(Image &image, uint32_t background) {
    const uint32_t br = background >> 16 & 0xFF, bg = background >> 8 & 0xFF,
                   bb = background & 0xFF;
    for (uint32_t &p : image.pixels) {
        // Adding 127 rounds to nearest: black at alpha 128 over white gives (0 * 128 + 255 * 127 +
        // 127) / 255 = 127. Alpha 255 returns c unchanged and alpha 0 returns b. No result exceeds
        // 255, so the shifted channels cannot overlap.
        const uint32_t a = p >> 24;
        // c' = c * a / 255 + b * (255 - a) / 255, rounded.
        auto over = [a](uint32_t c, uint32_t b) { return (c * a + b * (255u - a) + 127u) / 255u; };
        p = over(p >> 16 & 0xFF, br) << 16 | over(p >> 8 & 0xFF, bg) << 8 | over(p & 0xFF, bb);
    }
}

bool formatFromName(const std::string &name, OutputFormat &format) {
    const std::string n = lower(name);
    if (n == "webp")
        format = OutputFormat::WebP;
    else if (n == "gif")
        format = OutputFormat::Gif;
    else if (n == "apng" || n == "png")
        format = OutputFormat::Apng;
    else if (n == "mp4")
        format = OutputFormat::Mp4;
    else if (n == "webm")
        format = OutputFormat::WebM;
    else
        return false;
    return true;
}

bool formatFromExtension(const std::string &path, OutputFormat &format) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory name: "out.d/clip" has no extension,
    // while "out.d/clip.GIF" passes "GIF" on, where case is ignored.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return formatFromName(path.substr(dot + 1), format);
}

const char *formatName(OutputFormat format) {
    switch (format) {
    case OutputFormat::WebP:
        return "WebP";
    case OutputFormat::Gif:
        return "GIF";
    case OutputFormat::Apng:
        return "APNG";
    case OutputFormat::Mp4:
        return "MP4";
    case OutputFormat::WebM:
        return "WebM";
    }
    return "?";
}

bool isVideoFormat(OutputFormat format) {
    return format == OutputFormat::Mp4 || format == OutputFormat::WebM;
}

// The order of the steps matters: encoder options before avcodec_open2, stream parameters copied
// from the opened encoder, and the header last, since it needs both the stream and an open file.
// An early return leaves a reason in error_ and headerWritten_ false, which blocks addFrame and
// finish; the destructor frees whatever was already made.
MediaSink::MediaSink(OutputFormat format, std::string path, int width, int height, int loops)
    : format_(format), path_(std::move(path)), width_(width), height_(height) {
    av_log_set_level(AV_LOG_QUIET);
    const char *muxer = "gif", *codecName = "gif";
    AVPixelFormat pixels = AV_PIX_FMT_PAL8;
    AVRational timeBase{1, 100}; // GIF counts in hundredths of a second
    switch (format) {
    case OutputFormat::Apng:
        muxer = "apng", codecName = "apng", pixels = AV_PIX_FMT_RGB24, timeBase = {1, 1000};
        break;
    case OutputFormat::Mp4:
        muxer = "mp4", codecName = "libx264", pixels = AV_PIX_FMT_YUV420P, timeBase = {1, 1000};
        break;
    case OutputFormat::WebM:
        muxer = "webm", codecName = "libvpx-vp9", pixels = AV_PIX_FMT_YUV420P, timeBase = {1, 1000};
        break;
    default:
        break;
    }
    // Refused before anything is allocated or opened: YUV420P keeps one colour sample for each 2x2
    // block of pixels, so 241x150 would leave half a block at the edge.
    if (isVideoFormat(format) && (width % 2 || height % 2)) {
        error_ = std::string(formatName(format)) + " needs an even width and height, not " +
                 std::to_string(width) + "x" + std::to_string(height) + " (use --size)";
        return;
    }
    const AVCodec *codec = avcodec_find_encoder_by_name(codecName);
    if (!codec) {
        error_ =
            std::string("this FFmpeg has no ") + codecName + " encoder for " + formatName(format);
        return;
    }
    int rc = avformat_alloc_output_context2(&container_, nullptr, muxer, nullptr);
    if (rc < 0 || !container_) {
        fail(std::string("cannot start a ") + formatName(format) + " file", rc);
        return;
    }
    stream_ = avformat_new_stream(container_, nullptr);
    encoder_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!stream_ || !encoder_ || !frame_ || !packet_) {
        error_ = "out of memory";
        return;
    }
    encoder_->width = width;
    encoder_->height = height;
    encoder_->pix_fmt = pixels;
    encoder_->time_base = timeBase;
    // Only a nominal rate; the actual timing comes from the pts that addFrame sets.
    encoder_->framerate = {30, 1};
    encoder_->sample_aspect_ratio = {1, 1};
    encoder_->max_b_frames = 0;
    if (isVideoFormat(format)) {
        encoder_->gop_size = 60;
        // These tags describe what the scaler's default conversion produces, limited range with
        // the BT.601 matrix. A player told otherwise would show shifted colours.
        encoder_->color_range = AVCOL_RANGE_MPEG;
        encoder_->colorspace = AVCOL_SPC_BT470BG;
        encoder_->color_primaries = AVCOL_PRI_BT709;
        encoder_->color_trc = AVCOL_TRC_IEC61966_2_1;
    }
    if (format == OutputFormat::Gif) {
        // Each frame whole: the encoder's savings against the frame before
        // compare palette indices, which differ in meaning between frames
        // with their own palettes.
        av_opt_set_int(encoder_->priv_data, "gifflags", 0, 0);
    } else if (format == OutputFormat::Mp4) {
        av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
        av_opt_set(encoder_->priv_data, "crf", "16", 0);
    } else if (format == OutputFormat::WebM) {
        av_opt_set(encoder_->priv_data, "deadline", "realtime", 0);
        av_opt_set(encoder_->priv_data, "cpu-used", "8", 0);
        av_opt_set(encoder_->priv_data, "crf", "20", 0);
        av_opt_set(encoder_->priv_data, "lag-in-frames", "0", 0);
        // With a bit rate of 0, libvpx takes crf as a constant quality instead of a bound within a
        // target rate.
        encoder_->bit_rate = 0;
    }
    // Such containers store the codec headers once, outside the packets. The flag must be set
    // before avcodec_open2, which produces those headers.
    if (container_->oformat->flags & AVFMT_GLOBALHEADER)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(encoder_, codec, nullptr)) < 0) {
        fail(std::string("cannot start the ") + codecName + " encoder", rc);
        return;
    }
    if ((rc = avcodec_parameters_from_context(stream_->codecpar, encoder_)) < 0) {
        fail("cannot set up the stream", rc);
        return;
    }
    // Only a request: avformat_write_header may replace it, which is why encode rescales each
    // packet.
    stream_->time_base = timeBase;
    frame_->format = pixels;
    frame_->width = width;
    frame_->height = height;
    if ((rc = av_frame_get_buffer(frame_, 0)) < 0) {
        fail("cannot hold a frame", rc);
        return;
    }
    // GIF needs no scaler, as toPalette fills its frames. For the others, BGR0 makes the scaler
    // ignore the top byte of each pixel.
    if (format != OutputFormat::Gif) {
        scaler_ = sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, pixels,
                                 SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                 nullptr, nullptr);
        if (!scaler_) {
            error_ = "cannot convert frames for " + std::string(formatName(format));
            return;
        }
    }

    AVDictionary *muxOptions = nullptr;
    // Three plays become 2 for GIF, one becomes -1, and 0 stays 0 for endless. APNG counts the
    // plays themselves, so `loops` goes in unchanged.
    if (format == OutputFormat::Gif)
        // GIF's count is of repeats after the first play; -1 writes none.
        av_dict_set_int(&muxOptions, "loop", loops == 0 ? 0 : loops == 1 ? -1 : loops - 1, 0);
    else if (format == OutputFormat::Apng)
        av_dict_set_int(&muxOptions, "plays", loops, 0);
    const bool toStdout = path_ == "-";
    if (format == OutputFormat::Mp4 && toStdout)
        // A pipe cannot be rewound to write the index at the front: the
        // file is written as fragments that each carry their own.
        av_dict_set(&muxOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    // Opened this late, an existing file survives the failures above. If the open itself fails, pb
    // stays null and the destructor does not remove the path.
    rc = avio_open(&container_->pb, toStdout ? "pipe:1" : ("file:" + path_).c_str(),
                   AVIO_FLAG_WRITE);
    if (rc < 0) {
        av_dict_free(&muxOptions);
        error_ = "cannot write '" + path_ + "': " + avError(rc);
        return;
    }
    rc = avformat_write_header(container_, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) {
        fail("cannot write the " + std::string(formatName(format)) + " header", rc);
        return;
    }
    headerWritten_ = true;
}

MediaSink::~MediaSink() {
    // Must be worked out before avio_closep sets pb to null. A successful finish has already
    // closed the file, so its output is not touched here.
    const bool unfinished = container_ && container_->pb && !error_.empty();
    if (container_ && container_->pb)
        avio_closep(&container_->pb);
    // A file left half-written is removed: nothing claims to be an animation
    // that is not one.
    if (unfinished && path_ != "-")
        std::remove(path_.c_str());
    // The container owns stream_, so that is not freed separately, but it does not own pb, hence
    // the close above. These calls accept null, which they get after an early return in the
    // constructor.
    avformat_free_context(container_);
    avcodec_free_context(&encoder_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    sws_freeContext(scaler_);
}

// Returns false so that callers can report and leave in one statement. A code of zero or more adds
// no FFmpeg text.
bool MediaSink::fail(const std::string &what, int code) {
    error_ = what + (code < 0 ? " (" + avError(code) + ")" : std::string());
    return false;
}

// A palette for one GIF frame: its own colours when there are at most 256,
// otherwise a 6x7x6 cube (252 colours) each pixel mapped to its nearest.
bool MediaSink::toPalette(const uint32_t *pixels) {
    const size_t count = size_t(width_) * size_t(height_);
    // Maps each colour seen to its palette slot, numbered in order of first appearance. The 257th
    // distinct colour ends the attempt, and the cube then overwrites slots 0 to 251; the remaining
    // four are not referenced by any pixel.
    std::unordered_map<uint32_t, uint8_t> index;
    uint32_t *palette = reinterpret_cast<uint32_t *>(frame_->data[1]);
    bool exact = true;
    for (size_t i = 0; i < count && exact; ++i) {
        const uint32_t c = pixels[i] & 0xFFFFFF;
        if (index.count(c))
            continue;
        if (index.size() == 256) {
            exact = false;
            break;
        }
        palette[index.size()] = 0xFF000000u | c;
        index.emplace(c, uint8_t(index.size()));
    }
    if (!exact) {
        // Red and blue have six levels, 51 apart; green has seven, at 0, 43, 85, 128, 170, 213 and
        // 255. The slot formula must match the one used for the pixels below; its highest value is
        // (5 * 7 + 6) * 6 + 5 = 251.
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t g = 0; g < 7; ++g)
                for (uint32_t b = 0; b < 6; ++b)
                    palette[(r * 7 + g) * 6 + b] =
                        0xFF000000u | (r * 51) << 16 | ((g * 255 + 3) / 6) << 8 | b * 51;
    }
    for (size_t i = index.size(); exact && i < 256; ++i)
        palette[i] = 0xFF000000u;
    for (int y = 0; y < height_; ++y) {
        // Rows are found through linesize because FFmpeg may pad them beyond width_ bytes.
        uint8_t *row = frame_->data[0] + size_t(y) * size_t(frame_->linesize[0]);
        for (int x = 0; x < width_; ++x) {
            const uint32_t c = pixels[size_t(y) * size_t(width_) + size_t(x)] & 0xFFFFFF;
            if (exact) {
                row[x] = index[c];
            } else {
                // Each channel is rounded to its nearest level. For 0x336699 that gives r = 1, g =
                // 2 and b = 3, so slot (1 * 7 + 2) * 6 + 3 = 57, which holds 0x335599.
                const uint32_t r = ((c >> 16 & 0xFF) * 5 + 127) / 255;
                const uint32_t g = ((c >> 8 & 0xFF) * 6 + 127) / 255;
                const uint32_t b = ((c & 0xFF) * 5 + 127) / 255;
                row[x] = uint8_t((r * 7 + g) * 6 + b);
            }
        }
    }
    return true;
}

// Sends one frame, or null to start draining, then takes packets until the encoder has none left.
// One frame may yield no packet or several, so EAGAIN is a normal end here, as is EOF after
// draining.
bool MediaSink::encode(AVFrame *frame) {
    int rc = avcodec_send_frame(encoder_, frame);
    if (rc < 0)
        return fail("cannot encode a frame", rc);
    for (;;) {
        rc = avcodec_receive_packet(encoder_, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail("cannot encode a frame", rc);
        // Packets may come out later than their frames, so the duration is looked up by pts. It is
        // in the encoder's time base and has to be set before the rescale below, which converts it
        // along with the timestamps.
        const auto known = durations_.find(packet_->pts);
        if (known != durations_.end()) {
            packet_->duration = known->second;
            durations_.erase(known);
        }
        packet_->stream_index = stream_->index;
        av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        rc = av_interleaved_write_frame(container_, packet_);
        av_packet_unref(packet_);
        if (rc < 0)
            return fail("cannot write '" + path_ + "'", rc);
    }
}

bool MediaSink::addFrame(const uint32_t *pixels, int durationMs) {
    if (!error_.empty() || !headerWritten_)
        return false;
    // The encoder may still hold a reference to the previous buffer. This call can replace the
    // buffer, so it has to come before anything is written through frame_->data.
    int rc = av_frame_make_writable(frame_);
    if (rc < 0)
        return fail("cannot hold a frame", rc);
    if (format_ == OutputFormat::Gif) {
        toPalette(pixels);
    } else {
        const uint8_t *in[4] = {reinterpret_cast<const uint8_t *>(pixels), nullptr, nullptr,
                                nullptr};
        const int inStride[4] = {width_ * 4, 0, 0, 0};
        sws_scale(scaler_, in, inStride, 0, height_, frame_->data, frame_->linesize);
    }
    // Each frame starts where the times so far end, rounded once to the
    // time base, so that the rounding never adds up.
    const AVRational ms{1, 1000};
    // With GIF's hundredths, frames of 33 ms end at 33, 66 and 99 ms, which round to ticks 3, 7
    // and 10. The frames last 3, 4 and 3 ticks, and each starts exactly where the one before
    // ended.
    const int64_t start = av_rescale_q(timestampMs_, ms, encoder_->time_base);
    timestampMs_ += std::max(durationMs, 1);
    int64_t end = av_rescale_q(timestampMs_, ms, encoder_->time_base);
    if (end <= start) {
        // Shorter than one tick of the time base: it still shows for one.
        end = start + 1;
        // Moving the clock along keeps the next start equal to this end: a 4 ms GIF frame at time
        // 0 rounds to tick 0, is stretched to tick 1, and the clock becomes 10 ms.
        timestampMs_ = av_rescale_q(end, encoder_->time_base, ms);
    }
    frame_->pts = start;
    durations_[start] = end - start;
    lastDurationMs_ = av_rescale_q(end - start, encoder_->time_base, ms);
    if (!encode(frame_))
        return false;
    ++frames_;
    return true;
}

// The final delay must be set before the trailer, when these muxers write their last frame. GIF
// takes hundredths, so 800 ms becomes 80; APNG takes a fraction of a second, with the numerator
// capped at 65535 because the file stores it in 16 bits.
bool MediaSink::finish() {
    if (!error_.empty() || !headerWritten_)
        return false;
    // The muxers of GIF and APNG time each frame by the next one; the last
    // is timed by their final delay.
    if (format_ == OutputFormat::Gif)
        av_opt_set_int(container_->priv_data, "final_delay", (lastDurationMs_ + 5) / 10, 0);
    else if (format_ == OutputFormat::Apng)
        av_opt_set_q(container_->priv_data, "final_delay",
                     AVRational{int(std::min<int64_t>(lastDurationMs_, 65535)), 1000}, 0);
    // Draining comes before the trailer, since packets still held by the encoder must reach the
    // muxer first.
    if (!encode(nullptr))
        return false;
    int rc = av_write_trailer(container_);
    if (rc < 0)
        return fail("cannot finish '" + path_ + "'", rc);
    // Closing here instead of in the destructor lets a late write error be reported. It also sets
    // pb to null, which tells the destructor that the file is no longer open.
    rc = avio_closep(&container_->pb);
    if (rc < 0)
        return fail("cannot write '" + path_ + "'", rc);
    return true;
}

} // namespace efxcli
