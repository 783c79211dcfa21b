// Texture pixels and the PNG (libpng simplified API) and JPEG (libjpeg) codecs.
#include "engine/image/Texture2D.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace engine {
namespace {

// Holds pixels bottom row first and converts them to and from PNG and JPEG, whose rows run from
// the top. LoadImage picks the codec by the leading bytes, checks the declared size before
// allocating, decodes into a temporary buffer and flips it into the texture. The encoders flip the
// other way and need a readable texture. libjpeg errors come back through setjmp and longjmp,
// whereas libpng's simplified API reports them as return values.
bool IsPng(const std::uint8_t* d, std::size_t n) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

bool IsJpeg(const std::uint8_t* d, std::size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

// Deflate packs at most about 1032 bytes into one; a PNG whose filtered rows could not come out of its
// data at that rate declares a size it cannot hold, and is refused before any pixel memory is taken.
bool PngDataCanHold(const std::uint8_t* d, std::size_t n, std::uint64_t w, std::uint64_t h) {
    // The signature takes 8 bytes, the IHDR length and type 8 and its data 13, so the depth at 24
    // and the colour type at 25 are present from 29 bytes on.
    if (n < 29) return false;
    const std::uint64_t depth = d[24];
    std::uint64_t channels = 1;
    switch (d[25]) {
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: channels = 1;  // grey, palette
    }
    // One filter byte plus the pixel bits rounded up to whole bytes: 10 pixels of 8-bit RGBA give
    // 41, 10 pixels of 1-bit grey give 3.
    const std::uint64_t rowBytes = 1 + (w * channels * std::max<std::uint64_t>(depth, 1) + 7) / 8;
    return h * rowBytes <= static_cast<std::uint64_t>(n) * 1100;
}

bool SizeAccepted(std::uint64_t w, std::uint64_t h) {
    return w > 0 && h > 0 && w <= Texture2D::kMaxDimension && h <= Texture2D::kMaxDimension &&
           w * h <= Texture2D::kMaxPixels;
}

// libjpeg reports fatal errors through error_exit; jump back instead of letting it call exit().
struct JpegError {
    // Must stay the first member: JpegErrorExit casts the jpeg_error_mgr pointer back to
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats the message while cinfo is still intact, then jumps. It must not return, since libjpeg
// doesn't expect error_exit to.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Drops warnings and trace output, which libjpeg would otherwise print to stderr.
void JpegSilence(j_common_ptr, int) {}

}  // namespace

Texture2D::Texture2D(int width, int height) { Reinitialize(width, height); }

// Discards the old pixels. Negative sides become 0 and long ones are cut to kMaxDimension; if the
// area is still over kMaxPixels, the texture ends up empty. pixels_ always gets width_ * height_
// entries, which the index arithmetic elsewhere relies on.
void Texture2D::Reinitialize(int width, int height) {
    width_ = std::clamp(width, 0, kMaxDimension);
    height_ = std::clamp(height, 0, kMaxDimension);
    if (static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_) > kMaxPixels) {
        Log::Error("Texture2D: size " + std::to_string(width) + "x" + std::to_string(height) + " refused");
        width_ = height_ = 0;
    }
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Color32{});
}

Color32 Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // Row 0 is the bottom row: in a texture 4 wide, (1, 2) is index 9.
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    // The count must match exactly; otherwise the texture is left as it was.
    if (pixels.size() != pixels_.size()) return false;
    pixels_ = pixels;
    return true;
}

std::vector<Color32> Texture2D::GetPixels(int x, int y, int w, int h) const {
    // Compares with width_ - w instead of adding x + w, which could overflow. In a texture 8 wide,
    // a block of 3 may start at x 5 at most.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x > width_ - w || y > height_ - h) return {};
    std::vector<Color32> out;
    out.reserve(static_cast<std::size_t>(w) * h);
    for (int row = 0; row < h; ++row) {
        auto begin = pixels_.begin() + static_cast<std::ptrdiff_t>((y + row)) * width_ + x;
        out.insert(out.end(), begin, begin + w);
    }
    return out;
}

// All checks come before the first write, so a refused call changes no pixel.
bool Texture2D::SetPixels(int x, int y, int w, int h, const std::vector<Color32>& pixels) {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x > width_ - w || y > height_ - h) return false;
    if (pixels.size() != static_cast<std::size_t>(w) * h) return false;
    for (int row = 0; row < h; ++row) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * w, w,
                    pixels_.begin() + static_cast<std::ptrdiff_t>(y + row) * width_ + x);
    }
    return true;
}

void Texture2D::ReleaseContents() {
    width_ = height_ = 0;
    pixels_.clear();
    // clear alone would keep the allocated memory.
    pixels_.shrink_to_fit();
}

// The texture's own fields are written only after decoding has succeeded, so on failure the
// previous image remains.
bool Texture2D::LoadImage(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0) {
        Log::Error("Texture2D.LoadImage: no data");
        return false;
    }
    std::vector<Color32> topDown;
    std::uint32_t w = 0, h = 0;
    if (IsPng(data, size)) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        // Reads just the header, so the size can be judged before any pixel memory is allocated.
        if (!png_image_begin_read_from_memory(&image, data, size)) {
            Log::Error(std::string("Texture2D.LoadImage: bad PNG: ") + image.message);
            return false;
        }
        w = image.width;
        h = image.height;
        if (!SizeAccepted(w, h)) {
            // A successful begin leaves libpng state allocated, so each early exit from here has
            // to free it.
            png_image_free(&image);
            Log::Error("Texture2D.LoadImage: PNG size " + std::to_string(w) + "x" + std::to_string(h) + " refused");
            return false;
        }
        if (!PngDataCanHold(data, size, w, h)) {
            png_image_free(&image);
            Log::Error("Texture2D.LoadImage: PNG size " + std::to_string(w) + "x" + std::to_string(h) +
                       " refused: " + std::to_string(size) + " bytes can't hold it");
            return false;
        }
        // Makes libpng convert grey, palette and RGB images to four bytes per pixel, the layout
        // that writing straight into Color32 entries depends on.
        image.format = PNG_FORMAT_RGBA;
        topDown.resize(static_cast<std::size_t>(w) * h);
        // A row stride of 0 means tightly packed rows, top row first.
        if (!png_image_finish_read(&image, nullptr, topDown.data(), 0, nullptr)) {
            Log::Error(std::string("Texture2D.LoadImage: bad PNG: ") + image.message);
            png_image_free(&image);
            return false;
        }
    } else if (IsJpeg(data, size)) {
        jpeg_decompress_struct cinfo;
        JpegError err;
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = JpegErrorExit;
        err.mgr.emit_message = JpegSilence;
        // Execution returns here with a nonzero value when JpegErrorExit jumps, so this has to
        // come before the libjpeg calls that can fail.
        if (setjmp(err.jump)) {
            jpeg_destroy_decompress(&cinfo);
            Log::Error(std::string("Texture2D.LoadImage: bad JPEG: ") + err.message);
            return false;
        }
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
        jpeg_read_header(&cinfo, TRUE);
        if (!SizeAccepted(cinfo.image_width, cinfo.image_height)) {
            Log::Error("Texture2D.LoadImage: JPEG size refused");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        // An extension of libjpeg-turbo: the decoder writes RGBA directly and fills alpha with
        // 255, as JPEG has none.
        cinfo.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&cinfo);
        w = cinfo.output_width;
        h = cinfo.output_height;
        topDown.resize(static_cast<std::size_t>(w) * h);
        while (cinfo.output_scanline < cinfo.output_height) {
            // jpeg_read_scanlines advances output_scanline, so the target row is worked out again
            // for each call.
            JSAMPROW row = reinterpret_cast<JSAMPROW>(topDown.data() + static_cast<std::size_t>(cinfo.output_scanline) * w);
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    } else {
        Log::Error("Texture2D.LoadImage: data is neither PNG nor JPEG");
        return false;
    }
    // Decoders give the top row first; the texture keeps the bottom row first.
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    pixels_.resize(topDown.size());
    for (std::uint32_t row = 0; row < h; ++row) {
        // With h = 3, decoded row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
        std::copy_n(topDown.begin() + static_cast<std::ptrdiff_t>(row) * w, w,
                    pixels_.begin() + static_cast<std::ptrdiff_t>(h - 1 - row) * w);
    }
    return true;
}

// Returns an empty vector for an empty or unreadable texture and on codec errors. Alpha is lost.
std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    if (width_ == 0 || height_ == 0) return {};
    if (!readable_) {
        Log::Error("Texture2D.EncodeToJPG: texture is not readable");
        return {};
    }
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        Log::Error(std::string("Texture2D.EncodeToJPG: ") + err.message);
        return {};
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates and grows the buffer itself; freeing it remains this method's job.
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = static_cast<JDIMENSION>(width_);
    cinfo.image_height = static_cast<JDIMENSION>(height_);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Feeds the rows from the top: with height 3, scanline 0 reads stored row 2.
        const auto row = static_cast<std::size_t>(height_ - 1 - static_cast<int>(cinfo.next_scanline));
        // libjpeg takes non-const row pointers but only reads from them when compressing.
        JSAMPROW ptr = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(pixels_.data() + row * width_));
        jpeg_write_scanlines(&cinfo, &ptr, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copied only after jpeg_finish_compress, which flushes the last bytes and sets the final
    // length.
    std::vector<std::uint8_t> out(buffer, buffer + length);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    if (width_ == 0 || height_ == 0) return {};
    if (!readable_) {
        Log::Error("Texture2D.EncodeToPNG: texture is not readable");
        return {};
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    // A negative row stride writes the bottom-first rows in top-first order.
    const png_int_32 stride = -static_cast<png_int_32>(width_ * 4);
    png_alloc_size_t size = 0;
    // A macro that takes image and size without &. It runs a full write with no output buffer just
    // to learn the size, so the PNG is compressed twice. For a negative stride libpng still
    // expects the start of the memory, not the last row.
    if (!png_image_write_get_memory_size(image, size, 0, pixels_.data(), stride, nullptr)) {
        Log::Error(std::string("Texture2D.EncodeToPNG: ") + image.message);
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels_.data(), stride, nullptr)) {
        Log::Error(std::string("Texture2D.EncodeToPNG: ") + image.message);
        return {};
    }
    // The write stores the real byte count in size; trimming to it keeps stray bytes off the end.
    out.resize(size);
    return out;
}

}  // namespace engine
