// SPDX-License-Identifier: MIT
// The record of one run of the viewer: everything the viewer changes while it runs, made afresh
// at its entry (run_viewer) and gone when it ends. Procedures reach it through viewer().
#pragma once

#include <cstdint>
#include <memory>

#include "formats/lzw_decode.h"
#include "programs/gifview/entry.h"
#include "programs/gifview/export/save_block.h"
#include "programs/gifview/file_menu.h"
#include "programs/gifview/gif_reader.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/run_record.h"

namespace gifview {

struct ViewerRun {
  PictureState pic;
  ModeTable mode_table = kStartModeTable;  // the command line may change a row's mode number
  char picture_argument[128] = "*.GIF";    // the picture path an argument named (class 1)
  SavedHandlers handlers;
  GifReader reader;
  MenuState menu;
  MenuTexts menu_texts;
  SaveMemory save;
  std::unique_ptr<WriterLines> lines;  // made when the run first needs them (writer_lines())
  std::unique_ptr<formats::LzwDecodeTables> decode_tables;  // made at the first picture
};

// Held by the viewer's entry (and by a test that calls the viewer's procedures) for one run.
using ViewerRunRecord = programs::RunRecord<ViewerRun>;

// The record of the viewer's run under way.
inline ViewerRun& viewer() {
  return ViewerRunRecord::current();
}

// The lines the writers and the doubled display work in: 300 KiB that most runs never need, so
// they are made (zeroed) at their first use in a run, not with the record.
inline WriterLines& writer_lines() {
  ViewerRun& run = viewer();
  if (!run.lines) run.lines = std::make_unique<WriterLines>();
  return *run.lines;
}

// The decoder's tables, kept for the run's every picture: made once (uncleared, as the decoder
// writes before it reads) rather than at each image.
inline formats::LzwDecodeTables& decode_tables() {
  ViewerRun& run = viewer();
  // `new` without braces leaves the tables unwritten (the page's C++ library has no
  // make_unique_for_overwrite).
  if (!run.decode_tables) run.decode_tables.reset(new formats::LzwDecodeTables);
  return *run.decode_tables;
}

}  // namespace gifview
