#pragma once
// The operations that the winding routine calls on the screen layer.
#include "screen/core/entry.hpp"
#include "screen/core/errors.hpp"
#include "screen/core/events.hpp"
#include "screen/core/lines.hpp"
#include "screen/core/number_text.hpp"
#include "screen/core/page.hpp"
#include "screen/core/text_store.hpp"
#include "screen/core/view_port.hpp"
