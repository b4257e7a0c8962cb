// SPDX-License-Identifier: MIT
// PCX pictures: from Pillow and ImageMagick as independent encoders, and crafted files for the
// header checks, the palettes, the runs and the packed pixels of 2 and 4 bits.
#include "platform/dos/dos_api.h"
#include "programs/animplay/stills/pcx_reader.h"
#include "programs/animplay/stills/read_buffer.h"
#include "programs/animplay/stills/tests/stills_fixture.h"
#include "programs/animplay/tests/player_record.h"

namespace {

using namespace stills_test;
using namespace animplay;
using namespace animplay_test;

class Pcx : public StillsMachine {};

// Plain bytes of a row as PCX runs: every byte of 0xC0 or more, and every repeat, as a run.
Bytes pcx_runs(const Bytes& row) {
  Bytes out;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t n = 1;
    while (i + n < row.size() && n < 63 && row[i + n] == row[i]) ++n;
    if (n > 1 || row[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
    out.push_back(row[i]);
    i += n;
  }
  return out;
}

Bytes tail_palette(const std::vector<Rgb>& colours) {
  Bytes out = {12};
  for (int i = 0; i < 256; ++i) {
    const Rgb c = i < static_cast<int>(colours.size()) ? colours[i] : Rgb{};
    out.insert(out.end(), {c.r, c.g, c.b});
  }
  return out;
}

TEST_F(Pcx, PillowAndImageMagickPicturesShowWithTheirColours) {
  const Indexed p = pattern_picture(320, 200, 256);
  write_ppm(dir, "in.ppm", p);
  const std::string pillow =
      pillow_python() +
      " -c \"from PIL import Image; Image.open('in.ppm').quantize(256, method=Image.Quantize.MAXCOVERAGE)"
      ".save('pil.pcx')\"";
  ASSERT_EQ(run_tool(dir, pillow), 0);
  ASSERT_EQ(run_tool(dir, "convert in.ppm -type palette pcx:im.pcx"), 0);
  for (const char* name : {"pil.pcx", "im.pcx"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(read_pcx_file(name), pcx_ok);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 200);
    EXPECT_EQ(info.planes, 8);
    EXPECT_EQ(info.fill_colour, 15);
    // The file's own colours, as they are: no levels changed.
    int differ = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) differ += !(colour(pixel(x, y)) == p.colours[p.at(x, y)]);
    }
    EXPECT_EQ(differ, 0);
  }
  // A picture of true colours has three planes of 8 bits, which the player cannot show.
  ASSERT_EQ(run_tool(dir, "convert in.ppm -type truecolor pcx:true.pcx"), 0);
  EXPECT_EQ(read_pcx_file("true.pcx"), pcx_bad_header);
}

TEST_F(Pcx, PillowMonochromeShowsInBlackAndWhite) {
  Indexed p = pattern_picture(100, 50, 2);
  p.colours = {{0, 0, 0}, {255, 255, 255}};
  write_ppm(dir, "in.ppm", p);
  ASSERT_EQ(
      run_tool(dir, pillow_python() +
                        " -c \"from PIL import Image; Image.open('in.ppm').convert('1').save('mono.pcx')\""),
      0);
  ASSERT_EQ(read_pcx_file("mono.pcx"), pcx_ok);
  EXPECT_EQ(info.planes, 1);
  EXPECT_EQ(colour(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(colour(1), (Rgb{255, 255, 255}));
  EXPECT_EQ(colour(2), (Rgb{0x77, 0x77, 0x77})) << "the other entries keep their values";
  EXPECT_EQ(colour_differences(p, 100, 50), 0);
  EXPECT_EQ(pixel(100, 0), 0xEE) << "the row's padding is not drawn";
  EXPECT_EQ(pixel(0, 50), 0xEE);
}

TEST_F(Pcx, SixteenColoursInFourPlanesShowTheirTopLeft) {
  const Indexed p = pattern_picture(640, 480, 16);
  Bytes file = pcx_header(5, 1, 4, 640, 480, 80, p.colours);
  for (int y = 0; y < 480; ++y) {
    for (int j = 0; j < 4; ++j) {
      Bytes plane(80, 0);
      for (int x = 0; x < 640; ++x) {
        if ((p.at(x, y) >> j) & 1) plane[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      const Bytes runs = pcx_runs(plane);
      file.insert(file.end(), runs.begin(), runs.end());
    }
  }
  put("pic16.pcx", file);
  ASSERT_EQ(read_pcx_file("pic16.pcx"), pcx_ok);
  EXPECT_EQ(info.planes, 4);
  EXPECT_EQ(colour_differences(p, 320, 200), 0);
  for (int i = 16; i < 256; ++i) ASSERT_EQ(colour(i), Rgb{}) << i;
}

TEST_F(Pcx, HeadersThatAreRefused) {
  Bytes v5 = cat({pcx_header(5, 8, 1, 2, 1, 2), Bytes{1, 2}});
  Bytes v5_marker = cat({v5, tail_palette({})});
  v5_marker[v5_marker.size() - 769] = 11;
  const struct {
    const char* what;
    Bytes file;
    int result;
  } cases[] = {
      {"version 3 with 8 bits", cat({pcx_header(3, 8, 1, 2, 1, 2), Bytes{1, 2}, tail_palette({})}),
       pcx_no_palette},
      {"version 5 without its palette", v5, pcx_no_palette},
      {"a palette without its marker", v5_marker, pcx_no_palette},
      {"8 bits in 3 planes", cat({pcx_header(5, 8, 3, 2, 1, 2), tail_palette({})}), pcx_bad_header},
      {"2 bits in 2 planes", pcx_header(5, 2, 2, 2, 1, 2), pcx_bad_header},
      {"3 bits a pixel", pcx_header(5, 3, 1, 2, 1, 2), pcx_bad_header},
      {"version 4", pcx_header(4, 1, 1, 2, 1, 2), pcx_bad_header},
      {"not run-length coded",
       [] {
         Bytes h = pcx_header(5, 1, 1, 8, 1, 2);
         h[2] = 0;
         return h;
       }(),
       pcx_bad_header},
      {"another maker",
       [] {
         Bytes h = pcx_header(5, 1, 1, 8, 1, 2);
         h[0] = 9;
         return h;
       }(),
       pcx_bad_header},
      {"a header of 67 bytes",
       [] {
         Bytes h = pcx_header(5, 1, 1, 8, 1, 2);
         h.resize(67);
         return h;
       }(),
       pcx_bad_header},
      {"version 2, monochrome", cat({pcx_header(2, 1, 1, 8, 1, 2), Bytes{0xAA, 0}}), pcx_ok},
  };
  for (const auto& c : cases) {
    put("case.pcx", c.file);
    EXPECT_EQ(read_pcx_file("case.pcx"), c.result) << c.what;
  }
  hook = [](PictureInfo&, uint16_t, uint16_t) { return 1; };
  EXPECT_EQ(read_pcx_file("case.pcx"), pcx_bad_header) << "the size hook refused";
}

TEST_F(Pcx, RunsOfEachLength) {
  // Rows of 6 bytes; a run never reaches into the next row, and data that end give zeros.
  const struct {
    const char* what;
    Bytes data;
    Bytes first_row, second_row;
  } cases[] = {
      {"0xC1 is one byte", {0xC1, 9, 1, 2, 3, 4, 5, 0xC6, 7}, {9, 1, 2, 3, 4, 5}, {7, 7, 7, 7, 7, 7}},
      {"0xC0 is one byte too", {0xC0, 9, 1, 2, 3, 4, 5, 0xC6, 7}, {9, 1, 2, 3, 4, 5}, {7, 7, 7, 7, 7, 7}},
      {"a run longer than its row",
       {0xCA, 3, 0xC1, 0xD0, 4, 5, 6, 7, 8},
       {3, 3, 3, 3, 3, 3},
       {0xD0, 4, 5, 6, 7, 8}},
      {"the data end", {0xC3, 2, 1}, {2, 2, 2, 1, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"the data end inside a run", {1, 2, 0xC5}, {1, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    put("runs.bin", c.data);
    uint16_t handle = 0;
    ASSERT_EQ(pc::dos_open("runs.bin", pc::kOpenRead, handle), pc::kDosOk);
    buffer_start();
    Bytes rows[2];
    PcxRun run;
    for (Bytes& row : rows) {
      start_pcx_row(run);
      for (int i = 0; i < 6; ++i) row.push_back(fetch_pcx_byte(handle, run));
    }
    buffer_end();
    pc::dos_close(handle);
    EXPECT_EQ(rows[0], c.first_row) << c.what;
    EXPECT_EQ(rows[1], c.second_row) << c.what;
  }
  // The same through a whole picture: 3x2 pixels of 8 bits, rows of 4 bytes.
  put("small.pcx",
      cat({pcx_header(5, 8, 1, 3, 2, 4), Bytes{0xC1, 0xC9, 0xC0, 7, 0xC2, 5, 0xC4, 6}, tail_palette({})}));
  ASSERT_EQ(read_pcx_file("small.pcx"), pcx_ok);
  EXPECT_EQ((Bytes{pixel(0, 0), pixel(1, 0), pixel(2, 0), pixel(3, 0)}), (Bytes{0xC9, 7, 5, 0xEE}));
  EXPECT_EQ((Bytes{pixel(0, 1), pixel(1, 1), pixel(2, 1), pixel(3, 1)}), (Bytes{6, 6, 6, 0xEE}));
}

// Packed pixels of 2 and 4 bits in one plane show as they are meant to, leftmost pixel in the
// high bits.
TEST_F(Pcx, PackedPixelsOfTwoAndFourBits) {
  const Indexed p4 = pattern_picture(21, 3, 16);
  Bytes file4 = pcx_header(5, 4, 1, 21, 3, 12, p4.colours);
  for (int y = 0; y < 3; ++y) {
    Bytes row(12, 0);
    for (int x = 0; x < 21; ++x) row[x / 2] |= static_cast<uint8_t>(p4.at(x, y) << (x % 2 ? 0 : 4));
    const Bytes runs = pcx_runs(row);
    file4.insert(file4.end(), runs.begin(), runs.end());
  }
  put("four.pcx", file4);
  ASSERT_EQ(read_pcx_file("four.pcx"), pcx_ok);
  EXPECT_EQ(colour_differences(p4, 21, 3), 0);
  EXPECT_EQ(pixel(21, 0), 0xEE);
  EXPECT_EQ(colour(16), Rgb{}) << "entries past the 16 colours are cleared";

  Indexed p2 = pattern_picture(10, 2, 4);
  p2.colours = {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
  Bytes file2 = pcx_header(5, 2, 1, 10, 2, 4);
  for (int y = 0; y < 2; ++y) {
    Bytes row(4, 0);
    for (int x = 0; x < 10; ++x) row[x / 4] |= static_cast<uint8_t>(p2.at(x, y) << (6 - 2 * (x % 4)));
    const Bytes runs = pcx_runs(row);
    file2.insert(file2.end(), runs.begin(), runs.end());
  }
  put("two.pcx", file2);
  ASSERT_EQ(read_pcx_file("two.pcx"), pcx_ok);
  EXPECT_EQ(colour_differences(p2, 10, 2), 0);
  EXPECT_EQ(pixel(10, 0), 0xEE);
  EXPECT_EQ(colour(4), (Rgb{0x77, 0x77, 0x77})) << "the fixed colours leave the rest alone";
}

}  // namespace
