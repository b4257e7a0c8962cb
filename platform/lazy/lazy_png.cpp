// SPDX-License-Identifier: MIT
// libpng's functions the PNG writer calls, loaded at the first PNG written.
#include <png.h>

#include "platform/lazy/lazy_library.h"

namespace {
pc::LazyLibrary png("libpng16.so.16");
}  // namespace

using pc::lazy_function;

png_structp png_create_write_struct(png_const_charp version, png_voidp error_ptr, png_error_ptr error_fn,
                                    png_error_ptr warn_fn) {
  return lazy_function<&png_create_write_struct>(png, "png_create_write_struct")(version, error_ptr, error_fn,
                                                                                 warn_fn);
}
png_infop png_create_info_struct(png_const_structrp png_ptr) {
  return lazy_function<&png_create_info_struct>(png, "png_create_info_struct")(png_ptr);
}
jmp_buf* png_set_longjmp_fn(png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size) {
  return lazy_function<&png_set_longjmp_fn>(png, "png_set_longjmp_fn")(png_ptr, longjmp_fn, jmp_buf_size);
}
void png_init_io(png_structrp png_ptr, png_FILE_p fp) {
  lazy_function<&png_init_io>(png, "png_init_io")(png_ptr, fp);
}
void png_set_IHDR(png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width, png_uint_32 height,
                  int bit_depth, int color_type, int interlace_method, int compression_method,
                  int filter_method) {
  lazy_function<&png_set_IHDR>(png, "png_set_IHDR")(png_ptr, info_ptr, width, height, bit_depth, color_type,
                                                    interlace_method, compression_method, filter_method);
}
void png_write_info(png_structrp png_ptr, png_const_inforp info_ptr) {
  lazy_function<&png_write_info>(png, "png_write_info")(png_ptr, info_ptr);
}
void png_write_row(png_structrp png_ptr, png_const_bytep row) {
  lazy_function<&png_write_row>(png, "png_write_row")(png_ptr, row);
}
void png_write_end(png_structrp png_ptr, png_inforp info_ptr) {
  lazy_function<&png_write_end>(png, "png_write_end")(png_ptr, info_ptr);
}
void png_destroy_write_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr) {
  lazy_function<&png_destroy_write_struct>(png, "png_destroy_write_struct")(png_ptr_ptr, info_ptr_ptr);
}
