#include "tool_helpers.h"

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

std::string readWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<char *> argvOf(const std::vector<std::string> &args, std::vector<std::string> &store) {
    store.clear();
    store.push_back(EFX_CLI_PATH);
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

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
    std::string pattern = (std::filesystem::temp_directory_path() / "efx-tools-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ec);
}

CommandResult runEfx(const std::vector<std::string> &args) {
    TempDir capture;
    const std::string outPath = capture.file("stdout"), errPath = capture.file("stderr");
    std::vector<std::string> store;
    std::vector<char *> argv = argvOf(args, store);
    CommandResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0)
            _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return result;
    result.exitStatus = exitStatusOf(pid);
    result.out = readWhole(outPath);
    result.err = readWhole(errPath);
    return result;
}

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

Animation decodeWebP(const std::string &path) {
    Animation animation;
    const std::string bytes = readWhole(path);
    if (bytes.empty())
        return animation;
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
            frame.durationMs = timestamp - previous;
            previous = timestamp;
            const size_t count = size_t(animation.width) * size_t(animation.height);
            frame.pixels.resize(count);
            for (size_t i = 0; i < count; ++i) {
                const uint8_t *p = rgba + i * 4;
                frame.pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
            animation.frames.push_back(std::move(frame));
        }
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

bool readPngFile(const std::string &path, int &width, int &height, std::vector<uint32_t> &pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return false;
    width = int(image.width);
    height = int(image.height);
    pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

bool writePngFile(const std::string &path, int width, int height,
                  const std::vector<uint32_t> &pixels) {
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

std::vector<uint32_t> codedPicture(int width, int height, int tag) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t(tag & 0xFF);
    }
    return pixels;
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace efxtools
