# SPDX-License-Identifier: MIT
# What a fuzz target starts from, for scripts/test.sh and scripts/fuzz_long.sh (sourced; $here is
# the source root): its seed folders, the committed one and one the build makes, and its options.

# The seed folders of target NAME (fuzz_gif, ...) that exist.
fuzz_seeds() {
  local short="${1#fuzz_}" folder
  for folder in "$here/fuzz/$short/seeds" "$here/build/fuzz/fuzz/$short/seeds"; do
    [ -d "$folder" ] && printf '%s\n' "$folder"
  done
  return 0
}

# libFuzzer options of target NAME beyond the common ones.
fuzz_options() {
  case "$1" in
    # Inputs of more 64 KiB pages than the player's cache holds, so pages are evicted.
    fuzz_lpf) echo "-max_len=1048576" ;;
    # A picture shown and saved in every format takes far longer than a decoding.
    fuzz_save) echo "-timeout=60" ;;
    # PNG and JPEG files whose chunks and markers reach past the small seeds; a picture declared
    # large is decoded (and its memory zeroed) before its data runs out.
    fuzz_picture) echo "-max_len=65536 -timeout=30" ;;
  esac
  return 0
}
