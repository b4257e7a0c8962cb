// SPDX-License-Identifier: MIT
#include "programs/gifview/picture_state.h"

namespace gifview {

PictureState pic;

}  // namespace gifview
