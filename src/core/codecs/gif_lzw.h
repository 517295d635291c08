#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>

namespace rw::readers {

// The LZW data of the image whose header giflib has just read: the pixels
// DGifGetLine gives, with the same errors at the same bytes, in a fraction of
// its time. giflib walks each code's chain of prefixes twice and moves every
// pixel through a stack; here each code knows its length and first pixel,
// and its string is written where it belongs: copied from where it was
// written before when the whole image goes to one buffer, else along the
// chain. A damaged stream (a code not yet in the table) is decoded from then
// on exactly as giflib does it. The data blocks are read through giflib.
class GifLzwDecoder {
public:
    explicit GifLzwDecoder(GifFileType* gif);

    // The next `count` pixels. Throws BadImage as DGifGetLine fails.
    void line(GifPixelType* out, int count);
    // All `count` pixels of the image at once, instead of line().
    void image(GifPixelType* out, int count);
    // Reads the data blocks left after the last pixel, as DGifGetLine does.
    void finish();

private:
    static constexpr int kMaxCode = 4095;     // LZ_MAX_CODE
    static constexpr int kNoSuchCode = 4098;  // NO_SUCH_CODE
    static constexpr int kMaxBits = 12;       // LZ_BITS

    void start();
    void reset();
    void useBlock(const GifByteType* block);
    void nextBlock();
    int readCode();  // for lineAsGiflib; line() reads its codes itself
    // Chars [from, to) of the string of `code` to out[0, to - from).
    void writeString(int code, int from, int to, GifPixelType* out) const;
    // giflib's own decoding of the pixels out[i, count) from `code` on.
    void lineAsGiflib(GifPixelType* out, int i, int count, int code);
    int prefixChar(int code) const;

    GifFileType* gif_;
    bool started_ = false;
    bool ended_ = false;                  // the data's closing empty block has been read
    const GifByteType* block_ = nullptr;  // the unread bytes of the current data block
    const GifByteType* blockEnd_ = nullptr;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;

    int bitsPerPixel_ = 0;  // the data's code size
    int clearCode_ = 0;
    int eofCode_ = 0;
    int runningCode_ = 0;  // giflib's: two past the next entry of the table
    int runningBits_ = 0;
    int maxCode1_ = 0;
    int lastCode_ = kNoSuchCode;
    std::array<std::uint16_t, kMaxCode + 1> prefix_{};
    std::array<GifPixelType, kMaxCode + 1> suffix_{};
    std::array<GifPixelType, kMaxCode + 1> first_{};
    std::array<std::uint16_t, kMaxCode + 1> length_{};
    // With image(): where each entry's string is in the output.
    bool oneBuffer_ = false;
    std::array<int, kMaxCode + 1> start_{};
    int lastStart_ = 0;  // where the last code's string begins

    // The rest of a string that did not fit in the last row.
    int pendingCode_ = 0;
    int pendingFrom_ = 0;
    int pendingLength_ = 0;

    // Once the stream is damaged, giflib's stack of pixels still to come.
    bool asGiflib_ = false;
    std::array<GifPixelType, kMaxCode + 1> stack_{};
    int stackSize_ = 0;
};

}  // namespace rw::readers
