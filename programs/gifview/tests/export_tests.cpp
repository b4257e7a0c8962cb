// SPDX-License-Identifier: MIT
// Saving the shown picture: the packers byte for byte, and the writers on a machine made in this
// process, with the dialogue on the graphics screen, a full disk, too little memory and the large
// planar screens.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/devices/keys.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/video/renderer.h"
#include "programs/gifview/export/halo_writer.h"
#include "programs/gifview/export/pcx_writer.h"
#include "programs/gifview/export/pictor_writer.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/export/screen_gathering.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/tests/viewer_machine.h"
#include "programs/gifview/tests/viewer_record.h"
#include "programs/gifview/view_picture.h"
#include "tests/support/gif_pictures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using gifview_test::pic;

bool to_bytes(void* context, const uint8_t* bytes, uint32_t count) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + count);
  return true;
}

Bytes repeat(std::initializer_list<std::pair<int, uint8_t>> runs) {
  Bytes out;
  for (const auto& [n, v] : runs) out.insert(out.end(), n, v);
  return out;
}

// ---- The PCX header.

TEST(PcxRuns, HeaderOfTheScreensRealWidth) {
  for (uint16_t bytes_per_line : std::initializer_list<uint16_t>{80, 100, 120, 128}) {
    uint8_t h[128];
    gifview::pcx_header(h, bytes_per_line, 350);
    const auto word = [&](int at) { return h[at] | h[at + 1] << 8; };
    EXPECT_EQ(h[0], 0x0A);
    EXPECT_EQ(h[1], 5);
    EXPECT_EQ(h[2], 1);
    EXPECT_EQ(h[3], 1);
    EXPECT_EQ(word(8), bytes_per_line * 8 - 1);
    EXPECT_EQ(word(10), 349);
    EXPECT_EQ(word(12), bytes_per_line * 8);
    EXPECT_EQ(word(14), 350);
    EXPECT_EQ(h[65], 4);
    EXPECT_EQ(word(66), bytes_per_line);
    EXPECT_EQ(Bytes(h + 68, h + 128), Bytes(60, 0));
  }
}

// ---- The PC Paint / Pictor blocks.

TEST(PictorBlocks, EscapeByteAndRuns) {
  struct Case {
    Bytes data, packed;
  };
  Bytes all_values;
  for (int v = 0; v < 256; ++v) all_values.push_back(static_cast<uint8_t>(v));
  const Case cases[] = {
      // 8000 equal bytes: escape (the rarest value, the lowest of equals), 00h, the word, the value.
      {repeat({{8000, 9}}), {10, 0, 0x40, 0x1F, 0, 0, 0, 0x40, 0x1F, 9}},
      {repeat({{8000, 0}}), {10, 0, 0x40, 0x1F, 1, 1, 0, 0x40, 0x1F, 0}},
      // A run of 3 is packed, a run of 2 written as it is; the escape is the lowest absent value.
      {{1, 1, 0, 1, 1, 1, 2}, {12, 0, 7, 0, 3, 1, 1, 0, 3, 3, 1, 2}},
      {{3, 3, 3, 4, 4, 0}, {5 + 6, 0, 6, 0, 1, 1, 3, 3, 4, 4, 0}},
  };
  for (const Case& c : cases) {
    Bytes out(8100);
    const uint16_t n =
        gifview::pack_pictor_block(c.data.data(), static_cast<uint16_t>(c.data.size()), out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.packed);
  }
  // A lone escape byte is written as escape, 01h, value.
  Bytes once_rare = all_values;
  for (int v = 0; v < 256; ++v) {
    if (v != 5) once_rare.push_back(static_cast<uint8_t>(v));
  }
  Bytes out(8100);
  ASSERT_EQ(gifview::pack_pictor_block(once_rare.data(), static_cast<uint16_t>(once_rare.size()), out.data()),
            5 + 510 + 3);
  EXPECT_EQ(out[4], 5);
  EXPECT_EQ(Bytes(out.begin() + 10, out.begin() + 13), (Bytes{5, 1, 5}));
  // Every value equally often: the escape byte is 00h, and each 00h costs three bytes.
  const uint16_t n = gifview::pack_pictor_block(all_values.data(), 256, out.data());
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(n, 5 + 255 + 3);
  EXPECT_EQ(Bytes(out.begin() + 5, out.begin() + 8), (Bytes{0, 1, 0}));
}

// ---- The Dr. Halo picture records and cut rows.

Bytes halo_plane(const Bytes& plane, uint8_t after) {
  Bytes buffer(8192), out;
  gifview::HaloPlanePacker p;
  p.buffer = buffer.data();
  p.size = static_cast<uint32_t>(buffer.size());
  p.sink = {to_bytes, &out};
  EXPECT_EQ(gifview::halo_pack_plane(p, plane.data(), static_cast<uint32_t>(plane.size()), after),
            gifview::SaveResult::saved);
  return out;
}

TEST(HaloPicture, UniformPlaneFillsOneRecord) {
  const Bytes out = halo_plane(Bytes(28000, 0x5A), 0);
  Bytes want;
  for (int i = 0; i < 220; ++i) want.insert(want.end(), {0xFF, 0x5A});
  want.insert(want.end(), {0xBC, 0x5A});
  want.insert(want.end(), 70, 0x80);
  EXPECT_EQ(out, want);
}

TEST(HaloPicture, LiteralRunsCutIntoRecords) {
  Bytes plane(3000);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i % 2 ? 0xAA : 0x55);
  const Bytes out = halo_plane(plane, 0x55);
  ASSERT_EQ(out.size() % 512, 0u);
  // Walk the runs record by record: literal runs of at most 127 bytes, 80h fills each record's end.
  Bytes decoded;
  for (std::size_t record = 0; record < out.size(); record += 512) {
    std::size_t p = record;
    while (p < record + 512 && out[p] != 0x80) {
      const uint8_t n = out[p++];
      ASSERT_LE(n, 0x7F);
      decoded.insert(decoded.end(), out.begin() + p, out.begin() + p + n);
      p += n;
    }
    // A record ends once 5 bytes or fewer are left; the plane's last one wherever the plane ends.
    EXPECT_GE(record + 512 - p, 1u);
    if (record + 512 < out.size()) {
      EXPECT_LE(record + 512 - p, 6u);
    }
    while (p < record + 512) EXPECT_EQ(out[p++], 0x80);
  }
  EXPECT_EQ(decoded, plane);
  EXPECT_EQ(out[0], 0x7F);
  // The last byte equals the byte after the plane: a repeat run of one.
  const Bytes tail = halo_plane({1, 2, 3}, 3);
  EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 5), (Bytes{2, 1, 2, 0x81, 3}));
}

TEST(HaloCut, RowsOfRuns) {
  struct Case {
    Bytes row, packed;
  };
  const Case cases[] = {
      {Bytes(640, 4), {13, 0, 0xFF, 4, 0xFF, 4, 0xFF, 4, 0xFF, 4, 0xFF, 4, 0x85, 4, 0}},
      {{1, 2, 2, 3}, {7, 0, 1, 1, 0x82, 2, 1, 3, 0}},
      {{7}, {3, 0, 1, 7, 0}},
  };
  for (const Case& c : cases) {
    Bytes out(gifview::halo_cut_row_room(static_cast<uint32_t>(c.row.size())));
    const uint32_t n =
        gifview::halo_pack_cut_row(c.row.data(), static_cast<uint32_t>(c.row.size()), out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.packed);
  }
  // The worst row for its length: literal runs of one between repeat runs of two.
  Bytes worst;
  for (int i = 0; i < 213; ++i)
    worst.insert(worst.end(), {uint8_t(i % 2), uint8_t(2 + i % 2), uint8_t(2 + i % 2)});
  Bytes room(gifview::halo_cut_row_room(static_cast<uint32_t>(worst.size())));
  EXPECT_LE(gifview::halo_pack_cut_row(worst.data(), static_cast<uint32_t>(worst.size()), room.data()),
            room.size());
  // 200 pixels that all differ from their neighbours: literal runs of 127 and 73.
  Bytes row(200);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i % 2);
  Bytes out(gifview::halo_cut_row_room(200));
  ASSERT_EQ(gifview::halo_pack_cut_row(row.data(), 200, out.data()), 2u + 1 + 127 + 1 + 73 + 1);
  EXPECT_EQ(out[2], 127);
  EXPECT_EQ(out[2 + 128], 73);
}

TEST(HaloPalette, HeaderAndColourWords) {
  pic = gifview::PictureState{};
  const uint8_t registers[5] = {0x00, 0x01, 0x02, 0x3F, 0x14};
  std::copy(registers, registers + 5, pic.ega_palette);
  uint8_t h[136];
  gifview::halo_palette_header(h);
  const auto word = [&](int at) { return h[at] | h[at + 1] << 8; };
  EXPECT_EQ(Bytes(h, h + 8), (Bytes{'A', 'H', 0xE2, 0, 0, 0, 0x0A, 0}));
  EXPECT_EQ(word(8), 0x15);
  EXPECT_EQ(word(10), 0xFFC8);
  EXPECT_EQ(word(12), 15);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 20)), "Dr. Halo");
  const int colours[5][3] = {{0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {255, 255, 255}, {170, 85, 0}};
  for (int i = 0; i < 5; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(word(40 + 6 * i + 2 * c), colours[i][c]) << i;
  }
}

TEST(BaseName, PathWithoutDriveFoldersAndExtension) {
  struct Case {
    const char *path, *base;
  };
  const Case cases[] = {
      {"C:\\PICS\\SUNSET.GIF", "SUNSET"},
      {"SUNSET", "SUNSET"},
      {"A:X.Y.Z", "X"},
      {"..\\A\\B\\LONG.GIF", "LONG"},
      // A long name on the command line stays inside the buffer, with room for the extension.
      {"C:\\A_VERY_LONG_NAME_OF_FORTY_CHARACTERS_AT_LEAST.GIF", "A_VERY_LONG_NAME_OF"},
  };
  for (const Case& c : cases) {
    char base[gifview::kBaseNameSize + 8];
    std::fill(std::begin(base), std::end(base), '#');
    gifview::take_base_name(c.path, base, gifview::kBaseNameSize);
    EXPECT_STREQ(base, c.base);
    EXPECT_EQ(base[gifview::kBaseNameSize], '#');
    gifview::append_bounded(base, gifview::kBaseNameSize, ".PCX");
    EXPECT_LT(std::strlen(base), gifview::kBaseNameSize);
  }
}

}  // namespace

namespace {

// Bands with a little noise, so every packer has long runs and short ones.
constexpr bh_test::Bands kBands{9, 5, 29};

Bytes make_picture(int w, int h, int colours) {
  auto file = bh_test::band_picture(w, h, colours, kBands, 8192);
  EXPECT_TRUE(file.has_value());
  return file.value_or(Bytes{});
}

struct GifRead {
  int width = 0, height = 0, error = 0;
  bool interlaced = false;
  Bytes pixels;  // rows in picture order
};

GifRead giflib_read(const std::string& path) {
  GifRead g;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &g.error);
  if (!gif) return g;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    const SavedImage& im = gif->SavedImages[0];
    g.width = im.ImageDesc.Width;
    g.height = im.ImageDesc.Height;
    g.interlaced = im.ImageDesc.Interlace;
    g.pixels.assign(im.RasterBits, im.RasterBits + g.width * g.height);
  } else {
    g.error = gif->Error;
  }
  DGifCloseFile(gif, nullptr);
  return g;
}

class SaveOnMachine : public gifview_test::ViewerOnMachine {
 protected:
  void start(pc::AdapterKind adapter, unsigned memory_kb = 560, const std::string& fail_disk = "") {
    ViewerOnMachine::start(adapter, memory_kb, fail_disk);
  }

  // Shows a picture of the given size in the mode row (locked), as the viewer does.
  void show(int w, int h, int colours, int row) {
    const Bytes file = make_picture(w, h, colours);
    std::ofstream(folder / "P.IMG", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), file.size());
    pic.locked_mode = {1, static_cast<uint16_t>(row)};
    ASSERT_GT(gifview::view_picture("P.IMG", 0), 0);
    ASSERT_EQ(pic.mode_index, row);
  }

  static void type(const std::string& keys) {
    for (char c : keys) ASSERT_TRUE(pc::keyboard_push(*pc::key_word_for_char(static_cast<uint8_t>(c))));
  }
  static bool keys_waiting() {
    pc::Registers r;
    r.ax = 0x0100;
    pc::int86(0x16, r);
    return !r.zero();
  }

  // The text the BIOS finds on the graphics screen at a row.
  static std::string screen_row(int row, int columns) {
    std::string s;
    for (int col = 0; col < columns; ++col) {
      gifview::set_cursor(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
      pc::Registers r;
      r.ax = 0x0800;
      pc::int86(0x10, r);
      s += r.al() ? static_cast<char>(r.al()) : ' ';
    }
    return s;
  }

  static pc::Picture screen() {
    pc::Picture p;
    pc::render_display(pc::machine(), p, true);
    return p;
  }
  // Pixels that differ between two screens from line `from` down.
  static int changed_below(const pc::Picture& a, const pc::Picture& b, int from) {
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(from) * a.width; i < a.pixels.size(); ++i)
      n += a.pixels[i] != b.pixels[i];
    return n;
  }

  bool exists(const std::string& name) const { return fs::exists(folder / name); }
  Bytes file(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  int save(int key, int full_size = 0) {
    char base[gifview::kBaseNameSize];
    gifview::take_base_name("C:\\PICS\\P.IMG", base, sizeof base);
    return gifview::run_save_key(key, base, full_size);
  }

  // The picture's pixels, w x h from the top left, as colour indices.
  static Bytes expected(int w, int h, int colours) {
    Bytes out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) out.push_back(kBands(x, y, colours));
    }
    return out;
  }
};

TEST_F(SaveOnMachine, FullDiskDeletesThePartialFileAndTakesAKey) {
  start(pc::AdapterKind::ega, 560, "full:20000");
  show(640, 350, 16, gifview::kEga350);
  const pc::Picture before = screen();
  for (const int key : {'Z', 'G', 'C', 'R'}) {
    SCOPED_TRACE(static_cast<char>(key));
    type("x");
    EXPECT_EQ(save(key), 0);
    EXPECT_EQ(screen_row(4, 30), "File error, disk probably full");
    EXPECT_EQ(screen_row(5, 23), "Press Enter to continue");
    EXPECT_FALSE(keys_waiting());  // the key after the message is taken
    EXPECT_EQ(changed_below(before, screen(), 6 * 14), 0);
  }
  EXPECT_FALSE(exists("P.PCX"));
  EXPECT_FALSE(exists("P.GIF"));
  EXPECT_FALSE(exists("P.CUT"));
  EXPECT_FALSE(exists("P.SCR"));
  EXPECT_FALSE(exists("P.PAL"));  // the cut's palette goes first, and the disk is full by then
}

TEST_F(SaveOnMachine, ExistingFileAnswers) {
  start(pc::AdapterKind::ega);
  show(640, 350, 16, gifview::kEga350);
  std::ofstream(folder / "P.PCX") << "old";
  // N: the old file is overwritten without another question. Each save starts from the picture as
  // shown, since the texts of a save stay on it.
  type("qn");
  EXPECT_EQ(save('Z'), 0);
  EXPECT_GT(file("P.PCX").size(), 128u);
  EXPECT_EQ(screen_row(4, 19), "File saved as P.PCX");
  EXPECT_FALSE(keys_waiting());
  // Y and a name without a dot gets the extension; with a dot it stays as typed.
  show(640, 350, 16, gifview::kEga350);  // without the last save's texts
  type("yNEW\r");
  EXPECT_EQ(save('Z'), 0);
  EXPECT_EQ(file("NEW.PCX"), file("P.PCX"));
  EXPECT_EQ(screen_row(4, 21), "File saved as NEW.PCX");
  show(640, 350, 16, gifview::kEga350);  // without the last save's texts
  type("yOUT.DAT\r");
  EXPECT_EQ(save('Z'), 0);
  EXPECT_EQ(file("OUT.DAT"), file("P.PCX"));
  EXPECT_EQ(screen_row(4, 21), "File saved as OUT.DAT");
  // A new name that exists too is asked about again; N then overwrites it.
  std::ofstream(folder / "TWO.PCX") << "old";
  show(640, 350, 16, gifview::kEga350);  // without the last save's texts
  type("yTWO\rn");
  EXPECT_EQ(save('Z'), 0);
  EXPECT_EQ(file("TWO.PCX"), file("P.PCX"));
  // Characters past the twelfth are dropped.
  show(640, 350, 16, gifview::kEga350);  // without the last save's texts
  type("yABCDEFGHIJKLM\r");
  EXPECT_EQ(save('Z'), 0);
  EXPECT_EQ(screen_row(4, 30), "File saved as ABCDEFGHIJKL.PCX");
  EXPECT_FALSE(keys_waiting());
}

TEST_F(SaveOnMachine, TooLittleMemoryForTheWholePicture) {
  start(pc::AdapterKind::ega, 200);
  show(640, 350, 16, gifview::kEga350);
  const pc::Picture before = screen();
  type("x");
  EXPECT_EQ(save('P'), 0);
  EXPECT_FALSE(exists("P.PIC"));
  EXPECT_EQ(screen_row(4, 17), "Not enough memory");
  EXPECT_EQ(screen_row(5, 23), "Press Enter to continue");
  EXPECT_EQ(changed_below(before, screen(), 0) > 0, true);
  EXPECT_EQ(changed_below(before, screen(), 6 * 14), 0);
  EXPECT_FALSE(keys_waiting());
  // Nothing drawn above the message: the first four rows are the picture's.
  pc::Picture now = screen();
  int top_changed = 0;
  for (std::size_t i = 0; i < std::size_t(4 * 14) * now.width; ++i)
    top_changed += now.pixels[i] != before.pixels[i];
  EXPECT_EQ(top_changed, 0);
  // The GIF writer works in chunks instead.
  EXPECT_EQ(save('G'), 0);
  const GifRead g = giflib_read((folder / "P.GIF").string());
  ASSERT_EQ(g.error, 0);
  EXPECT_EQ(g.pixels.size(), 640u * 350);
}

TEST_F(SaveOnMachine, LargePlanarScreensSavedWholeInChunks) {
  struct Case {
    int row, w, h;
    bool block_holds_all;  // in the 480 KiB left to the viewer's blocks
  };
  for (const Case c : {Case{gifview::kEga768, 1024, 768, false}, Case{gifview::kEga720, 960, 720, false},
                       Case{gifview::kEga600, 800, 600, true}}) {
    SCOPED_TRACE(c.w);
    start(pc::AdapterKind::svga);
    const Bytes want = expected(c.w, c.h, 16);
    const auto check_gif = [&](bool interlaced) {
      const GifRead g = giflib_read((folder / "P.GIF").string());
      ASSERT_EQ(g.error, 0);
      EXPECT_EQ(g.width, c.w);
      EXPECT_EQ(g.interlaced, interlaced);
      ASSERT_EQ(g.pixels.size(), want.size());
      const auto diff = std::mismatch(g.pixels.begin(), g.pixels.end(), want.begin());
      EXPECT_TRUE(diff.first == g.pixels.end()) << "first difference at " << (diff.first - g.pixels.begin())
                                                << " " << int(*diff.first) << " " << int(*diff.second);
    };
    show(c.w, c.h, 16, c.row);
    EXPECT_EQ(save('G'), 0);
    check_gif(false);
    EXPECT_EQ(screen_row(3, 18), "Lines GIF'ed = " + std::to_string(c.h));
    // Interlaced needs the whole picture in the block: else N leaves no file and Y writes it plain.
    fs::remove(folder / "P.GIF");
    show(c.w, c.h, 16, c.row);  // the texts of a save stay on the picture until it is shown again
    if (!c.block_holds_all) {
      type("n");
      EXPECT_EQ(save('I'), 0);
      EXPECT_FALSE(exists("P.GIF"));
      EXPECT_EQ(screen_row(1, 23), "Press Enter to continue");
      show(c.w, c.h, 16, c.row);
      type("y");
    }
    EXPECT_EQ(save('I'), 0);
    check_gif(c.block_holds_all);
    // PCX: the screen's real width, every line with full size.
    show(c.w, c.h, 16, c.row);
    EXPECT_EQ(save('Z', 1), 0);
    const Bytes pcx = file("P.PCX");
    ASSERT_GT(pcx.size(), 128u);
    EXPECT_EQ(pcx[8] | pcx[9] << 8, c.w - 1);
    EXPECT_EQ(pcx[10] | pcx[11] << 8, c.h - 1);
    EXPECT_EQ(pcx[66] | pcx[67] << 8, c.w / 8);
    TearDown();
  }
  start(pc::AdapterKind::svga);  // for the fixture's TearDown
}

TEST_F(SaveOnMachine, InterlacedWhenTheWholePictureFits) {
  start(pc::AdapterKind::svga);
  show(640, 480, 256, gifview::kVga480);
  EXPECT_EQ(save('I'), 0);
  const GifRead g = giflib_read((folder / "P.GIF").string());
  ASSERT_EQ(g.error, 0);
  EXPECT_TRUE(g.interlaced);
  EXPECT_TRUE(g.pixels == expected(640, 480, 256));
}

TEST_F(SaveOnMachine, BellOnlyInTheByteModes) {
  start(pc::AdapterKind::svga);
  show(320, 200, 256, gifview::kVga200);
  for (const int key : {'Z', 'R', 'H', 'C'}) {
    const uint32_t beeps = pc::machine().flags.beep_count.load();
    EXPECT_EQ(save(key), 0);
    EXPECT_EQ(pc::machine().flags.beep_count.load(), beeps + 1) << static_cast<char>(key);
  }
  EXPECT_TRUE(fs::is_empty(folder) ||
              (fs::directory_iterator(folder)->path().filename() == "P.IMG" &&
               std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1));
}

// The planes of a 16-colour picture of colour indices, `bytes` a plane line, `lines` tall.
std::array<Bytes, 4> planes_of(const Bytes& indices, int w, int h, int bytes, int lines) {
  std::array<Bytes, 4> planes;
  for (int p = 0; p < 4; ++p) {
    planes[p].assign(static_cast<std::size_t>(bytes) * lines, 0);
    for (int y = 0; y < std::min(h, lines); ++y) {
      for (int x = 0; x < std::min(w, bytes * 8); ++x) {
        if ((indices[y * w + x] >> p) & 1)
          planes[p][y * bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return planes;
}

// A PC Paint / Pictor file read as its format says: the header, the palette, the unpacked blocks.
struct PictorFile {
  int width = 0, height = 0, layout = 0, mode = 0, palette_type = 0;
  Bytes palette, data;
  std::vector<int> block_sizes;  // unpacked
  bool ok = false;
};

PictorFile read_pictor(const Bytes& f) {
  PictorFile r;
  const auto word = [&](std::size_t at) { return f[at] | f[at + 1] << 8; };
  if (f.size() < 19 || word(0) != 0x1234) return r;
  r.width = word(2);
  r.height = word(4);
  r.layout = f[10];
  r.mode = f[12];
  r.palette_type = word(13);
  const int length = word(15);
  r.palette.assign(f.begin() + 17, f.begin() + 17 + length);
  const int blocks = word(17 + length);
  std::size_t at = 19 + length;
  for (int b = 0; b < blocks; ++b) {
    const std::size_t end = at + word(at);
    const int unpacked = word(at + 2);
    const uint8_t escape = f[at + 4];
    const std::size_t before = r.data.size();
    for (std::size_t p = at + 5; p < end;) {
      if (f[p] != escape) {
        r.data.push_back(f[p++]);
        continue;
      }
      int n = f[p + 1];
      p += 2;
      if (n == 0) {
        n = word(p);
        p += 2;
      }
      r.data.insert(r.data.end(), n, f[p++]);
    }
    if (static_cast<int>(r.data.size() - before) != unpacked) return r;
    r.block_sizes.push_back(unpacked);
    at = end;
  }
  r.ok = at == f.size();
  return r;
}

TEST_F(SaveOnMachine, PictorAndPcPaintRowsOfEveryWidth) {
  start(pc::AdapterKind::ega);
  for (const int w : {640, 637, 331}) {
    SCOPED_TRACE(w);
    const int h = 350;
    const Bytes want = expected(w, h, 16);
    show(w, h, 16, gifview::kEga350);
    type(w == 640 ? "y" : "ny");  // N: overwrite the last one; Y: Pictor
    EXPECT_EQ(save('P'), 0);
    PictorFile f = read_pictor(file("P.PIC"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.width, w);
    EXPECT_EQ(f.layout, 0x31);
    EXPECT_EQ(f.mode, 'G');
    EXPECT_EQ(f.palette, Bytes(pic.ega_palette, pic.ega_palette + 16));
    // Planes 0 to 3, rows from the bottom, rows of the rounded-up byte count; no block spans two planes.
    const int row_bytes = (w + 7) / 8;
    const auto planes = planes_of(want, w, h, row_bytes, h);
    Bytes bottom_up;
    for (const Bytes& plane : planes) {
      for (int y = h - 1; y >= 0; --y)
        bottom_up.insert(bottom_up.end(), plane.begin() + y * row_bytes, plane.begin() + (y + 1) * row_bytes);
    }
    EXPECT_TRUE(f.data == bottom_up);
    if (w == 640) {
      EXPECT_EQ(f.block_sizes, (std::vector<int>{8000, 8000, 8000, 4000, 8000, 8000, 8000, 4000, 8000, 8000,
                                                 8000, 4000, 8000, 8000, 8000, 4000}));
    }

    show(w, h, 16, gifview::kEga350);
    type("nn");
    EXPECT_EQ(save('P'), 0);
    f = read_pictor(file("P.PIC"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.layout, 0x04);
    Bytes pairs;
    for (int y = h - 1; y >= 0; --y) {
      for (int x = 0; x < w; x += 2)
        pairs.push_back(static_cast<uint8_t>(want[y * w + x] << 4 | (x + 1 < w ? want[y * w + x + 1] : 0)));
    }
    EXPECT_TRUE(f.data == pairs);
  }
}

TEST_F(SaveOnMachine, PictorOfAByteModeAndTheModeLetters) {
  start(pc::AdapterKind::svga);
  show(640, 400, 256, gifview::kVga400);
  EXPECT_EQ(save('P'), 0);
  PictorFile f = read_pictor(file("P.PIC"));
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.layout, 0x08);
  EXPECT_EQ(f.mode, 'L');
  EXPECT_EQ(f.palette_type, 4);
  ASSERT_EQ(f.palette.size(), 768u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(f.palette[3 * i + 1], bh_test::test_colour(256, i, 1) >> 2);
  const Bytes want = expected(640, 400, 256);
  Bytes bottom_up;
  for (int y = 399; y >= 0; --y)
    bottom_up.insert(bottom_up.end(), want.begin() + y * 640, want.begin() + (y + 1) * 640);
  EXPECT_TRUE(f.data == bottom_up);
  // A 16-colour picture taller than 350 lines on a screen with the 640x480 mode: "M".
  show(640, 480, 16, gifview::kEga480);
  type("nn");
  EXPECT_EQ(save('P'), 0);
  EXPECT_EQ(read_pictor(file("P.PIC")).mode, 'M');
}

TEST_F(SaveOnMachine, EgaPaintAndDrHaloPlanesAsVideoMemoryHoldsThem) {
  struct Case {
    pc::AdapterKind adapter;
    int row, w, h;
  };
  // On the 800-pixel screen both formats hold the left 640 pixels of each line.
  for (const Case c : {Case{pc::AdapterKind::ega, gifview::kEga350, 640, 300},
                       Case{pc::AdapterKind::svga, gifview::kEga600, 800, 600}}) {
    SCOPED_TRACE(c.w);
    start(c.adapter);
    const Bytes want = expected(c.w, c.h, 16);
    const auto planes =
        planes_of(want, c.w, c.h, 80, 480);  // lines below the picture are 0 after the mode set
    for (const int full : {0, 1}) {
      show(c.w, c.h, 16, c.row);
      EXPECT_EQ(save('R', full), 0);
      const Bytes scr = file(full ? "P.SCP" : "P.SCR");
      const std::size_t n = full ? 38400 : 28000;
      ASSERT_EQ(scr.size(), 16 + 4 * n);
      EXPECT_EQ(Bytes(scr.begin(), scr.begin() + 16), Bytes(pic.ega_palette, pic.ega_palette + 16));
      const int order[4] = {0, 2, 1, 3};
      for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Bytes(scr.begin() + 16 + i * n, scr.begin() + 16 + (i + 1) * n) ==
                    Bytes(planes[order[i]].begin(), planes[order[i]].begin() + n))
            << full << " " << i;
      }
    }
    // The Dr. Halo picture with full size: 480 lines only for a picture taller than 350.
    show(c.w, c.h, 16, c.row);
    EXPECT_EQ(save('H', 1), 0);
    const Bytes halo = file("P.PIC");
    const bool tall = c.h > 350;
    const std::size_t plane_bytes = tall ? 38400 : 28000;
    ASSERT_GT(halo.size(), 12u);
    EXPECT_EQ(Bytes(halo.begin(), halo.begin() + 12),
              (Bytes{'A', 'H', 0xE2, 0, 0, 0, 2, uint8_t(tall ? 0x2E : 0x15), 0, 0, 0x80, 2}));
    ASSERT_EQ((halo.size() - 12) % 512, 0u);
    // Runs back to planes: 80h + n repeats, n literal bytes, 80h fills the rest of a record.
    std::array<Bytes, 4> decoded;
    int plane = 0;
    for (std::size_t record = 12; record < halo.size(); record += 512) {
      for (std::size_t p = record; p < record + 512 && halo[p] != 0x80;) {
        const uint8_t n = halo[p++];
        if (n > 0x80) {
          decoded[plane].insert(decoded[plane].end(), n - 0x80, halo[p++]);
        } else {
          decoded[plane].insert(decoded[plane].end(), halo.begin() + p, halo.begin() + p + n);
          p += n;
        }
      }
      if (decoded[plane].size() >= plane_bytes && plane < 3) ++plane;
    }
    for (int p = 0; p < 4; ++p) {
      EXPECT_TRUE(decoded[p] == Bytes(planes[p].begin(), planes[p].begin() + plane_bytes)) << p;
    }
    EXPECT_EQ(file("P.PAL").size(), 512u);
    TearDown();
  }
  start(pc::AdapterKind::ega);  // for the fixture's TearDown
}

TEST_F(SaveOnMachine, ColourDepthOfTheGif) {
  struct Case {
    pc::AdapterKind adapter;
    int colours, row;
    uint8_t flags;  // of the screen descriptor
    int table, min_code_size;
  };
  const Case cases[] = {
      {pc::AdapterKind::ega, 2, gifview::kEga350, 0x90, 2, 2},
      {pc::AdapterKind::ega, 8, gifview::kEga350, 0x92, 8, 3},
      {pc::AdapterKind::ega, 256, gifview::kEga350, 0x93, 16, 4},  // reduced to the 16 registers
      {pc::AdapterKind::svga, 256, gifview::kVga480, 0x97, 256, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colours);
    start(c.adapter);
    show(640, 350, c.colours, c.row);
    EXPECT_EQ(save('G'), 0);
    const Bytes f = file("P.GIF");
    ASSERT_GT(f.size(), 13u + 3 * c.table + 11);
    EXPECT_EQ(f[10], c.flags);
    EXPECT_EQ(f[13 + 3 * c.table], 0x2C);
    EXPECT_EQ(f[13 + 3 * c.table + 10], c.min_code_size);
    EXPECT_EQ(giflib_read((folder / "P.GIF").string()).error, 0);
    TearDown();
  }
  start(pc::AdapterKind::ega);  // for the fixture's TearDown
}

TEST_F(SaveOnMachine, PcxPackingMessageOnlyAfterTwentyLines) {
  start(pc::AdapterKind::ega);
  for (const int h : {20, 21}) {
    show(640, h, 16, gifview::kEga350);
    EXPECT_EQ(save('Z', 1), 0);
    EXPECT_EQ(screen_row(0, 31) == "Packing data into ZSoft format.", h > 20) << h;
    const Bytes pcx = file("P.PCX");
    ASSERT_GT(pcx.size(), 16u);
    EXPECT_EQ(pcx[14] | pcx[15] << 8, h);
    fs::remove(folder / "P.PCX");
  }
}

// A logical screen of w x h holding one pixel of colour 1 in its top left corner.
Bytes one_pixel_on_a_screen(int w, int h) {
  Bytes gif = {'G', 'I', 'F', '8', '7', 'a'};
  for (const int v : {w, h}) {
    gif.push_back(static_cast<uint8_t>(v));
    gif.push_back(static_cast<uint8_t>(v >> 8));
  }
  // Two colours; the image 1 x 1 at 0, 0; the codes clear, 1, end in three bits each.
  const Bytes rest = {0x80, 0, 0, 0, 0, 0, 255, 255, 255,  0x2C, 0, 0,   0,
                      0,    1, 0, 1, 0, 0, 2,   2,   0x4C, 0x01, 0, 0x3B};
  gif.insert(gif.end(), rest.begin(), rest.end());
  return gif;
}

TEST_F(SaveOnMachine, EverySaveEndsOnTheTallestAndWidestScreens) {
  struct Screen {
    int w, h;
  };
  struct Mode {
    pc::AdapterKind adapter;
    int row;
  };
  for (const Mode mode :
       {Mode{pc::AdapterKind::svga, gifview::kVga200}, Mode{pc::AdapterKind::ega, gifview::kEga350}}) {
    for (const Screen s :
         {Screen{2, 32768}, Screen{2, 32769}, Screen{2, 65535}, Screen{65535, 2}, Screen{1, 65535}}) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " in row " + std::to_string(mode.row));
      start(mode.adapter);
      write("P.IMG", one_pixel_on_a_screen(s.w, s.h));
      for (const int key : {'G', 'I', 'Z', 'P', 'R', 'H', 'C'}) {
        SCOPED_TRACE(static_cast<char>(key));
        for (const auto& entry : fs::directory_iterator(folder)) {
          if (entry.path().filename() != "P.IMG") fs::remove(entry.path());
        }
        pic.locked_mode = {1, static_cast<uint16_t>(mode.row)};
        ASSERT_GT(gifview::view_picture("P.IMG", 0), 0);
        type("yy");  // a writer's question, the key after a message
        EXPECT_EQ(save(key), 0);
        while (keys_waiting()) (void)gifview::read_key();
        if (key != 'G' && key != 'I') continue;
        // The GIF holds the whole screen: as wide as the mode shows, as tall as the picture (lines
        // beyond video memory as the adapter wraps them), the pixel where it was shown.
        const int width = std::min<int>(s.w, gifview::kStartModeTable[mode.row].width);
        const GifRead g = giflib_read((folder / "P.GIF").string());
        ASSERT_EQ(g.error, 0) << screen_row(4, 40);
        EXPECT_EQ(g.width, width);
        EXPECT_EQ(g.height, s.h);
        ASSERT_EQ(g.pixels.size(), std::size_t(width) * s.h);
        EXPECT_EQ(g.pixels[0], 1);
      }
      TearDown();
    }
  }
  start(pc::AdapterKind::svga);  // for the fixture's TearDown
}

}  // namespace
