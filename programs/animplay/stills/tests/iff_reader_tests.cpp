// SPDX-License-Identifier: MIT
// The IFF reader's groups, chunks and status codes on crafted files, and the read buffer against
// the file it reads.
#include <random>

#include "platform/dos/dos_api.h"
#include "programs/animplay/stills/iff_reader.h"
#include "programs/animplay/stills/ilbm.h"
#include "programs/animplay/stills/read_buffer.h"
#include "programs/animplay/stills/tests/stills_fixture.h"
#include "programs/animplay/tests/player_record.h"

namespace {

using namespace stills_test;
using namespace animplay;
using namespace animplay_test;

// A small ILBM that reads without fault: 4x2 pixels of 2 planes.
Bytes small_ilbm(std::initializer_list<Bytes> extra_before_body = {}) {
  Indexed p = pattern_picture(4, 2, 4);
  Bytes inside = cat({text("ILBM"), bmhd(4, 2, 2, 0, 0), cmap(p.colours)});
  for (const Bytes& e : extra_before_body) inside.insert(inside.end(), e.begin(), e.end());
  const Bytes body = planar_body(p, 2, false, false);
  inside.insert(inside.end(), body.begin(), body.end());
  return chunk("FORM", inside);
}

class IffReader : public StillsMachine {};

TEST_F(IffReader, StatusOfEachKindOfFile) {
  Bytes past_end = small_ilbm();
  past_end[7] += 2;  // the FORM claims two bytes more than the file holds
  Bytes odd_form = small_ilbm();
  odd_form.push_back(0);
  odd_form[7] += 1;  // an odd group size
  const Bytes inner = small_ilbm();
  const struct {
    const char* what;
    Bytes file;
    int32_t status;
  } cases[] = {
      {"a file of 7 bytes", text("FORM\0\0\0"), iff_not_iff},
      {"no group at the start", cat({chunk("ILBM", Bytes(12)), Bytes(4)}), iff_not_iff},
      {"a PROP at the top", chunk("PROP", text("ILBMxxxx")), iff_not_iff},
      {"a FORM past the end", past_end, iff_mangled},
      {"a FORM of odd size", odd_form, iff_mangled},
      {"a LIST at the top", chunk("LIST", cat({text("ILBM"), inner})), iff_bad_form},
      {"a CAT at the top", chunk("CAT ", cat({text("ILBM"), inner})), iff_bad_form},
      {"a FORM of another type", chunk("FORM", text("8SVXxxxx")), iff_bad_form},
      {"a FORM too short for its type", cat({text("FORM"), be32(2), Bytes{'I', 'L', 0, 0}}), iff_short_chunk},
      {"a PROP inside the FORM", small_ilbm({chunk("PROP", text("ILBM"))}), iff_mangled},
      {"a chunk with an invalid identifier", small_ilbm({chunk("\xFF\xFF\xFF\xFF", Bytes(4))}), iff_mangled},
      {"a chunk past its group", small_ilbm({cat({text("JUNK"), be32(1000)})}), iff_mangled},
      {"an odd chunk and its pad byte", small_ilbm({chunk("ANNO", text("odd")), chunk("AUTH", text("x"))}),
       iff_done},
      {"a good picture", small_ilbm(), iff_done},
  };
  for (const auto& c : cases) {
    put("case.lbm", c.file);
    EXPECT_EQ(read_iff("case.lbm"), c.status) << c.what;
  }
}

TEST_F(IffReader, MessagesOfTheStatusCodes) {
  const struct {
    int32_t status;
    const char* message;
  } cases[] = {
      {iff_ok, ""},
      {chunk_id("BODY"), ""},
      {iff_end_of_group, ""},
      {iff_done, ""},
      {iff_dos_error, "DOS I/O error while reading"},
      {iff_not_iff, "Not an IFF file"},
      {iff_no_file, "No such file"},
      {iff_internal, "Internal error while reading"},
      {iff_bad_form, "Bad IFF Form"},
      {iff_short_chunk, "Short IFF chunk"},
      {iff_mangled, "Mangled IFF file"},
      {-11, ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(iff_message(c.status), c.message) << c.status;
  EXPECT_STRNE(iff_message(iff_animation), "");
}

TEST_F(IffReader, ChunkBytesAreBoundedByTheChunk) {
  put("eight.iff", chunk("FORM", cat({text("TEST"), chunk("DATA", Bytes{1, 2, 3, 4, 5, 6, 7, 8}),
                                      chunk("MORE", Bytes{9})})));
  uint16_t handle = 0;
  ASSERT_EQ(pc::dos_open("eight.iff", pc::kOpenRead, handle), pc::kDosOk);
  buffer_start();
  IffGroup file, form;
  ASSERT_EQ(open_file_context(file, handle, nullptr), iff_ok);
  ASSERT_EQ(next_chunk(file), id_form);
  EXPECT_EQ(file.subtype, chunk_id("TEST"));
  ASSERT_EQ(open_group(file, form), iff_ok);
  ASSERT_EQ(next_chunk(form), chunk_id("DATA"));
  uint8_t bytes[10] = {};
  EXPECT_EQ(read_chunk_bytes(form, bytes, 10), iff_short_chunk);
  EXPECT_EQ(read_chunk_bytes(form, bytes, -1), iff_internal);
  EXPECT_EQ(read_chunk_bytes(form, bytes, 3), iff_ok);
  EXPECT_EQ(bytes[2], 3);
  // The rest of DATA is skipped; MORE's odd size leaves a pad byte before the end of the group.
  ASSERT_EQ(next_chunk(form), chunk_id("MORE"));
  EXPECT_EQ(read_chunk_bytes(form, bytes, 1), iff_ok);
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(next_chunk(form), iff_end_of_group);
  close_group(form);
  EXPECT_EQ(file.position, file.bound);
  EXPECT_EQ(next_chunk(file), iff_end_of_group);
  buffer_end();
  pc::dos_close(handle);

  IffGroup none;
  EXPECT_EQ(open_file_context(none, 0, nullptr), iff_no_file);
}

// Reads and seeks of every size through the buffer give the file's bytes, with a buffer of each
// size and with none (when memory is short).
TEST_F(IffReader, BufferedReadsAndSeeksFollowTheFile) {
  Bytes file(40000);
  std::mt19937 random(7);
  for (uint8_t& b : file) b = static_cast<uint8_t>(random());
  put("data.bin", file);
  for (const bool no_buffer : {false, true}) {
    uint16_t handle = 0;
    ASSERT_EQ(pc::dos_open("data.bin", pc::kOpenRead, handle), pc::kDosOk);
    FarBlock hog;
    if (no_buffer) {
      // Leave less than 1 KiB free.
      std::vector<FarBlock> blocks;
      while (far_allocate(hog, 65520)) blocks.push_back(hog);
      while (far_allocate(hog, 1024)) blocks.push_back(hog);
      buffer_start();
      EXPECT_EQ(read_buffer.block.segment, 0) << "no room for a buffer beside 4 KiB";
      for (FarBlock& b : blocks) far_free(b);
    } else {
      buffer_start();
      EXPECT_EQ(read_buffer.block.size, 16384u);
    }
    std::size_t at = 0;
    uint8_t got[20000];
    for (int step = 0; step < 400 && at < file.size(); ++step) {
      const int kind = static_cast<int>(random() % 3);
      const std::size_t n = std::min<std::size_t>(file.size() - at, random() % (step % 7 == 0 ? 20000 : 300));
      if (kind == 0) {
        ASSERT_EQ(buffered_read(handle, got, static_cast<uint16_t>(n)), static_cast<int32_t>(n));
        ASSERT_TRUE(std::equal(got, got + n, file.begin() + at)) << "read of " << n << " at " << at;
      } else if (kind == 1) {
        ASSERT_TRUE(buffered_seek(handle, static_cast<int32_t>(n), pc::kSeekCurrent));
      } else {
        const int byte = buffered_read_byte(handle);
        ASSERT_EQ(byte, file[at]) << at;
        at += 1;
        continue;
      }
      at += n;
    }
    ASSERT_TRUE(buffered_seek(handle, 0, pc::kSeekEnd));
    EXPECT_EQ(buffered_read_byte(handle), -1);
    EXPECT_EQ(buffered_read(handle, got, 10), 0);
    buffer_end();
    pc::dos_close(handle);
  }
}

}  // namespace
