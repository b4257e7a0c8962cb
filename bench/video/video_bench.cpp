// SPDX-License-Identifier: MIT
// Speed of the video paths the programs lean on: the planar line writer (write mode 2 with the bit
// mask, a latch read and a write per pixel), the banked 256-colour window, and the renderer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/bench_machine.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/video/renderer.h"
#include "platform/video/vga_memory.h"
#include "platform/video/video_internal.h"
#include "platform/video/video_state.h"

#ifdef BH_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

using namespace pc;

void BM_PlanarLineWriter(benchmark::State& state) {
  bh_bench::MachineInMode m(0x12);
  outport(0x3CE, 0x0205);  // write mode 2
  int64_t pixels = 0;
  for (auto _ : state) {
    for (uint16_t y = 0; y < 480; ++y) {
      uint16_t offset = static_cast<uint16_t>(y * 80);
      uint8_t bit = 0x80;
      for (unsigned x = 0; x < 640; ++x) {
        outport(0x3CE, static_cast<uint16_t>(bit << 8 | 0x08));
        const FarPtr p = MK_FP(0xA000, offset);
        benchmark::DoNotOptimize(p.read());
        p.write(0, static_cast<uint8_t>(x & 15));
        bit = static_cast<uint8_t>(bit >> 1);
        if (bit == 0) {
          bit = 0x80;
          ++offset;
        }
      }
    }
    pixels += 640 * 480;
  }
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_PlanarLineWriter)->Unit(benchmark::kMillisecond);

// The same pixels with the adapter's handlers called directly: the adapter's share of the cost,
// without the io bus and its safe points.
void BM_PlanarLineWriterAdapterOnly(benchmark::State& state) {
  bh_bench::MachineInMode m(0x12);
  MachineState& ms = machine();
  vga_port_write(ms, 0x3CE, 0x05);
  vga_port_write(ms, 0x3CF, 0x02);
  int64_t pixels = 0;
  for (auto _ : state) {
    for (uint32_t y = 0; y < 480; ++y) {
      uint32_t address = 0xA0000 + y * 80;
      uint8_t bit = 0x80;
      for (unsigned x = 0; x < 640; ++x) {
        vga_port_write(ms, 0x3CE, 0x08);
        vga_port_write(ms, 0x3CF, bit);
        benchmark::DoNotOptimize(vga_read(video_state(ms), address));
        vga_write(video_state(ms), address, static_cast<uint8_t>(x & 15));
        bit = static_cast<uint8_t>(bit >> 1);
        if (bit == 0) {
          bit = 0x80;
          ++address;
        }
      }
    }
    pixels += 640 * 480;
  }
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_PlanarLineWriterAdapterOnly)->Unit(benchmark::kMillisecond);

void BM_BankedWindowCopy(benchmark::State& state) {
  bh_bench::MachineInMode m(0x2E);  // 640 x 480 x 256
  std::vector<uint8_t> line(640);
  for (unsigned i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(i);
  int64_t bytes = 0;
  for (auto _ : state) {
    for (uint32_t y = 0; y < 480; ++y) {
      const uint32_t a = y * 640;
      const uint32_t bank = a >> 16, offset = a & 0xFFFF;
      outportb(0x3CD, static_cast<uint8_t>(bank | bank << 3 | 0x40));
      const uint32_t first = std::min<uint32_t>(640, 0x10000 - offset);
      copy_to_far(MK_FP(0xA000, static_cast<uint16_t>(offset)), line.data(), first);
      if (first < 640) {
        outportb(0x3CD, static_cast<uint8_t>((bank + 1) | (bank + 1) << 3 | 0x40));
        copy_to_far(MK_FP(0xA000, 0), line.data() + first, 640 - first);
      }
    }
    bytes += 640 * 480;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BankedWindowCopy)->Unit(benchmark::kMillisecond);

void BM_Render(benchmark::State& state) {
  bh_bench::MachineInMode m(static_cast<uint8_t>(state.range(0)));
  Picture picture;
  for (auto _ : state) {
    render_display(machine(), picture, true);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  state.SetLabel(std::to_string(picture.width) + "x" + std::to_string(picture.height));
}
BENCHMARK(BM_Render)->Arg(0x13)->Arg(0x12)->Arg(0x37)->Arg(0x03)->Unit(benchmark::kMicrosecond);

#ifdef BH_HAVE_GIFLIB
// giflib decoding a 640 x 480 picture of 16 colours from memory: pixels per second to compare.
struct MemoryGif {
  std::vector<uint8_t> data;
  size_t pos = 0;
};

int write_memory(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<MemoryGif*>(gif->UserData);
  out->data.insert(out->data.end(), bytes, bytes + length);
  return length;
}

int read_memory(GifFileType* gif, GifByteType* bytes, int length) {
  auto* in = static_cast<MemoryGif*>(gif->UserData);
  const size_t n = std::min<size_t>(static_cast<size_t>(length), in->data.size() - in->pos);
  std::memcpy(bytes, in->data.data() + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

MemoryGif make_gif() {
  MemoryGif gif;
  int error = 0;
  GifFileType* out = EGifOpen(&gif, write_memory, &error);
  GifColorType colours[16] = {};
  ColorMapObject* map = GifMakeMapObject(16, colours);
  EGifPutScreenDesc(out, 640, 480, 4, 0, map);
  EGifPutImageDesc(out, 0, 0, 640, 480, false, nullptr);
  std::vector<GifPixelType> row(640);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) row[x] = static_cast<GifPixelType>(((x / 7) ^ (y / 5)) & 15);
    EGifPutLine(out, row.data(), 640);
  }
  EGifCloseFile(out, &error);
  GifFreeMapObject(map);
  return gif;
}

void BM_GiflibDecode(benchmark::State& state) {
  MemoryGif gif = make_gif();
  std::vector<GifPixelType> row(640);
  int64_t pixels = 0;
  for (auto _ : state) {
    gif.pos = 0;
    int error = 0;
    GifFileType* in = DGifOpen(&gif, read_memory, &error);
    GifRecordType record;
    while (DGifGetRecordType(in, &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
      if (record == IMAGE_DESC_RECORD_TYPE) {
        DGifGetImageDesc(in);
        for (int y = 0; y < 480; ++y) DGifGetLine(in, row.data(), 640);
      } else if (record == EXTENSION_RECORD_TYPE) {
        int code;
        GifByteType* ext;
        DGifGetExtension(in, &code, &ext);
        while (ext != nullptr) DGifGetExtensionNext(in, &ext);
      }
    }
    DGifCloseFile(in, &error);
    pixels += 640 * 480;
  }
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_GiflibDecode)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
