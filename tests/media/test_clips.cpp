/*
 * Generates the test clips with the ffmpeg program and reads their pictures back. AllClips lists
 * every clip kind once. MakeClip builds a lavfi filter graph that draws the frame number as black
 * or white blocks above colour bars, drops the listed frames, encodes the result and, for some
 * kinds, cuts off the AVI index. ClipFile looks for a clip in the folder named by the environment
 * variable, then in a per-process cache, and otherwise makes it into a temporary folder that is
 * removed at exit. FrameAt, PresentFrames and DrawnFrameNumber let tests compare a decoded picture
 * with the source frame it should show.
 */
#include "test_clips.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

// posix_spawnp is passed this process's environment, so the ffmpeg child sees the same PATH and
// variables.
extern char** environ;

namespace rw::test {
namespace {

// The pattern on a 12 x 3 grid, enlarged without smoothing: rows 0 and 1 hold
// the bits of the frame number in cells 3 wide, row 2 the colour bars.
std::string PatternFilter(const ClipKind& clip) {
    // N is the frame number, and X and Y are cell coordinates on the 12 x 3 grid; cell (X, Y)
    // carries bit floor(X/3) + 4*Y. For example, with N = 45 the cell X = 6, Y = 0 is bit 2, and
    // floor(45/4) = 11 is odd, so that cell is 255.
    const std::string bit = "255*mod(floor(N/pow(2,floor(X/3)+4*Y)),2)";
    // In rows 0 and 1 all three channels take the same bit value, so blocks come out pure black or
    // white. In row 2, block `bar` gets barValue in this channel and block 3 gets the grey level,
    // which gives red, green, blue and grey bars.
    const auto channel = [&](int bar, int barValue, int greyValue) {
        return "'if(lt(Y,2)," + bit + ",if(eq(floor(X/3)," + std::to_string(bar) + ")," +
               std::to_string(barValue) + ",if(eq(floor(X/3),3)," + std::to_string(greyValue) +
               ",0)))'";
    };
    // 25 frames per second for 4 seconds gives the 100 frames of kClipFrames. Scaling with
    // neighbor keeps the block edges sharp, so each block centre holds a flat value.
    std::string filter =
        "color=c=black:s=12x3:r=25:d=4,format=rgb24,geq=r=" + channel(0, 255, kGreyLevel) +
        ":g=" + channel(1, 255, kGreyLevel) + ":b=" + channel(2, 255, kGreyLevel) +
        ",scale=" + std::to_string(clip.width) + ":" + std::to_string(clip.height) +
        ":flags=neighbor";
    // The select expression sums one eq term per dropped frame and keeps a frame only when that
    // sum is zero; for {10, 11} it reads not(eq(n,10)+eq(n,11)).
    if (!clip.droppedFrames.empty()) {
        filter += ",select='not(";
        for (std::size_t i = 0; i < clip.droppedFrames.size(); ++i) {
            filter += (i > 0 ? "+" : "") + ("eq(n," + std::to_string(clip.droppedFrames[i]) + ")");
        }
        filter += ")'";
    }
    return filter;
}

// Returns the child's exit status. It returns -1 when the spawn fails, when the wait fails, or
// when the child ended without a normal exit, such as by a signal. The argv pointers borrow from
// `args`, which outlives the call; argv[0] is looked up on PATH.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Cuts the file before its "idx1" chunk, the index FFmpeg writes last.
bool StripAviIndex(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind takes the last "idx1" because the index is written last. The check on at + 8 makes
    // sure the 4-byte tag and the 4-byte size both lie inside the file.
    const std::size_t at = bytes.rfind("idx1");
    if (at == std::string::npos || at + 8 > bytes.size()) {
        return false;
    }
    // The chunk size is little-endian, as in every RIFF chunk.
    const auto size = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 4])) |
                      static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 5])) << 8 |
                      static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 6])) << 16 |
                      static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 7])) << 24;
    // The chunk must end exactly at end of file; otherwise the match is index-like bytes
    // elsewhere, and the file is left unchanged. For example, at = 1000 with size 1600 needs a
    // file of 2608 bytes, which is then cut to 1000.
    if (at + 8 + size != bytes.size()) {
        return false;
    }
    std::filesystem::resize_file(file, at);
    return true;
}

// Owns one unique temporary directory and deletes it with its contents on destruction, ignoring
// errors. It cannot be copied, so only one owner ever removes the directory.
class SharedFolder {
public:
    SharedFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rw_media_XXXXXX").string();
        // mkdtemp fills in the trailing X's in place, which is why it gets the string's buffer; if
        // it fails, path_ stays empty.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    ~SharedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

namespace {

ClipKind ClipOf(std::string name, std::string fileName, std::vector<std::string> encoderArgs,
                std::string container, std::string codec,
                std::optional<int> keyFrameIntervalFrames) {
    ClipKind clip;
    clip.name = std::move(name);
    clip.fileName = std::move(fileName);
    clip.encoderArgs = std::move(encoderArgs);
    clip.container = std::move(container);
    clip.codec = std::move(codec);
    // The interval is given in frames and stored in time units: 50 frames become 50 * 400,000 =
    // 20,000,000.
    if (keyFrameIntervalFrames) {
        clip.keyFrameInterval = *keyFrameIntervalFrames * kFrameUnits;
    }
    return clip;
}

// The source frames left out of a clip that holds only `present`.
std::vector<int> AllFramesBut(const std::vector<int>& present) {
    // Builds the complement over 0 to 99; for present {0, 45, 99} that is 1 to 44 and 46 to 98.
    std::vector<int> dropped;
    for (int n = 0; n < kClipFrames; ++n) {
        if (std::find(present.begin(), present.end(), n) == present.end()) {
            dropped.push_back(n);
        }
    }
    return dropped;
}

}  // namespace

const std::vector<ClipKind>& AllClips() {
    // Built once, on the first call.
    static const std::vector<ClipKind> clips = [] {
        std::vector<ClipKind> list;
        list.push_back(
            ClipOf("Mpeg4BFrames", "mpeg4_bframes.avi",
                   {"-c:v", "mpeg4", "-vtag", "XVID", "-bf", "2", "-g", "50", "-q:v", "2"}, "avi",
                   "mpeg4", 50));

        // Copies Mpeg4BFrames, including its encoder arguments, so only the cut-off index differs.
        // The decoder test expects no key frame interval to be reported then, hence the reset.
        ClipKind noIndex = list.back();
        noIndex.name = "Mpeg4WithoutIndex";
        noIndex.fileName = "mpeg4_no_index.avi";
        noIndex.stripIndex = true;
        noIndex.keyFrameInterval.reset();
        list.push_back(noIndex);

        // The MPEG muxer starts the clock at about half a second.
        list.push_back(
            ClipOf("Mpeg2ProgramStream", "mpeg2_program.mpg",
                   {"-c:v", "mpeg2video", "-bf", "2", "-g", "25", "-q:v", "2", "-f", "mpeg"},
                   "mpeg", "mpeg2video", std::nullopt));

        // At this size the first key frame fills several packs, so a seek by time
        // to the first frame lands on the next group of pictures.
        ClipKind cif =
            ClipOf("Mpeg2ProgramStreamCif", "mpeg2_program_cif.mpg",
                   {"-c:v", "mpeg2video", "-bf", "2", "-g", "15", "-q:v", "2", "-f", "mpeg"},
                   "mpeg", "mpeg2video", std::nullopt);
        cif.width = 352;
        cif.height = 288;
        list.push_back(cif);

        list.push_back(
            ClipOf("H264TransportStream", "h264_transport.ts",
                   {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "25",
                    "-sc_threshold", "0", "-crf", "12", "-pix_fmt", "yuv420p", "-f", "mpegts"},
                   "mpegts", "h264", std::nullopt));

        list.push_back(ClipOf("H264BFrames", "h264_bframes.avi",
                              {"-c:v", "libx264", "-preset", "veryfast", "-bf", "2", "-g", "50",
                               "-sc_threshold", "0", "-crf", "12", "-pix_fmt", "yuv420p"},
                              "avi", "h264", 50));

        list.push_back(ClipOf("Mjpeg", "mjpeg.avi",
                              {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p"}, "avi",
                              "mjpeg", 1));

        ClipKind dropped =
            ClipOf("MsMpeg4DroppedFrames", "msmpeg4_dropped.avi",
                   {"-fps_mode", "passthrough", "-c:v", "msmpeg4", "-g", "25", "-q:v", "2"}, "avi",
                   "msmpeg4v3", 25);
        dropped.droppedFrames = {10, 11, 12, 13, 14, 40, 41, 70};
        list.push_back(dropped);

        // Frames far further apart than the stated 25 per second: 1.8 s and
        // 1.48 s of dropped-frame chunks.
        ClipKind sparse =
            ClipOf("MsMpeg4SparseFrames", "msmpeg4_sparse.avi",
                   {"-fps_mode", "passthrough", "-c:v", "msmpeg4", "-g", "25", "-q:v", "2"}, "avi",
                   "msmpeg4v3", std::nullopt);
        // The gaps are 0 to 45, which is 45 frames or 1.8 s, and 62 to 99, which is 37 frames or
        // 1.48 s.
        sparse.droppedFrames = AllFramesBut({0, 45, 50, 60, 61, 62, 99});
        list.push_back(sparse);

        // Matroska stamps every picture; after the first 30 frames, gaps of 0.4 s
        // with two B-frames between references.
        std::vector<int> present;
        for (int n = 0; n < kClipFrames; ++n) {
            // Keeps frames 0 to 29, every tenth frame after that, and also 45 and 99.
            if (n < 30 || n % 10 == 0 || n == 45 || n == 99) {
                present.push_back(n);
            }
        }
        ClipKind gaps = ClipOf("H264GapsMatroska", "h264_gaps.mkv",
                               {"-fps_mode", "passthrough", "-c:v", "libx264", "-preset",
                                "veryfast", "-bf", "2", "-x264-params", "b-adapt=0", "-g", "50",
                                "-sc_threshold", "0", "-crf", "12", "-pix_fmt", "yuv420p"},
                               "matroska,webm", "h264", std::nullopt);
        gaps.droppedFrames = AllFramesBut(present);
        list.push_back(gaps);

        ClipKind odd =
            ClipOf("OddSize", "odd_size.avi",
                   {"-c:v", "mpeg4", "-bf", "1", "-g", "12", "-q:v", "2"}, "avi", "mpeg4", 12);
        odd.width = 161;  // not a multiple of 8: the width fast converters get wrong
        odd.height = 120;
        list.push_back(odd);

        // Uncompressed bottom-up rows, as old capture programs wrote them, an odd number.
        ClipKind raw = ClipOf("RawBgr", "raw_bgr.avi", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"},
                              "avi", "rawvideo", 1);
        raw.height = 121;
        list.push_back(raw);
        return list;
    }();
    return clips;
}

// Throws std::logic_error for an unknown name, so a typo in a test fails loudly instead of picking
// a wrong clip.
const ClipKind& ClipNamed(const std::string& name) {
    const auto& clips = AllClips();
    const auto found =
        std::find_if(clips.begin(), clips.end(), [&](const ClipKind& c) { return c.name == name; });
    if (found == clips.end()) {
        throw std::logic_error("no clip named " + name);
    }
    return *found;
}

std::filesystem::path ClipFolder() {
    // Created on the first call and removed when static objects are destroyed at exit.
    static const SharedFolder folder;
    return folder.path();
}

namespace {

bool MakeClip(const ClipKind& clip, const std::filesystem::path& file) {
    const std::string ffmpeg = RW_FFMPEG_PROGRAM;
    // The lavfi options and filter come before -i, the clip's encoder arguments after it, and the
    // output path last; -y overwrites a stale file.
    std::vector<std::string> args{ffmpeg, "-nostdin",         "-v", "error", "-y", "-f", "lavfi",
                                  "-i",   PatternFilter(clip)};
    args.insert(args.end(), clip.encoderArgs.begin(), clip.encoderArgs.end());
    args.push_back(file.string());
    if (RunProgram(args) != 0 || !std::filesystem::exists(file)) {
        std::fprintf(stderr, "ffmpeg could not make the clip %s\n", file.c_str());
        return false;
    }
    // The index is cut only after ffmpeg has written a complete file.
    if (clip.stripIndex && !StripAviIndex(file)) {
        std::fprintf(stderr, "no index found to cut off %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool MakeAllClips(const std::filesystem::path& folder) {
    if (std::string(RW_FFMPEG_PROGRAM).empty()) {
        return true;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    bool made = true;
    for (const ClipKind& clip : AllClips()) {
        // MakeClip is called before the && so that every clip is still attempted after an earlier
        // one fails.
        made = MakeClip(clip, folder / clip.fileName) && made;
    }
    return made;
}

std::optional<std::filesystem::path> ClipFile(const ClipKind& clip) {
    if (std::string(RW_FFMPEG_PROGRAM).empty()) {
        return std::nullopt;
    }
    // A file made earlier in the shared folder is used as it is; a missing one falls through to
    // making a private copy.
    if (const char* shared = std::getenv(kSharedClipsVariable); shared != nullptr) {
        if (const std::filesystem::path file = std::filesystem::path(shared) / clip.fileName;
            std::filesystem::exists(file)) {
            return file;
        }
    }
    // The path is recorded even when making the clip failed, so only the first request reports the
    // failure; later calls return the path without trying again.
    static std::map<std::string, std::filesystem::path> made;
    if (const auto found = made.find(clip.name); found != made.end()) {
        return found->second;
    }
    const std::filesystem::path file = ClipFolder() / clip.fileName;
    if (!MakeClip(clip, file)) {
        ADD_FAILURE() << "the clip " << clip.fileName << " could not be made";
    }
    made.emplace(clip.name, file);
    return file;
}

std::vector<int> PresentFrames(const ClipKind& clip) {
    std::vector<int> frames;
    for (int n = 0; n < kClipFrames; ++n) {
        if (std::find(clip.droppedFrames.begin(), clip.droppedFrames.end(), n) ==
            clip.droppedFrames.end()) {
            frames.push_back(n);
        }
    }
    return frames;
}

int FrameAt(const ClipKind& clip, media::MediaTime t) {
    // Division truncates and the clamp keeps the result within 0 to 99, so any time past the end
    // maps to frame 99.
    int n = static_cast<int>(std::clamp<media::MediaTime>(t / kFrameUnits, 0, kClipFrames - 1));
    if (t < 0) {
        n = 0;
    }
    // Walks back to the last frame that is present; with frames 10 to 14 dropped, t at 12.5 frames
    // gives 12, then 9. Frame 0 ends the walk either way.
    while (n > 0 && std::find(clip.droppedFrames.begin(), clip.droppedFrames.end(), n) !=
                        clip.droppedFrames.end()) {
        --n;
    }
    return n;
}

Bgr MeanColour(const Image& image, int x, int y, int radius) {
    long sum[3] = {0, 0, 0};
    long count = 0;
    for (int yy = std::max(0, y - radius); yy <= std::min(image.height() - 1, y + radius); ++yy) {
        for (int xx = std::max(0, x - radius); xx <= std::min(image.width() - 1, x + radius);
             ++xx) {
            // Each pixel is read as three bytes in blue, green, red order, the same order as the
            // fields of Bgr.
            const std::uint8_t* pixel = image.row(yy) + static_cast<std::size_t>(xx) * 3;
            for (int c = 0; c < 3; ++c) {
                sum[c] += pixel[c];
            }
            ++count;
        }
    }
    // count is zero only when the square lies wholly outside the picture, and then the result is
    // black.
    if (count == 0) {
        return {};
    }
    return Bgr{static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
               static_cast<int>(sum[2] / count)};
}

std::ostream& operator<<(std::ostream& out, const Bgr& colour) {
    return out << "(B " << colour.blue << ", G " << colour.green << ", R " << colour.red << ")";
}

int DrawnFrameNumber(const Image& image) {
    if (image.isEmpty()) {
        return -1;
    }
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Bit b is sampled at the centre of its block, 1.5 cells into the block that starts at
        // cell 3*(b%4), in row b/4. For a picture 160 x 120, bit 0 is read at (20, 20) and bit 5
        // at (60, 60).
        const int x = static_cast<int>((3 * (bit % 4) + 1.5) * image.width() / 12);
        const int y = static_cast<int>((bit / 4 + 0.5) * image.height() / 3);
        const Bgr c = MeanColour(image, x, y);
        const int level = (c.blue + c.green + c.red) / 3;
        // Readings of 160 or more count as 1 and readings of 95 or less as 0; anything in between
        // makes the number unreadable.
        if (level >= 160) {
            number |= 1 << bit;
        } else if (level > 95) {
            return -1;
        }
    }
    return number;
}

}  // namespace rw::test
