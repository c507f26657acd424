#pragma once

#include "../base/Message.h"
#include "../load/Loader.h"
