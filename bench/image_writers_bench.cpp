// Encoding a 1920x1080 frame in each output format, in process, with the
// values a user most often keeps (JPEG quality 75, PNG level 5, TIFF LZW, GIF
// 256 colours, 24 bits elsewhere). The JPEG size preview re-encodes the same
// way, so its figure is the preview's latency.
//
//   bench_image_writers [PICTURE.bmp]   (a 24-bit frame file; a test picture otherwise)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "core/codecs/output_writer.h"
#include "test_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

using rw::bench::TestPicture;

double MedianMilliseconds(const std::function<void()>& work, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const rw::Image picture = argc > 1 ? rw::ReadFrameFile(argv[1]).image : TestPicture();
        rw::SaveParams params = rw::DefaultSaveParams();
        params.jpeg.quality = 75;
        params.jpeg.colourSpace = rw::JpegColourSpace::YCbCr;
        params.tiff.compression = rw::TiffCompression::LZW;
        for (int i = 0; i < rw::kOutputFormatCount; ++i) {
            const auto format = static_cast<rw::OutputFormat>(i);
            rw::SaveParams p = params;
            if (format == rw::OutputFormat::GIF) {
                p.depth = {1, 8};
            }
            std::size_t bytes = 0;
            const double ms = MedianMilliseconds(
                [&] { bytes = rw::EncodeOutputImage(picture, format, 100, p).size(); }, 5);
            std::printf("%-5s %8.1f ms %10zu bytes\n",
                        std::string(rw::DescribeOutputFormat(format).listText).c_str(), ms, bytes);
        }
    } catch (const rw::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
