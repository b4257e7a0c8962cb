// SPDX-License-Identifier: MIT
#include "gifview/picture_state.h"

namespace gifview {

PictureState pic;

}  // namespace gifview
