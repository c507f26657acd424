#pragma once

#include "base/Message.h"
#include "image/BufferArea.h"
