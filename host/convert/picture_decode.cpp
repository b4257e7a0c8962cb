// SPDX-License-Identifier: MIT
#include "host/convert/picture_decode.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "formats/exif_orientation.h"
#include "formats/picture_gif.h"

namespace pc {
namespace {

// Recognises a picture by its first bytes and decodes it to RGB with the library for its kind.
// decode_picture passes the bytes to one of three decoders, each of which has size_taken accept
// the dimensions before it makes room for the pixels. PNG and GIF go through an RGBA buffer that
// over_black flattens, while JPEG is read straight to RGB and then turned by its EXIF orientation.
// A decoder that fails returns nullopt and leaves one line in `reason`.
bool size_taken(uint64_t width, uint64_t height, std::string& reason) {
  if (width == 0 || height == 0) {
    reason = "the picture has no pixels";
    return false;
  }
  // The sides are tested before the product, which is 64-bit and so cannot overflow here. 8192 x
  // 8192 is exactly 67108864 pixels and passes; 8193 x 8192 is refused.
  if (width > kLargestSide || height > kLargestSide || width * height > kLargestPixels) {
    reason = "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return false;
  }
  return true;
}

formats::RgbPicture over_black(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  formats::RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(std::size_t{3} * width * height);
  formats::compose_over_black(rgba.data(), std::size_t{width} * height, picture.rgb.data());
  return picture;
}

// ---- PNG, through libpng's simplified reader.

std::optional<formats::RgbPicture> decode_png(const std::vector<uint8_t>& bytes, std::string& reason) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // This step reads only the header, so the size can be judged before memory is taken for pixels.
  // From here on libpng holds state that png_image_free must release if the read is not finished.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    reason = image.message;
    return std::nullopt;
  }
  if (!size_taken(image.width, image.height, reason)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Asking for RGBA makes libpng convert palette, grey and 16-bit pictures to four 8-bit channels.
  // It must be set before PNG_IMAGE_SIZE, which works from the format.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, as over_black expects. No background is
  // needed because the format keeps the alpha channel.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    reason = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return over_black(rgba, image.width, image.height);
}

// ---- JPEG, through libjpeg-turbo, its errors brought back by longjmp.

struct JpegError {
  // Must stay the first member: libjpeg knows only a pointer to the manager, and jpeg_failed casts
  // it back to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would exit the process. libjpeg requires that this
// never returns, so the message is stored first and control then jumps to the setjmp in read_jpeg.
[[noreturn]] void jpeg_failed(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->back, 1);
}

// libjpeg passes -1 for a corrupt-data warning and 0 or more for trace messages, so traces are
// dropped silently.
void jpeg_warning(j_common_ptr info, int level) {
  // A corrupt stream is a fault here, not a warning: a picture half grey is not the person's.
  if (level < 0) jpeg_failed(info);
}

// Everything the longjmp may skip lives outside the function that calls setjmp.
struct JpegRead {
  jpeg_decompress_struct info;
  JpegError error;
  std::vector<uint8_t> rgb;
};

bool read_jpeg(JpegRead& r, const std::vector<uint8_t>& bytes, std::string& reason) {
  r.info.err = jpeg_std_error(&r.error.manager);
  r.error.manager.error_exit = jpeg_failed;
  r.error.manager.emit_message = jpeg_warning;
  // Set before jpeg_create_decompress, because that call can itself fail through error_exit. The
  // direct call returns 0 and goes on; a longjmp arrives here with 1, so this block cleans up for
  // any later libjpeg error.
  if (setjmp(r.error.back)) {
    reason = r.error.message;
    jpeg_destroy_decompress(&r.info);
    return false;
  }
  jpeg_create_decompress(&r.info);
  jpeg_mem_src(&r.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r.info, TRUE);
  if (!size_taken(r.info.image_width, r.info.image_height, reason)) {
    jpeg_destroy_decompress(&r.info);
    return false;
  }
  // Must come after jpeg_read_header, which sets the defaults, and before jpeg_start_decompress,
  // which fixes them. It also guarantees the three bytes a pixel that row_bytes counts on.
  r.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&r.info);
  const std::size_t row_bytes = std::size_t{3} * r.info.output_width;
  r.rgb.resize(row_bytes * r.info.output_height);
  // jpeg_read_scanlines advances output_scanline, which also places the next row. A stream that
  // ends early raises a warning, and jpeg_warning makes that a failure.
  while (r.info.output_scanline < r.info.output_height) {
    JSAMPROW row = r.rgb.data() + row_bytes * r.info.output_scanline;
    jpeg_read_scanlines(&r.info, &row, 1);
  }
  jpeg_finish_decompress(&r.info);
  jpeg_destroy_decompress(&r.info);
  return true;
}

std::optional<formats::RgbPicture> decode_jpeg(const std::vector<uint8_t>& bytes, std::string& reason) {
  // Zeroed so that jpeg_destroy_decompress finds a null memory manager, and does nothing, if
  // creation fails early.
  JpegRead r{};
  if (!read_jpeg(r, bytes, reason)) return std::nullopt;
  formats::RgbPicture picture;
  // Destroying the decompressor frees its own memory but leaves these plain fields readable.
  picture.width = r.info.output_width;
  picture.height = r.info.output_height;
  picture.rgb = std::move(r.rgb);
  return formats::oriented(picture, formats::jpeg_exif_orientation(bytes.data(), bytes.size()));
}

// ---- GIF89a, through giflib: the first image on its logical screen.

struct GifSource {
  // Borrowed, so the vector must outlive the open GIF handle.
  const std::vector<uint8_t>* bytes;
  std::size_t at = 0;
};

// giflib's read callback. `at` never passes the end, so the subtraction cannot wrap: with 100
// bytes, `at` 90 and a request for 20, it copies 10 and returns 10, and giflib takes the short
// count as a read error.
int read_gif_bytes(GifFileType* gif, GifByteType* out, int count) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t left = source->bytes->size() - source->at;
  const std::size_t n = std::min(left, static_cast<std::size_t>(count));
  std::memcpy(out, source->bytes->data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

std::string gif_reason(int error) {
  const char* text = GifErrorString(error);
  return text ? text : "not a readable GIF";
}

// Reads the first image into `rgba` (the screen's size, transparent where nothing lies).
bool first_gif_image(GifFileType* gif, std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                     std::string& reason) {
  // Kept across records, since the graphics control block that names the transparent index comes
  // before the image it applies to.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return reason = gif_reason(gif->Error), false;
    if (type == TERMINATE_RECORD_TYPE) return reason = "the GIF holds no picture", false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return reason = gif_reason(gif->Error), false;
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control;
        // block[0] is the length of the data and the data starts at block + 1.
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          transparent = control.TransparentColor;
      }
      // All sub-blocks must be read up to the null that ends them, or the next record would be
      // sought in the middle of the extension.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return reason = gif_reason(gif->Error), false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return reason = gif_reason(gif->Error), false;
    const GifImageDesc& d = gif->Image;
    // An image's own colour table takes precedence over the screen's.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (map == nullptr) return reason = "the GIF has no colour table", false;
    // The image has its own size, apart from the screen's that size_taken accepted, and `line` is
    // allocated from it.
    if (d.Width <= 0 || d.Height <= 0 || d.Width > static_cast<int>(kLargestSide) ||
        std::size_t(d.Width) * std::size_t(d.Height) > kLargestPixels) {
      return reason = "the GIF's picture has a bad size", false;
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    // Interlaced rows arrive in four passes. For a height of 10 the order is 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    std::vector<int> order;
    for (int pass = 0; pass < (d.Interlace ? 4 : 1); ++pass) {
      for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
        order.push_back(y);
      }
    }
    for (int y : order) {
      // Rows are decoded in sequence, so one that falls off the screen must still be read before
      // it is skipped.
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return reason = gif_reason(gif->Error), false;
      const long sy = long{d.Top} + y;
      if (sy < 0 || sy >= static_cast<long>(height)) continue;
      for (int x = 0; x < d.Width; ++x) {
        const long sx = long{d.Left} + x;
        if (sx < 0 || sx >= static_cast<long>(width) || line[static_cast<std::size_t>(x)] == transparent)
          continue;
        const int k = line[static_cast<std::size_t>(x)];
        // An index beyond the table leaves the pixel transparent, and so black in the end.
        if (k >= map->ColorCount) continue;
        uint8_t* p = &rgba[4 * (static_cast<std::size_t>(sy) * width + static_cast<std::size_t>(sx))];
        p[0] = map->Colors[k].Red;
        p[1] = map->Colors[k].Green;
        p[2] = map->Colors[k].Blue;
        p[3] = 255;
      }
    }
    return true;
  }
}

std::optional<formats::RgbPicture> decode_gif(const std::vector<uint8_t>& bytes, std::string& reason) {
  GifSource source{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read_gif_bytes, &error);
  if (gif == nullptr) {
    reason = gif_reason(error);
    return std::nullopt;
  }
  // giflib holds the size as signed ints; a negative one becomes 0, which size_taken refuses.
  const auto width = static_cast<uint32_t>(std::max(0, gif->SWidth));
  const auto height = static_cast<uint32_t>(std::max(0, gif->SHeight));
  std::optional<formats::RgbPicture> picture;
  if (size_taken(width, height, reason)) {
    std::vector<uint8_t> rgba(std::size_t{4} * width * height, 0);
    if (first_gif_image(gif, rgba, width, height, reason)) picture = over_black(rgba, width, height);
  }
  DGifCloseFile(gif, &error);
  return picture;
}

}  // namespace

PictureKind picture_kind(const std::vector<uint8_t>& bytes) {
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return PictureKind::png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureKind::jpeg;
  switch (formats::gif_kind(bytes.data(), bytes.size())) {
    case formats::GifKind::gif87a:
      return PictureKind::gif87a;
    case formats::GifKind::gif89a:
      return PictureKind::gif89a;
    case formats::GifKind::not_gif:
      break;
  }
  return PictureKind::other;
}

const char* picture_kind_name(PictureKind kind) {
  switch (kind) {
    case PictureKind::png:
      return "a PNG";
    case PictureKind::jpeg:
      return "a JPEG";
    case PictureKind::gif89a:
      return "a GIF89a";
    case PictureKind::gif87a:
      return "a GIF87a";
    case PictureKind::other:
      break;
  }
  return "a file";
}

std::optional<formats::RgbPicture> decode_picture(const std::vector<uint8_t>& bytes, PictureKind kind,
                                                  std::string& reason) {
  switch (kind) {
    case PictureKind::png:
      return decode_png(bytes, reason);
    case PictureKind::jpeg:
      return decode_jpeg(bytes, reason);
    case PictureKind::gif89a:
      return decode_gif(bytes, reason);
    default:
      break;
  }
  reason = "not a picture made into a GIF";
  return std::nullopt;
}

}  // namespace pc
